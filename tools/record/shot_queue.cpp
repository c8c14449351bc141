/*
 * Runs the queue on three counters under one mutex, written_ <= encoded_ <= pushed_, each moved by
 * one thread. A slot belongs to the stage whose counter has reached it, so pictures are filled,
 * encoded and written with the lock released. Each move of a counter wakes the waiters through the
 * one condition variable, and failed_at_ carries a failure in either stage to the other.
 */
#include "tools/record/shot_queue.h"

ShotQueue::ShotQueue(EncodeFn encode, WriteFn write, void* user)
    : encode_(encode),
      write_(write),
      user_(user),
      encoder_([this] { encode_all(); }),
      writer_([this] { write_all(); }) {}

ShotQueue::~ShotQueue() { finish(); }

QueuedShot& ShotQueue::next(uint32_t frame, int32_t width, int32_t height) {
    std::unique_lock<std::mutex> hold(lock_);
    // With 8 slots, shot 8 waits here until shot 0 is written, as both lie in slot 0.
    changed_.wait(hold, [this] { return pushed_ - written_ < SLOTS; });
    QueuedShot& shot = slots_[pushed_ % SLOTS];
    hold.unlock();
    // The slot is the frame thread's until it is pushed.
    shot.frame = frame;
    shot.width = width;
    shot.height = height;
    shot.palette.count = 0;
    return shot;
}

void ShotQueue::push() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++pushed_;
    }
    changed_.notify_all();
}

void ShotQueue::finish() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        finishing_ = true;
    }
    changed_.notify_all();
    if (encoder_.joinable()) encoder_.join();
    if (writer_.joinable()) writer_.join();
}

void ShotQueue::encode_all() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return encoded_ < pushed_ || finishing_; });
        if (encoded_ == pushed_) return;  // finishing, and every shot handed over is encoded
        const uint64_t n = encoded_;
        QueuedShot& shot = slots_[n % SLOTS];
        // The writer may already have failed at an earlier shot: with failed_at_ 3, shot 6 skips
        // its encoding but is still counted.
        const bool drop = n > failed_at_;
        hold.unlock();
        const bool done = drop || encode_(user_, shot);
        hold.lock();
        if (!done && n < failed_at_) failed_at_ = n;
        ++encoded_;
        changed_.notify_all();
    }
}

void ShotQueue::write_all() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(
            hold, [this] { return written_ < encoded_ || (finishing_ && written_ == pushed_); });
        // No encoded shot is waiting, so the wait ended on its second condition.
        if (written_ == encoded_) return;  // every shot handed over is written
        const uint64_t n = written_;
        QueuedShot& shot = slots_[n % SLOTS];
        // The shot that failed to be encoded, and every one after it.
        const bool drop = n >= failed_at_;
        hold.unlock();
        const bool done = drop || write_(user_, shot);
        hold.lock();
        if (!done && n < failed_at_) failed_at_ = n;
        ++written_;
        changed_.notify_all();
    }
}

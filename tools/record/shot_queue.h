// Shots written beside the frames, in a pipeline of three: the thread that
// runs the frames copies each shot's picture into one of a few slots (made
// once, reused), or makes it ready to encode where its pixels are at hand,
// and goes on with the next frame; a thread of the queue's own encodes the
// shots into their files' bytes, and another writes the files, one at a
// time, in the order the shots were handed over. A run with a shot every
// frame then costs about the largest of the three instead of their sum.
//
// Nothing is written after the first shot that fails to be encoded or
// written: the shots handed over after it are dropped, so no shot of a
// later frame exists beside a missing one. finish waits until every shot
// handed over is written (or dropped) and ends the threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/io/media_out.h"

struct QueuedShot {
    uint32_t frame = 0;
    int32_t width = 0, height = 0;
    // The picture: in palette form when palette.count is not 0, else width
    // x height pixels, bottom row first (as surfaces keep them). The slot's
    // memory is kept from one shot to the next.
    PngPalette palette;
    std::vector<uint32_t> pixels;
    // The file's bytes, once encoded.
    std::vector<uint8_t> bytes;
};

class ShotQueue {
  public:
    // encode(user, shot) runs on the encoding thread and fills shot.bytes,
    // write(user, shot) on the writing thread; each returns false when the
    // shot could not be encoded or written (what follows is then dropped).
    using EncodeFn = bool (*)(void* user, QueuedShot& shot);
    using WriteFn = bool (*)(void* user, const QueuedShot& shot);
    ShotQueue(EncodeFn encode, WriteFn write, void* user);
    ~ShotQueue();
    ShotQueue(const ShotQueue&) = delete;
    ShotQueue& operator=(const ShotQueue&) = delete;

    // The frame thread: a slot for the next shot (waits while every slot
    // is taken). Fill its picture, then push it.
    QueuedShot& next(uint32_t frame, int32_t width, int32_t height);
    void push();
    // Every shot handed over written or dropped, the threads ended.
    void finish();

  private:
    void encode_all();
    void write_all();

    static constexpr uint64_t SLOTS = 8;
    EncodeFn encode_;
    WriteFn write_;
    void* user_;
    std::mutex lock_;
    std::condition_variable changed_;
    QueuedShot slots_[SLOTS];
    // Shots handed over, encoded and written (or dropped) since the start;
    // shot n lies in slot n % SLOTS.
    uint64_t pushed_ = 0, encoded_ = 0, written_ = 0;
    bool finishing_ = false;
    // The first shot that failed to be encoded or written; none yet: the
    // largest number.
    uint64_t failed_at_ = UINT64_MAX;
    std::thread encoder_, writer_;
};

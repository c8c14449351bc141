/*
 * Sits between the frame hook and the game: a replay overwrites the frame's input first, and the
 * recorder then takes down whatever the game will see. start_replay must run before the seed is
 * read, and frame needs rising numbers from 1 on, since next_event_ moves forward only.
 */
#include "tools/quillar/run_play.h"

#include <algorithm>
#include <iterator>

#include "game/game.h"

void RunPlay::start_replay(const GameRun& run) {
    replay = run;
    replaying = true;
    game_set_seed(&replay.seed);
}

uint32_t RunPlay::frame(uint32_t number, EmuFrameInput* input, int32_t keep_key,
                        bool* handed_over) {
    // Start-up has read the seed by the first frame.
    if (number == 1) recorder.start(game_seed(), run_version());
    *handed_over = false;
    const bool replay_frame = replaying && number <= replay.end_frame;
    if (replay_frame) {
        const auto& events = replay.events;
        // Events are changes, so keys_ and in_front_ carry the state over frames without one.
        // Several events of one frame are applied in order.
        while (next_event_ < events.size() && events[next_event_].frame <= number) {
            const KeyEvent& e = events[next_event_++];
            switch (e.kind) {
                case KeyEvent::KEY_DOWN:
                    keys_[e.key & 0xFF] = true;
                    break;
                case KeyEvent::KEY_UP_EVENT:
                    keys_[e.key & 0xFF] = false;
                    break;
                case KeyEvent::FOCUS_LOST:
                    in_front_ = false;
                    break;
                case KeyEvent::FOCUS_GAINED:
                    in_front_ = true;
                    break;
            }
        }
        // The player's keys do nothing while the run plays.
        const bool kept = keep_key >= 0 && input->keys[keep_key & 0xFF];
        std::copy(std::begin(keys_), std::end(keys_), input->keys);
        if (keep_key >= 0) input->keys[keep_key & 0xFF] = kept;
        input->in_front = in_front_;
    } else if (replaying) {
        replaying = false;
        saved_until = replay.end_frame;  // the replayed descent is told already
        *handed_over = true;
    }
    // Comes after the replacement, so a replayed stretch is recorded too and the player's part
    // continues it.
    recorder.frame(number, input->keys, input->in_front);

    // A descent ended in the frame before: the house or the ending came.
    const Scene* scene = game_current_scene();
    // The new scene shows one frame late: a house first seen in frame 901 ends the descent at 900.
    uint32_t ended = 0;
    if (last_scene_ == &PlayScene && (scene == &HouseScene || scene == &EndingScene) &&
        number > 1 && number - 1 > saved_until && !replay_frame) {
        saved_until = number - 1;
        ended = number - 1;
    }
    last_scene_ = scene;
    return ended;
}

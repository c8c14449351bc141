// Wave output, mixing, echo send and 16-bit conversion.
#include "synth/mixer.h"

#include <cstring>
#include <new>

#include "synth/notes.h"
#include "synth/voice_lanes.h"

MixerState mixer;

namespace {

constexpr uint32_t BLOCK_BYTES = BLOCK_FRAMES * 4;

float echo_send_left[BLOCK_FRAMES];
float echo_send_right[BLOCK_FRAMES];
float lane_scratch[LANE_VOICES][LANE_CHUNK];
static_assert(MUSIC_VOICES + 1 <= LANE_VOICES, "the effect and every music voice side by side");
static_assert(BLOCK_FRAMES % LANE_CHUNK == 0, "a block is whole chunks");

// Linear balance: the far side falls off with the pan, the near side stays.
inline float pan_left(float gain, float pan) { return gain * (pan < 0.0f ? 1.0f : 1.0f - pan); }
inline float pan_right(float gain, float pan) { return gain * (pan < 0.0f ? 1.0f + pan : 1.0f); }

void take_effect() {
    EffectMailbox box;
    if (!mailbox_take_effect(&box)) return;
    Voice& v = mixer.effect;
    std::memset(&v, 0, sizeof(v));
    v.stream = box.stream;
    v.waveform = box.waveform;
    v.gain = box.gain;
    v.pan = box.pan;
    v.loop = 0;
    mixer.effect_time_unit = note_time_unit(box.time_unit);
    mixer.effect_active = true;
}

void take_music() {
    MusicMailbox box;
    if (!mailbox_take_music(&box)) return;
    pitch_factor = 1.0f;
    mixer.music_time_unit = note_time_unit(box.time_unit);
    std::memset(mixer.music, 0, sizeof(mixer.music));
    for (int k = 0; k < MUSIC_VOICES; ++k) {
        Voice& v = mixer.music[k];
        const ChannelSetup& c = box.channels[k];
        v.stream = c.stream;
        v.waveform = c.waveform;
        v.pan = c.pan;
        v.gain = c.gain;
        v.loop = 1;
        mixer.send_level[k] = c.send_level;
    }
}

// The effect, then the music voices in their channels' order: all are
// rendered side by side a chunk at a time, and each chunk is added in that
// order, so every sum is formed exactly as when each voice was rendered and
// added over the whole block in turn.
void mix_voices(float* mix_left, float* mix_right, bool music) {
    Voice* voices[LANE_VOICES];
    float units[LANE_VOICES];
    float* outs[LANE_VOICES];
    LaneMix parts[LANE_VOICES];
    int count = 0;
    if (mixer.effect_active && mixer.effect.stream) {
        Voice& v = mixer.effect;
        voices[count] = &v;
        units[count] = mixer.effect_time_unit;
        parts[count] = {lane_scratch[count], pan_left(v.gain, v.pan), pan_right(v.gain, v.pan),
                        0.0f, true};
        ++count;
    }
    for (int k = 0; music && k < MUSIC_VOICES; ++k) {
        Voice& v = mixer.music[k];
        if (!v.stream) continue;
        voices[count] = &v;
        units[count] = mixer.music_time_unit;
        parts[count] = {lane_scratch[count], pan_left(v.gain, v.pan), pan_right(v.gain, v.pan),
                        mixer.send_level[k], false};
        ++count;
    }
    for (int c = 0; c < count; ++c) outs[c] = lane_scratch[c];
    for (int i = 0; i < BLOCK_FRAMES && count > 0; i += LANE_CHUNK) {
        voices_render(voices, units, count, outs, LANE_CHUNK);
        lanes_mix(parts, count, LANE_CHUNK, mix_left + i, mix_right + i, echo_send_left + i,
                  echo_send_right + i);
    }
}

}  // namespace

float sample_clamp(float x) {
    const float limited = x > 0.0f ? (x < 1.0f ? x : 1.0f) : (x > -1.0f ? x : -1.0f);
    return limited * 0.95f;
}

int16_t sample_convert(float x) {
    // The value is the product formed in double, narrowed to float, then
    // truncated. A float times 32767 needs at most 24 + 15 bits, so the
    // double product is exact and its one rounding to float is the float
    // product's: the float multiplication gives the same bits, and the
    // conversion of a whole block runs on vectors.
    return static_cast<int16_t>(sample_clamp(x) * 32767.0f);
}

void output_start() {
    noise_fill();
    pitch_factor = 1.0f;
    if (!echo_init(&mixer.echo, static_cast<float>(SAMPLE_RATE))) return;

    WaveFormat format{};
    format.format_tag = WAVE_FORMAT_PCM;
    format.channels = 2;
    format.samples_per_sec = SAMPLE_RATE;
    format.avg_bytes_per_sec = SAMPLE_RATE * 4;
    format.block_align = 4;
    format.bits_per_sample = 16;
    format.extra_size = 0;
    WaveDevice* device = nullptr;
    mixer.output_ready = wave_open(&device, &format, mix_callback, 0) == 0;
    if (!mixer.output_ready) return;
    mixer.device = device;

    mixer.mix_buffer = new (std::nothrow) float[2 * BLOCK_FRAMES]();
    for (WaveBlock& b : mixer.blocks) {
        std::memset(&b, 0, sizeof(b));
        b.data = new (std::nothrow) uint8_t[BLOCK_BYTES]();
    }
    // Without the memory for mixing there is nothing to play: the device
    // stays open but no block is ever queued, as when it failed to open.
    if (!mixer.mix_buffer || !mixer.blocks[0].data || !mixer.blocks[1].data) return;
    for (WaveBlock& b : mixer.blocks) {
        b.length = BLOCK_BYTES;
        b.flags = WAVE_BLOCK_BEGINLOOP | WAVE_BLOCK_ENDLOOP;
        b.loops = 1;
        wave_prepare(device, &b, sizeof(WaveBlock));
    }
    mixer.block_index = 0;
    wave_write(device, &mixer.blocks[0], sizeof(WaveBlock));
    wave_write(device, &mixer.blocks[1], sizeof(WaveBlock));
}

void mix_callback(WaveDevice* device, uint32_t message, uintptr_t, uintptr_t, uintptr_t) {
    if (message != WAVE_MSG_DONE) return;
    float* const mix_left = mixer.mix_buffer;
    float* const mix_right = mixer.mix_buffer + BLOCK_FRAMES;
    std::memset(mixer.mix_buffer, 0, sizeof(float) * 2 * BLOCK_FRAMES);

    take_effect();
    // A new track is taken before any voice of this block is rendered. Its
    // one effect on the effect's voice, pitch_factor back to 1, changes
    // nothing: no caller sets another pitch while the output runs.
    const bool music = music_active.load(std::memory_order_acquire);
    if (music) {
        take_music();
        std::memset(echo_send_left, 0, sizeof(echo_send_left));
        std::memset(echo_send_right, 0, sizeof(echo_send_right));
    }
    mix_voices(mix_left, mix_right, music);
    if (music) {
        float* const io[2] = {echo_send_left, echo_send_right};
        echo_process(io, &mixer.echo, BLOCK_FRAMES, 1.0f);
    }

    WaveBlock& block = mixer.blocks[mixer.block_index];
    lanes_convert(mix_left, mix_right, music ? echo_send_left : nullptr,
                  music ? echo_send_right : nullptr, static_cast<int16_t*>(block.data),
                  BLOCK_FRAMES);
    wave_write(device, &block, sizeof(WaveBlock));
    mixer.block_index ^= 1;
}

void mixer_reset() {
    echo_free(&mixer.echo);
    delete[] mixer.mix_buffer;
    for (WaveBlock& b : mixer.blocks) delete[] static_cast<uint8_t*>(b.data);
    std::memset(&mixer, 0, sizeof(mixer));
    pitch_factor = 1.0f;
}

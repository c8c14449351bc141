// Wave output, mixing, echo send and 16-bit conversion.
#include "synth/mixer.h"

#include <cstring>
#include <new>

#include "synth/notes.h"

MixerState mixer;

namespace {

constexpr uint32_t BLOCK_BYTES = BLOCK_FRAMES * 4;
constexpr float EFFECT_LEVEL = 0.25f;  // an effect is a quarter as loud as a music voice

float voice_scratch[BLOCK_FRAMES];
float echo_send_left[BLOCK_FRAMES];
float echo_send_right[BLOCK_FRAMES];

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

void mix_effect(float* mix) {
    Voice& v = mixer.effect;
    if (!mixer.effect_active || !v.stream) return;
    voice_render(&v, voice_scratch, BLOCK_FRAMES, mixer.effect_time_unit);
    const float l = pan_left(v.gain, v.pan);
    const float r = pan_right(v.gain, v.pan);
    for (int i = 0; i < BLOCK_FRAMES; ++i) {
        mix[2 * i] += l * (voice_scratch[i] * EFFECT_LEVEL);
        mix[2 * i + 1] += r * (voice_scratch[i] * EFFECT_LEVEL);
    }
}

void mix_music(float* mix) {
    take_music();
    std::memset(echo_send_left, 0, sizeof(echo_send_left));
    std::memset(echo_send_right, 0, sizeof(echo_send_right));
    for (int k = 0; k < MUSIC_VOICES; ++k) {
        Voice& v = mixer.music[k];
        if (!v.stream) continue;
        voice_render(&v, voice_scratch, BLOCK_FRAMES, mixer.music_time_unit);
        const float l = pan_left(v.gain, v.pan);
        const float r = pan_right(v.gain, v.pan);
        const float e = mixer.send_level[k];
        for (int i = 0; i < BLOCK_FRAMES; ++i) {
            const float s = voice_scratch[i];
            echo_send_left[i] += l * (s * e);
            echo_send_right[i] += r * (s * e);
            mix[2 * i] += l * s;
            mix[2 * i + 1] += r * s;
        }
    }
    float* const io[2] = {echo_send_left, echo_send_right};
    echo_process(io, &mixer.echo, BLOCK_FRAMES, 1.0f);
    for (int i = 0; i < BLOCK_FRAMES; ++i) {
        mix[2 * i] += echo_send_left[i];
        mix[2 * i + 1] += echo_send_right[i];
    }
}

}  // namespace

float sample_clamp(float x) {
    const float limited = x > 0.0f ? (x < 1.0f ? x : 1.0f) : (x > -1.0f ? x : -1.0f);
    return limited * 0.95f;
}

int16_t sample_convert(float x) {
    // The product is formed in double, narrowed to float, then truncated.
    return static_cast<int16_t>(static_cast<float>(static_cast<double>(sample_clamp(x)) * 32767.0));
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
    float* mix = mixer.mix_buffer;
    std::memset(mix, 0, sizeof(float) * 2 * BLOCK_FRAMES);

    take_effect();
    mix_effect(mix);
    if (music_active.load(std::memory_order_acquire)) mix_music(mix);

    WaveBlock& block = mixer.blocks[mixer.block_index];
    int16_t* out = static_cast<int16_t*>(block.data);
    for (int i = 0; i < 2 * BLOCK_FRAMES; ++i) out[i] = sample_convert(mix[i]);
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

/*
 * Turns a clip name into mono float samples. SynthesizeClip starts from silence of ClipSeconds
 * length, and the branch for the name writes samples into it or mixes tones in with AddTone; music
 * tracks come from Music in a buffer of their own. Whatever looks random is seeded from HashName
 * of the name, so the order of the draws is part of the sound. Resample works separately, on
 * finished samples.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::audio {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t HashName(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// A linear congruential generator that relies on uint32_t wrapping. Next drops the weak low 8
// bits; the 24 left fit a float exactly, so dividing by 2^23 and subtracting 1 gives -1 up to just
// below 1.
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

struct Tone {
    double start, length, freq, amp, decay;  // decay: 1/s of the exponential envelope
    int wave;                                // 0 sine, 1 triangle, 2 soft square
};

// The asin of a sine folds the phase into a triangle, and 2/pi scales its ±pi/2 to ±1. The tanh
// flattens the sine's peaks and stays within ±0.8.
double Wave(int wave, double phase) {
    const double s = std::sin(phase);
    switch (wave) {
        case 1:
            return (2.0 / kPi) * std::asin(s);
        case 2:
            return std::tanh(3.0 * s) * 0.8;
        default:
            return s;
    }
}

// Mixes by adding, so tones may overlap; samples past the end of the buffer are dropped, not
// appended.
void AddTone(std::vector<float>& out, int rate, const Tone& t) {
    const auto first = static_cast<size_t>(t.start * rate);
    const auto n = static_cast<size_t>(t.length * rate);
    const size_t attack = std::max<size_t>(1, static_cast<size_t>(0.004 * rate));  // no clicks at the start
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double time = static_cast<double>(i) / rate;
        double env = std::exp(-t.decay * time);
        if (i < attack) env *= static_cast<double>(i) / attack;
        const size_t tail = n - i;  // a short fade at the end too
        if (tail < attack) env *= static_cast<double>(tail) / attack;
        out[first + i] += static_cast<float>(t.amp * env * Wave(t.wave, 2.0 * kPi * t.freq * time));
    }
}

std::vector<float> Silence(double seconds, int rate) {
    return std::vector<float>(std::max<size_t>(1, static_cast<size_t>(seconds * rate)), 0.0f);
}

// A looping tune: a pentatonic melody drawn from the name's hash over a bass line, a whole
// number of beats long so the loop joins without a seam.
std::vector<float> Music(std::string_view name, int rate) {
    const double beat = 0.25;
    const int beats = 32;
    std::vector<float> out = Silence(beat * beats, rate);
    Noise pick{HashName(name)};
    static const double kScale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
    static const double kBass[] = {130.81, 110.00, 174.61, 196.00};
    for (int b = 0; b < beats; ++b) {
        // Next spreads over -1..1, so about 80% of beats get a note. A rest uses one draw and a
        // note two, so changing the threshold also shifts the draws that later notes get.
        if (pick.Next() > -0.6f) {
            const int note = static_cast<int>((pick.Next() + 1.0f) * 3.999f);
            AddTone(out, rate, {b * beat, beat * 0.95, kScale[std::clamp(note, 0, 7)], 0.16, 3.0, 1});
        }
        // Each bass pitch covers 8 beats and is struck twice: b = 8 and b = 12 both give kBass[1].
        // The last strike, at 7.0 s, ends at 7.975 s, inside the 8 s loop.
        if (b % 4 == 0) AddTone(out, rate, {b * beat, beat * 3.9, kBass[(b / 8) % 4], 0.14, 0.8, 0});
    }
    return out;
}

}  // namespace

// These lengths size the buffer in SynthesizeClip, so they must cover the tones added there or the
// ends are cut off.
double ClipSeconds(std::string_view name) {
    if (name == "button") return 0.06;
    if (name == "ring_break") return 0.25;
    if (name == "bounce") return 0.12;
    if (name == "hit") return 0.05;
    if (name == "game_over") return 0.9;
    if (name == "win") return 0.8;
    if (name == "roll") return 0.5;
    if (name == "roll_end") return 0.4;
    // Must match the 32 beats of 0.25 s in Music, which sizes its own buffer.
    if (name.substr(0, 6) == "music_") return 8.0;
    return 0.15;
}

std::vector<float> SynthesizeClip(std::string_view name, int rate) {
    if (rate <= 0) rate = 44100;
    std::vector<float> out = Silence(ClipSeconds(name), rate);
    if (name == "button") {
        AddTone(out, rate, {0, 0.06, 1200, 0.35, 45, 0});
    } else if (name == "ring_break") {
        Noise noise{HashName(name)};
        float low = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            low += 0.35f * (noise.Next() - low);  // a softened crunch
            out[i] = static_cast<float>(0.45 * low * std::exp(-14.0 * t));
        }
        AddTone(out, rate, {0, 0.25, 180, 0.3, 18, 0});
    } else if (name == "bounce") {
        const size_t n = out.size();
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            // Sums the phase sample by sample because the frequency moves, from 220 Hz to 112 Hz
            // at 0.12 s; multiplying the current frequency by the time would sweep twice as fast.
            phase += 2.0 * kPi * (220.0 - 900.0 * t) / rate;  // falling thump
            out[i] =
                static_cast<float>(0.45 * std::exp(-25.0 * t) * std::sin(phase) * std::min(1.0, i / (0.003 * rate)));
        }
    } else if (name == "hit") {
        AddTone(out, rate, {0, 0.05, 600, 0.3, 60, 1});
    } else if (name == "game_over") {
        AddTone(out, rate, {0.0, 0.3, 392.00, 0.3, 3, 2});
        AddTone(out, rate, {0.3, 0.3, 329.63, 0.3, 3, 2});
        AddTone(out, rate, {0.6, 0.3, 261.63, 0.3, 3, 2});
    } else if (name == "win") {
        AddTone(out, rate, {0.0, 0.2, 523.25, 0.28, 4, 1});
        AddTone(out, rate, {0.2, 0.2, 659.25, 0.28, 4, 1});
        AddTone(out, rate, {0.4, 0.2, 783.99, 0.28, 4, 1});
        AddTone(out, rate, {0.6, 0.2, 1046.5, 0.28, 4, 1});
    } else if (name == "roll") {
        for (int k = 0; k < 8; ++k) AddTone(out, rate, {k * 0.0625, 0.03, 1500, 0.25, 90, 0});
    } else if (name == "roll_end") {
        AddTone(out, rate, {0, 0.4, 880, 0.3, 7, 0});
        AddTone(out, rate, {0, 0.4, 1320, 0.15, 9, 0});
    } else if (name.substr(0, 6) == "music_") {
        out = Music(name, rate);
    } else {
        // The hash picks a whole frequency from 300 to 899 Hz, so two names can share one.
        AddTone(out, rate, {0, 0.15, 300.0 + HashName(name) % 600, 0.3, 12, 0});
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

std::vector<float> Resample(const std::vector<float>& in, float pitch) {
    // The negated test also catches NaN.
    if (!(pitch > 0.0f) || in.empty()) pitch = 1.0f;
    if (pitch == 1.0f || in.empty()) return in;
    const auto n = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(in.size()) / pitch));
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double src = static_cast<double>(i) * pitch;
        const auto k = static_cast<size_t>(src);
        const double f = src - static_cast<double>(k);
        const float a = in[std::min(k, in.size() - 1)];
        // At pitch 0.5, 4 samples become 8; the last reads position 3.5, where k + 1 is past the
        // end and is held at sample 3.
        const float b = in[std::min(k + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * f);
    }
    return out;
}

}  // namespace eng::audio

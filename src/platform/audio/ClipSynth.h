#pragma once
// The game's sound clips, synthesized from their names (short tones, noise bursts and
// simple looping tunes), so the build ships no audio files. Deterministic: the same name
// and rate always give the same samples.
#include <string_view>
#include <vector>

namespace eng::audio {

// Mono samples in -1..1 at `sampleRate`; never empty.
std::vector<float> SynthesizeClip(std::string_view name, int sampleRate);
// Linear resampling for a pitch factor (2: an octave up, half as long). pitch <= 0 is 1.
std::vector<float> Resample(const std::vector<float>& in, float pitch);
// Length in seconds of the clip SynthesizeClip makes, without making it.
double ClipSeconds(std::string_view name);

}  // namespace eng::audio

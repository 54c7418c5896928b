#include "platform/audio/AudioController.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/audio/ClipSynth.h"

namespace eng {

namespace {
constexpr int kRate = 44100;
constexpr int kMusicChannel = 0;  // reserved: sounds never take it
constexpr int kChannels = 24;
// Pitches are cached in steps of 1/100; a ring-break pitch spans 1..2, so about 100 copies.
constexpr float kPitchSteps = 100.0f;

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// The mixer side: the device, the clip cache and what is playing. Handles hold it weakly.
struct SoundHandle::Shared {
    struct Playing {
        uint64_t id;
        int channel;  // -1: nothing audible (headless, no device, silent)
        Mix_Chunk* chunk;
        bool loop, music;
        float volume;    // requested, before the settings volume
        double endTime;  // one-shots: when the clip ends (pitch included)
    };
    struct Variant {
        std::vector<int16_t> pcm;  // interleaved stereo, the device's format
        Mix_Chunk* chunk = nullptr;
    };

    Engine* engine = nullptr;
    bool device = false;
    uint64_t nextId = 1;
    std::vector<Playing> playing;
    std::map<std::string, std::vector<float>, std::less<>> base;
    std::map<std::pair<std::string, int>, Variant> cache;

    double Now() const { return engine->time().realtimeSinceStartup(); }

    Playing* Find(uint64_t id) {
        for (Playing& p : playing)
            if (p.id == id) return &p;
        return nullptr;
    }

    bool Audible(const Playing& p) const {
        return device && p.channel >= 0 && Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk;
    }

    bool IsPlaying(uint64_t id) {
        const Playing* p = Find(id);
        if (!p) return false;
        if (p->channel >= 0) return Audible(*p);
        return p->loop || Now() < p->endTime;
    }

    void Stop(uint64_t id) {
        for (size_t i = 0; i < playing.size(); ++i) {
            if (playing[i].id != id) continue;
            if (Audible(playing[i])) Mix_HaltChannel(playing[i].channel);
            playing.erase(playing.begin() + static_cast<long>(i));
            return;
        }
    }

    void Prune() {
        playing.erase(std::remove_if(playing.begin(), playing.end(),
                                     [this](const Playing& p) {
                                         if (p.channel >= 0) return !Audible(p);
                                         return !p.loop && Now() >= p.endTime;
                                     }),
                      playing.end());
    }

    Mix_Chunk* Chunk(std::string_view clip, float pitch) {
        const int step = static_cast<int>(std::lround(pitch * kPitchSteps));
        auto key = std::make_pair(std::string(clip), step);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second.chunk;
        auto b = base.find(clip);
        if (b == base.end()) b = base.emplace(std::string(clip), audio::SynthesizeClip(clip, kRate)).first;
        const std::vector<float> mono = audio::Resample(b->second, static_cast<float>(step) / kPitchSteps);
        Variant v;
        v.pcm.resize(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i)
            v.pcm[2 * i] = v.pcm[2 * i + 1] = static_cast<int16_t>(std::lround(mono[i] * 32767.0f));
        // QuickLoad does not copy: the buffer lives in the cache entry, beside the chunk.
        auto& slot = cache.emplace(std::move(key), std::move(v)).first->second;
        slot.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(slot.pcm.data()),
                                       static_cast<Uint32>(slot.pcm.size() * sizeof(int16_t)));
        return slot.chunk;
    }

    void Open(DebugLog& log) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
            Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) {
            device = true;
        } else {
            log.Info(std::string("Audio: no sound device (") + SDL_GetError() + "); using the dummy driver");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) {
                device = true;
            } else {
                log.Warning(std::string("Audio: no audio at all (") + SDL_GetError() + "); playing nothing");
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                return;
            }
        }
        Mix_AllocateChannels(kChannels);
        Mix_ReserveChannels(1);
    }

    void Close() {
        if (!device) return;
        Mix_HaltChannel(-1);
        for (auto& [key, v] : cache)
            if (v.chunk) Mix_FreeChunk(v.chunk);
        cache.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = false;
    }
};

void SoundHandle::Stop() {
    if (auto s = owner_.lock()) s->Stop(id_);
    id_ = 0;
}

bool SoundHandle::IsPlaying() const {
    auto s = owner_.lock();
    return s && id_ != 0 && s->IsPlaying(id_);
}

AudioController::AudioController(Engine& engine) : engine_(engine), shared_(std::make_shared<SoundHandle::Shared>()) {
    shared_->engine = &engine;
    if (!engine.options().headless) shared_->Open(engine.log());
}

AudioController::~AudioController() { shared_->Close(); }

bool AudioController::deviceOpen() const { return shared_->device; }
size_t AudioController::cachedClipCount() const { return shared_->cache.size(); }

float AudioController::musicVolume() const { return Clamp01(engine_.gameSettings().musicVolume()); }
float AudioController::soundVolume() const { return Clamp01(engine_.gameSettings().soundVolume()); }

void AudioController::SetMusicVolume(float v) {
    v = Clamp01(v);
    engine_.gameSettings().SetMusicVolume(v);
    for (const auto& p : shared_->playing)
        if (p.music && shared_->Audible(p)) Mix_Volume(p.channel, static_cast<int>(std::lround(p.volume * v * MIX_MAX_VOLUME)));
}

void AudioController::SetSoundVolume(float v) {
    v = Clamp01(v);
    engine_.gameSettings().SetSoundVolume(v);
    for (const auto& p : shared_->playing)
        if (!p.music && p.loop && shared_->Audible(p))
            Mix_Volume(p.channel, static_cast<int>(std::lround(p.volume * v * MIX_MAX_VOLUME)));
}

void AudioController::Record(std::string_view clip, float volume, float pitch, bool loop, bool music) {
    SoundRecord& r = recent_.Push();
    r.clip.assign(clip);
    r.volume = volume;
    r.pitch = pitch;
    r.loop = loop;
    r.music = music;
    r.time = engine_.time().realtimeSinceStartup();
    ++playCount_;
}

SoundHandle AudioController::Start(std::string_view clip, float volume, float pitch, bool loop, bool music) {
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) pitch = 1.0f;  // a broken pitch plays unpitched
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    volume = Clamp01(volume);
    const float effective = volume * (music ? musicVolume() : soundVolume());
    Record(clip, effective, pitch, loop, music);
    SoundHandle::Shared& s = *shared_;
    s.Prune();
    SoundHandle::Shared::Playing p{s.nextId++, -1, nullptr, loop, music, volume,
                                   s.Now() + audio::ClipSeconds(clip) / pitch};
    if (s.device && !clip.empty()) {
        p.chunk = s.Chunk(clip, pitch);
        if (p.chunk) {
            const int loops = loop ? -1 : 0;
            p.channel = music ? Mix_PlayChannel(kMusicChannel, p.chunk, loops) : Mix_PlayChannel(-1, p.chunk, loops);
            if (p.channel >= 0) Mix_Volume(p.channel, static_cast<int>(std::lround(effective * MIX_MAX_VOLUME)));
            // No free channel: the sound is dropped, as a mixer drops its oldest voices.
        }
    }
    s.playing.push_back(p);
    return SoundHandle(shared_, p.id);
}

SoundHandle AudioController::PlaySound(std::string_view clip, float volume, float pitch) {
    return Start(clip, volume, pitch, false, false);
}

SoundHandle AudioController::PlayLoop(std::string_view clip, float volume, float pitch) {
    return Start(clip, volume, pitch, true, false);
}

void AudioController::PlayRandomMusic() {
    if (musicClips.empty()) return;
    const int i = engine_.random().Range(0, static_cast<int>(musicClips.size()));
    StopMusic();
    currentMusic_ = musicClips[static_cast<size_t>(i)];
    music_ = Start(currentMusic_, 1.0f, 1.0f, true, true);
}

void AudioController::StopMusic() {
    music_.Stop();
    currentMusic_.clear();
}

size_t AudioController::CountPlayed(std::string_view clip) const {
    return static_cast<size_t>(std::count_if(recent_.begin(), recent_.end(), [clip](const SoundRecord& r) { return r.clip == clip; }));
}

}  // namespace eng

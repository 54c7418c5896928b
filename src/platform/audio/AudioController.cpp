#include "platform/audio/AudioController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/audio/AlsaMessages.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/audio/SdlLibrary.h"
#include "platform/store/GameSettingsStore.h"

namespace eng {

namespace {
constexpr int kRate = 44100;
constexpr int kMusicChannel = 0;  // reserved: sounds never take it
constexpr int kChannels = 24;
// Pitches are cached in steps of 1/100; a ring-break pitch spans 1..2, so about 100 copies.
constexpr float kPitchSteps = 100.0f;

// NaN becomes 0, since std::clamp would hand it on and lround has no defined result for it.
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
    const MixerLibrary* mix = nullptr;  // set with `device`
    // A window opens the device and makes its clips on a thread of their own (opening can
    // take a tenth of a second when no sound device exists, a music clip milliseconds):
    // till Adopt takes the results, sounds are recorded but silent.
    std::thread opener;
    std::atomic<bool> openerDone{false};
    bool openerRunning = false;
    const MixerLibrary* opened = nullptr;                 // the opener's result
    std::vector<std::pair<bool, std::string>> openerLog;  // (warning, text)
    std::map<std::string, std::vector<float>, std::less<>> openerBase;
    std::map<std::pair<std::string, int>, std::vector<int16_t>> openerPcm;
    // Starts at 1 because an id of 0 marks a handle with no sound.
    uint64_t nextId = 1;
    std::vector<Playing> playing;
    std::map<std::string, std::vector<float>, std::less<>> base;
    // Keyed by clip name and pitch step. Map nodes never move, so a chunk's pointer into its
    // entry's pcm stays good while other entries are added.
    std::map<std::pair<std::string, int>, Variant> cache;

    double Now() const { return engine->time().realtimeSinceStartup(); }

    // The pointer leads into the vector, so it is good only until an entry is added or erased.
    Playing* Find(uint64_t id) {
        for (Playing& p : playing)
            if (p.id == id) return &p;
        return nullptr;
    }

    // The mixer reuses a channel once its sound has ended, so the chunk is compared too: an entry
    // whose channel now plays a different chunk counts as finished.
    bool Audible(const Playing& p) const {
        return device && p.channel >= 0 && mix->Playing(p.channel) && mix->GetChunk(p.channel) == p.chunk;
    }

    // With a channel, the mixer decides. Without one the clock does: a silent loop lasts until it
    // is stopped, and a silent "button" started at 10.0 s at pitch 1 lasts until 10.06 s.
    bool IsPlaying(uint64_t id) {
        const Playing* p = Find(id);
        if (!p) return false;
        if (p->channel >= 0) return Audible(*p);
        return p->loop || Now() < p->endTime;
    }

    void Stop(uint64_t id) {
        for (size_t i = 0; i < playing.size(); ++i) {
            if (playing[i].id != id) continue;
            if (Audible(playing[i])) mix->HaltChannel(playing[i].channel);
            playing.erase(playing.begin() + static_cast<long>(i));
            return;
        }
    }

    // Start calls this before adding an entry, which keeps ended sounds from piling up. Loops
    // without a channel stay until Stop removes them.
    void Prune() {
        playing.erase(std::remove_if(playing.begin(), playing.end(),
                                     [this](const Playing& p) {
                                         if (p.channel >= 0) return !Audible(p);
                                         return !p.loop && Now() >= p.endTime;
                                     }),
                      playing.end());
    }

    // Turns a step back into a pitch (150 is 1.5), resamples, and writes each mono sample to both
    // left and right. Samples must lie in -1..1 to fit 16 bits: 0.5 becomes 16384.
    static std::vector<int16_t> Stereo(const std::vector<float>& clip, int step) {
        const std::vector<float> mono = audio::Resample(clip, static_cast<float>(step) / kPitchSteps);
        std::vector<int16_t> pcm(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(std::lround(mono[i] * 32767.0f));
        return pcm;
    }

    Mix_Chunk* Chunk(std::string_view clip, float pitch) {
        const int step = static_cast<int>(std::lround(pitch * kPitchSteps));
        auto key = std::make_pair(std::string(clip), step);
        auto it = cache.find(key);
        if (it == cache.end()) {
            auto b = base.find(clip);
            if (b == base.end()) b = base.emplace(std::string(clip), audio::SynthesizeClip(clip, kRate)).first;
            Variant v;
            v.pcm = Stereo(b->second, step);
            it = cache.emplace(std::move(key), std::move(v)).first;
        }
        Variant& slot = it->second;
        // QuickLoad does not copy: the buffer lives in the cache entry, beside the chunk.
        if (!slot.chunk)
            slot.chunk = mix->QuickLoad_RAW(reinterpret_cast<Uint8*>(slot.pcm.data()),
                                            static_cast<Uint32>(slot.pcm.size() * sizeof(int16_t)));
        return slot.chunk;
    }

    // Loads the mixer and opens its device, the dummy driver when no real one opens; `note`
    // gets the log lines (warning or not). Null when no device is open.
    template <class Note>
    static const MixerLibrary* Open(Note&& note) {
        std::string error;
        const MixerLibrary* mix = MixerLibrary::Load(&error);
        if (!mix) {
            note(true, "Audio: no mixer (" + error + "); playing nothing");
            return nullptr;
        }
        const SdlLibrary& sdl = *SdlLibrary::Loaded();  // the mixer's Load loaded it
        AlsaMessages::Capture();
        if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            mix->OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
            // The one line a player sees of it (the library's own lines go to the log).
            for (std::string& line : AlsaMessages::Take()) note(false, std::move(line));
            note(true, std::string("Audio: no sound device, sound is off (") + sdl.GetError() + ")");
            sdl.QuitSubSystem(SDL_INIT_AUDIO);
            sdl.SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0 ||
                mix->OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
                note(true, std::string("Audio: no audio at all (") + sdl.GetError() + "); playing nothing");
                sdl.QuitSubSystem(SDL_INIT_AUDIO);
                return nullptr;
            }
        }
        for (std::string& line : AlsaMessages::Take()) note(false, std::move(line));
        mix->AllocateChannels(kChannels);
        mix->ReserveChannels(1);
        return mix;
    }

    // Starts the opener thread: the device, then each clip at its own pitch.
    void StartOpen(std::vector<std::string> clips) {
        openerRunning = true;
        auto open = [this, clips = std::move(clips)] {
            opened = Open([this](bool warning, std::string text) { openerLog.emplace_back(warning, std::move(text)); });
            if (opened)
                for (const std::string& clip : clips) {
                    if (openerBase.count(clip)) continue;
                    auto& samples = openerBase[clip];
                    samples = audio::SynthesizeClip(clip, kRate);
                    openerPcm[{clip, static_cast<int>(kPitchSteps)}] = Stereo(samples, static_cast<int>(kPitchSteps));
                }
            // SDL keeps data for each thread that calls it (its error text); a thread of
            // ours that SDL did not start frees it itself before it ends.
            if (const SdlLibrary* sdl = SdlLibrary::Loaded()) sdl->TLSCleanup();
            openerDone.store(true, std::memory_order_release);
        };
#ifdef __EMSCRIPTEN__
        open();  // a page without threads: the browser's audio context is the main thread's
#else
        opener = std::thread(std::move(open));
#endif
    }

    // Takes the opener's results once it is done (or waits for it when `wait`).
    void Adopt(bool wait) {
        if (!openerRunning) return;
        if (!wait && !openerDone.load(std::memory_order_acquire)) return;
        if (opener.joinable()) opener.join();
        openerRunning = false;
        for (auto& [warning, text] : openerLog) {
            if (warning)
                engine->log().Warning(text);
            else
                engine->log().Info(text);
        }
        openerLog.clear();
        device = opened != nullptr;
        mix = opened;
        for (auto& [clip, samples] : openerBase) base.emplace(clip, std::move(samples));
        for (auto& [key, pcm] : openerPcm) {
            Variant v;
            v.pcm = std::move(pcm);
            cache.emplace(key, std::move(v));
        }
        openerBase.clear();
        openerPcm.clear();
    }

    void Close() {
        Adopt(true);
        if (!device) return;
        mix->HaltChannel(-1);
        for (auto& [key, v] : cache)
            if (v.chunk) mix->FreeChunk(v.chunk);
        cache.clear();
        mix->CloseAudio();
        SdlLibrary::Loaded()->QuitSubSystem(SDL_INIT_AUDIO);
        device = false;
    }
};

void SoundHandle::Stop() {
    if (auto s = owner_.lock()) s->Stop(id_);
    // A second Stop then looks for id 0, which no entry has. Copies of the handle keep their id,
    // but its entry is already gone.
    id_ = 0;
}

bool SoundHandle::IsPlaying() const {
    auto s = owner_.lock();
    return s && id_ != 0 && s->IsPlaying(id_);
}

AudioController::AudioController(Engine& engine) : engine_(engine), shared_(std::make_shared<SoundHandle::Shared>()) {
    shared_->engine = &engine;
    if (engine.options().headless) return;
    std::vector<std::string> clips{buttonClip, rollClip, rollEndClip};
    clips.insert(clips.end(), musicClips.begin(), musicClips.end());
    const AudioSettings game;  // the game's own clips, as its settings name them by default
    for (const std::string* c :
         {&game.destructClip, &game.bounceClip, &game.hitClip, &game.gameOverClip, &game.winClip})
        clips.push_back(*c);
    shared_->StartOpen(std::move(clips));
}

AudioController::~AudioController() { shared_->Close(); }

// Can block until the opener has made its whole list of clips, not just opened the device.
bool AudioController::deviceOpen() const {
    shared_->Adopt(true);
    return shared_->device;
}
// Counts clip and pitch pairs: "button" played at 1 and at 1.5 makes two.
size_t AudioController::cachedClipCount() const {
    shared_->Adopt(true);
    return shared_->cache.size();
}
void AudioController::WaitUntilOpen() { shared_->Adopt(true); }

float AudioController::musicVolume() const { return Clamp01(engine_.gameSettings().musicVolume()); }
float AudioController::soundVolume() const { return Clamp01(engine_.gameSettings().soundVolume()); }

void AudioController::SetMusicVolume(float v) {
    v = Clamp01(v);
    engine_.gameSettings().SetMusicVolume(v);
    for (const auto& p : shared_->playing)
        if (p.music && shared_->Audible(p))
            shared_->mix->Volume(p.channel, static_cast<int>(std::lround(p.volume * v * MIX_MAX_VOLUME)));
}

void AudioController::SetSoundVolume(float v) {
    v = Clamp01(v);
    engine_.gameSettings().SetSoundVolume(v);
    // One-shots already playing keep the volume they started with.
    for (const auto& p : shared_->playing)
        if (!p.music && p.loop && shared_->Audible(p))
            shared_->mix->Volume(p.channel, static_cast<int>(std::lround(p.volume * v * MIX_MAX_VOLUME)));
}

void AudioController::Record(std::string_view clip, float volume, float pitch, bool loop, bool music) {
    // Push may return a slot that held an older record, so each field has to be written again.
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
    s.Adopt(false);
    s.Prune();
    SoundHandle::Shared::Playing p{
        s.nextId++, -1, nullptr, loop, music, volume, s.Now() + audio::ClipSeconds(clip) / pitch};
    if (s.device && !clip.empty()) {
        p.chunk = s.Chunk(clip, pitch);
        if (p.chunk) {
            const int loops = loop ? -1 : 0;
            p.channel =
                music ? s.mix->PlayChannel(kMusicChannel, p.chunk, loops) : s.mix->PlayChannel(-1, p.chunk, loops);
            if (p.channel >= 0) s.mix->Volume(p.channel, static_cast<int>(std::lround(effective * MIX_MAX_VOLUME)));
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
    // Comes before the new name is set, because StopMusic clears currentMusic_.
    StopMusic();
    currentMusic_ = musicClips[static_cast<size_t>(i)];
    music_ = Start(currentMusic_, 1.0f, 1.0f, true, true);
}

void AudioController::StopMusic() {
    music_.Stop();
    currentMusic_.clear();
}

size_t AudioController::CountPlayed(std::string_view clip) const {
    return static_cast<size_t>(
        std::count_if(recent_.begin(), recent_.end(), [clip](const SoundRecord& r) { return r.clip == clip; }));
}

}  // namespace eng

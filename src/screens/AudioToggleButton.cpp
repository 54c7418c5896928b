/*
 * Keeps a three-step audio switch in line with two volumes and one image. Start derives the step
 * from the volumes; after that SwitchState relies on the stored state, moves it on and writes only
 * the volumes that change. Show is the shared last step that updates the picture.
 */
#include "screens/AudioToggleButton.h"

#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiImage.h"

void AudioToggleButton::Start() {
    auto& audio = engine().Get<eng::AudioController>();
    // Only a volume of exactly 1 counts as on: a lowered volume reads as off.
    if (audio.musicVolume() == 1.0f) {
        state = State::SoundsOn;
        Show(soundsOnIcon, activeColor);
    } else if (audio.soundVolume() == 1.0f) {
        state = State::MusicOff;
        Show(musicOffIcon, activeColor);
    } else {
        state = State::AudioOff;
        Show(audioOffIcon, disableColor);
    }
}

void AudioToggleButton::SwitchState() {
    auto& audio = engine().Get<eng::AudioController>();
    // Turning everything off takes two clicks, music first and then sounds. The click from
    // AudioOff sets both volumes to 1, so an earlier lowered level does not come back.
    switch (state) {
        case State::SoundsOn:
            state = State::MusicOff;
            Show(musicOffIcon, activeColor);
            audio.SetMusicVolume(0.0f);
            break;
        case State::MusicOff:
            state = State::AudioOff;
            Show(audioOffIcon, disableColor);
            audio.SetSoundVolume(0.0f);
            break;
        case State::AudioOff:
            state = State::SoundsOn;
            Show(soundsOnIcon, activeColor);
            audio.SetMusicVolume(1.0f);
            audio.SetSoundVolume(1.0f);
            break;
    }
}

void AudioToggleButton::Show(const std::string& icon, const glm::vec4& color) {
    if (auto* g = graphic.Get()) {
        g->sprite = icon;
        g->color = color;
    }
}

/*
 * Keeps the open flag and panel visibility in step through one setter.
 */
#include "screens/SettingsWindow.h"

#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"

void SettingsWindow::SetState(bool state) {
    engine().Get<eng::AudioController>().PlayButtonSound();
    isOpened = state;
    if (auto* p = panel.Get()) p->SetActive(state);
}

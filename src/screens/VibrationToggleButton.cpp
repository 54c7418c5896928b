#include "screens/VibrationToggleButton.h"

#include "platform/core/Engine.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/ui/UiImage.h"

void VibrationToggleButton::Start() {
    isActive = engine().gameSettings().vibration();
    ShowIcon();
}

void VibrationToggleButton::SwitchState() {
    isActive = !isActive;
    engine().gameSettings().SetVibration(isActive);
    ShowIcon();
}

void VibrationToggleButton::ShowIcon() {
    if (auto* g = graphic.Get()) g->sprite = isActive ? musicOnIcon : musicOffIcon;
}

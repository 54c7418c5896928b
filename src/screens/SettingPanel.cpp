/*
 * Connects the panel's four buttons to handlers that play the button sound and then act: one
 * starts a support e-mail, two open a page, and one hides the panel.
 */
#include "screens/SettingPanel.h"

#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "services/OrboUtil.h"
#include "platform/store/BuildSettings.h"

// Each button is checked on its own, so one missing from the scene does not stop the others from
// being wired.
void SettingPanel::Start() {
    if (auto* b = contactBtn.Get()) b->AddListener(this, &SettingPanel::OnBtnClickContact);
    if (auto* b = privacyBtn.Get()) b->AddListener(this, &SettingPanel::OnBtnClickPrivacy);
    if (auto* b = usBtn.Get()) b->AddListener(this, &SettingPanel::OnBtnClickUs);
    if (auto* b = closeBtn.Get()) b->AddListener(this, &SettingPanel::OnClose);
}

void SettingPanel::OnBtnClickContact() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    OrboUtil::sendEmailWithCustomCommonInfo(engine().settings().Get(SupportEmailSetting), EmailSubject, {},
                                            EmailSuggestionText, EmailInfoText);
}

void SettingPanel::OnBtnClickPrivacy() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    // The address is read from the settings at each tap, so no copy is kept here.
    engine().Get<eng::UiSystem>().OpenURL(engine().settings().Get(PrivacyPolicySetting));
}

void SettingPanel::OnBtnClickUs() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    engine().Get<eng::UiSystem>().OpenURL(engine().settings().Get(TermsOfUseSetting));
}

void SettingPanel::OnClose() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    // The object is hidden, not destroyed, so the listeners added in Start remain for the next
    // showing.
    gameObject().SetActive(false);
}

#pragma once
// SettingPanel: the settings panel with its contact, privacy-policy and terms-of-use
// buttons and its close button. The support address and both page addresses are build
// settings. Wires its buttons when it first starts.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiButton;
}

class SettingPanel : public eng::Component {
public:
    static constexpr const char* SupportEmailSetting = "App.SupportEmail";
    static constexpr const char* PrivacyPolicySetting = "App.PrivacyPolicyUrl";
    static constexpr const char* TermsOfUseSetting = "App.TermsOfUseUrl";
    static constexpr const char* EmailSubject = "Zindle";
    static constexpr const char* EmailSuggestionText = "My problem / suggestion is: ";
    static constexpr const char* EmailInfoText = "Please don't delete the important info below!--";

    eng::Handle<eng::UiButton> contactBtn;
    eng::Handle<eng::UiButton> privacyBtn;
    eng::Handle<eng::UiButton> usBtn;
    eng::Handle<eng::UiButton> closeBtn;

    void Start() override;
    void OnBtnClickContact();
    void OnBtnClickPrivacy();
    void OnBtnClickUs();
    void OnClose();
};

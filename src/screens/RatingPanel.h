#pragma once
// RatingPanel: the rating request with its row of five stars. The confirmed grade is kept
// under "comentgrade"; 1, 2 or 5 stars stop the request for good, and it is shown at most
// once per login day (the progress store's show count). Five stars open the store page,
// the build setting "RatingPanel.URL".
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiButton;
}

class StarChanging;

class RatingPanel : public eng::Component {
public:
    static constexpr const char* KeyCommentGrade = "comentgrade";
    static constexpr const char* URLSetting = "RatingPanel.URL";

    eng::Handle<eng::UiButton> OKBtn;
    eng::Handle<eng::UiButton> CloseBtn;
    eng::Handle<::StarChanging> StarChanging;
    // Optional hooks; nothing in the game sets them.
    std::function<void(int32_t)> OnRatingOKBtnClick;
    std::function<void()> OnRatingCloseBtnClick;

    // The app's store page.
    static std::string URL();
    // idx is not used: the rule depends only on the stored grade and today's show count.
    static bool IsShouldShowPanel(int32_t idx);

    void OnOKClick();
    void OnCloseClick();
};

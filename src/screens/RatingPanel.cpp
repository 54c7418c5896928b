/*
 * Decides whether to ask for a rating and records the answer: a confirmed grade is saved and may
 * lead to the store page, while closing saves nothing.
 */
#include "screens/RatingPanel.h"

#include "economy/PropCtrl.h"
#include "platform/core/Engine.h"
#include "platform/store/BuildSettings.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiSystem.h"
#include "screens/StarChanging.h"

std::string RatingPanel::URL() { return eng::Engine::Current().settings().Get(URLSetting); }

bool RatingPanel::IsShouldShowPanel(int32_t /*idx*/) {
    const int32_t grade = eng::Engine::Current().store().GetInt(KeyCommentGrade, 0);
    // 1, 2 or 5 stars: the player has answered for good.
    if (grade == 1 || grade == 2 || grade == 5) return false;
    // Grades 0, 3 and 4 get here and may be asked again.
    return PropCtrl::s_RatingShowCount < 1;
}

void RatingPanel::OnOKClick() {
    const ::StarChanging* row = StarChanging.Get();
    // A missing star row counts as grade 0, which leaves the request open.
    const int32_t grade = row ? row->Grade : 0;
    if (OnRatingOKBtnClick) OnRatingOKBtnClick(grade);
    auto& store = engine().store();
    store.SetInt(KeyCommentGrade, grade);
    // Written out before the link can take the player out of the app.
    store.Flush();
    if (grade == 5) engine().Get<eng::UiSystem>().OpenURL(URL());
    gameObject().SetActive(false);
}

void RatingPanel::OnCloseClick() {
    if (OnRatingCloseBtnClick) OnRatingCloseBtnClick();
    gameObject().SetActive(false);
}

/*
 * Builds a canvas with a strip and a label once, then mirrors the engine's store notice into them
 * on each Update, an empty notice hiding the strip. The component sits on the root, so switching
 * the strip off leaves its own object active to show it again later.
 */
#include "platform/ui/StoreNotice.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace eng {

StoreNotice* StoreNotice::Create(Engine& e) {
    GameObject* root = e.CreateGameObject("StoreNotice");
    e.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->blocksRaycasts = false;  // a notice, not a dialog: play goes on under it

    GameObject* strip = e.CreateGameObject("StoreNoticeStrip", &root->transform());
    strip->AddComponent<RectTransform>()->Place({0.5f, 1.0f}, {0, -560}, {1080, 110});
    strip->AddComponent<UiImage>()->color = {0.55f, 0.08f, 0.08f, 0.92f};
    GameObject* label = e.CreateGameObject("StoreNoticeText", &strip->transform());
    label->AddComponent<RectTransform>()->Stretch(20, 0, 20, 0);
    auto* text = label->AddComponent<UiText>();
    text->fontSize = 44;
    text->bold = true;

    auto* notice = root->AddComponent<StoreNotice>();
    notice->strip_ = MakeHandle(strip);
    notice->text_ = MakeHandle(text);
    // Run at once so the strip starts hidden or filled to match the current notice.
    notice->Update();
    return notice;
}

void StoreNotice::Update() {
    const std::string_view notice = engine().storeNotice();
    GameObject* strip = strip_.Get();
    // The handle gives null once the strip is gone, and the update then does nothing.
    if (!strip) return;
    const bool show = !notice.empty();
    if (strip->activeSelf() != show) strip->SetActive(show);
    if (UiText* t = text_.Get(); show && t && t->text != notice) t->text = std::string(notice);
}

}  // namespace eng

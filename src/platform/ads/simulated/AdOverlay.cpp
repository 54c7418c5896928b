#include "platform/ads/simulated/AdOverlay.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace eng {

namespace {

GameObject* Child(Engine& e, const char* name, GameObject& parent) {
    GameObject* o = e.CreateGameObject(name, &parent.transform());
    o->AddComponent<RectTransform>();
    return o;
}

UiText* Label(Engine& e, const char* name, GameObject& parent, const std::string& text, int size, glm::vec2 anchor,
              glm::vec2 offset) {
    GameObject* o = Child(e, name, parent);
    o->GetComponent<RectTransform>()->Place(anchor, offset, {1000, static_cast<float>(size) * 2});
    auto* t = o->AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    return t;
}

}  // namespace

AdOverlay* AdOverlay::Create(Engine& e, const std::shared_ptr<SimulatedAdNetwork>& network) {
    GameObject* root = e.CreateGameObject("AdOverlay");
    e.DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    GameObject* screen = Child(e, "AdScreen", *root);
    screen->GetComponent<RectTransform>()->Stretch();
    screen->AddComponent<UiImage>()->color = {0.06f, 0.06f, 0.09f, 0.97f};
    Label(e, "AdTitle", *screen, "Advertisement", 96, {0.5f, 0.5f}, {0, 160});
    UiText* countdown = Label(e, "AdCountdown", *screen, "", 56, {0.5f, 0.5f}, {0, -40});
    GameObject* close = Child(e, "AdClose", *screen);
    close->GetComponent<RectTransform>()->Place({1, 1}, {-60, -60}, {120, 120});
    close->AddComponent<UiImage>()->sprite = "close";
    auto* closeButton = close->AddComponent<UiButton>();

    GameObject* banner = Child(e, "AdBanner", *root);
    banner->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0, 0}, {960, 150});
    banner->AddComponent<UiImage>()->color = {0.95f, 0.85f, 0.3f, 1.0f};
    Label(e, "AdBannerText", *banner, "Ad banner", 48, {0.5f, 0.5f}, {0, 0})->color = {0.1f, 0.1f, 0.1f, 1};
    auto* bannerButton = banner->AddComponent<UiButton>();

    std::weak_ptr<SimulatedAdNetwork> weak = network;
    closeButton->AddListener([weak] {
        if (auto n = weak.lock()) n->PlayerClose();
    });
    screen->AddComponent<UiButton>()->AddListener([weak] {
        if (auto n = weak.lock()) n->PlayerClickAd();
    });
    bannerButton->AddListener([weak] {
        if (auto n = weak.lock()) n->PlayerClickBanner();
    });

    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->network_ = network;
    overlay->screen_ = MakeHandle(screen);
    overlay->banner_ = MakeHandle(banner);
    overlay->countdown_ = MakeHandle(countdown);
    overlay->close_ = MakeHandle(closeButton);
    overlay->Update();
    return overlay;
}

void AdOverlay::Update() {
    auto network = network_.lock();
    const bool showing = network && network->showing();
    const bool bannerVisible = network && network->banner().visible() && !showing;
    if (auto* s = screen_.Get(); s && s->activeSelf() != showing) s->SetActive(showing);
    if (auto* b = banner_.Get(); b && b->activeSelf() != bannerVisible) b->SetActive(bannerVisible);
    if (!showing) {
        shownSeconds_ = -1;
        return;
    }
    // The text changes once a second; rebuild it only then.
    const long seconds = static_cast<long>(std::ceil(network->secondsLeft()));
    const bool rewarded = network->display().kind == AdKind::Rewarded;
    if (seconds == shownSeconds_ && rewarded == shownRewarded_) return;
    shownSeconds_ = seconds;
    shownRewarded_ = rewarded;
    if (auto* t = countdown_.Get())
        t->text = (rewarded ? "Reward in " : "Closes in ") + std::to_string(seconds) + " s" +
                  (rewarded ? "  (close: no reward)" : "");
}

}  // namespace eng

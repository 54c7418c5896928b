#pragma once
// What the player sees of the simulated ad network in the window: while an interstitial
// or rewarded video is on display, a full-screen house ad for the game (a cross-promotion
// card marked "Ad", a countdown ring with the seconds left, a clear close control; closing
// a rewarded video early declines its reward); while the banner is shown and has an ad,
// the same house ad as a strip at the bottom centre. Built from the UI model on its own
// canvas above every other one (the banner on one under the cash service's screens); it
// follows the network each frame.
//
// Objects (kept across scene loads): "AdOverlay" (canvas) with "AdScreen" (tap: a click on
// the ad) holding "Card" (with "AdTitle"), "CountdownRing", "AdCountdown" and "AdClose"
// (button); "AdBannerOverlay" (canvas) with "AdBanner" (tap: a click on the banner).
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Engine;
class GameObject;
class UiText;
class UiButton;
class UiImage;
class SimulatedAdNetwork;

class AdOverlay : public Component {
public:
    static constexpr int kSortingOrder = 30000;
    // The banner's own canvas: under the cash service's screens (29000), over the game's.
    static constexpr int kBannerSortingOrder = 28000;
    static constexpr const char* kBannerObjectName = "AdBannerOverlay";

    static AdOverlay* Create(Engine& engine, const std::shared_ptr<SimulatedAdNetwork>& network);

    void Update() override;

    GameObject* screen() const { return screen_.Get(); }
    GameObject* bannerObject() const { return banner_.Get(); }
    UiText* countdownText() const { return countdown_.Get(); }
    UiButton* closeButton() const { return close_.Get(); }

private:
    std::weak_ptr<SimulatedAdNetwork> network_;
    Handle<GameObject> screen_, banner_;
    Handle<UiText> countdown_, seconds_;
    Handle<UiImage> ring_;
    Handle<UiButton> close_;
    long shownSeconds_ = -1;  // the countdown value on display
    bool shownRewarded_ = false;
};

}  // namespace eng

/*
 * Builds the simulated network's house ad once, as two object trees on separate canvases, and then
 * keeps it in step with the network by polling. Create lays out the full-screen ad and the banner
 * strip, wires their buttons to the network's Player methods and stores handles to the parts that
 * change. Update reads the network's state, switches the two trees on or off and redraws the
 * countdown. Nothing here decides when an ad ends or whether a reward is due: taps go to the
 * network, and their effect comes back through the next Update. The network is held weakly, so the
 * objects may outlive it.
 */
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

// The house ad's colours: the game's own navy and gold.
const glm::vec4 kNight{0.07f, 0.08f, 0.20f, 1.0f};
const glm::vec4 kCardFace{0.12f, 0.15f, 0.32f, 1.0f};
const glm::vec4 kCardEdge{0.30f, 0.42f, 0.85f, 1.0f};
const glm::vec4 kSky{0.55f, 0.80f, 1.0f, 1.0f};
const glm::vec4 kGold{1.0f, 0.80f, 0.26f, 1.0f};
const glm::vec4 kGreen{0.22f, 0.76f, 0.34f, 1.0f};
const glm::vec4 kRing{0.93f, 0.33f, 0.42f, 1.0f};
const glm::vec4 kRingDark{0.70f, 0.18f, 0.30f, 1.0f};
const glm::vec4 kSoft{0.86f, 0.89f, 0.97f, 1.0f};
const glm::vec4 kInk{0.10f, 0.08f, 0.04f, 1.0f};

// The RectTransform is added here because Shape and Label fetch it and call Place on it without a
// null check.
GameObject* Child(Engine& e, const char* name, GameObject& parent) {
    GameObject* o = e.CreateGameObject(name, &parent.transform());
    o->AddComponent<RectTransform>();
    return o;
}

// An element placed by anchor and offset with an image (it takes no touches: the screen
// under it is the ad's click target).
UiImage* Shape(Engine& e, const char* name, GameObject& parent, const char* sprite, glm::vec2 anchor, glm::vec2 offset,
               glm::vec2 size, const glm::vec4& color) {
    GameObject* o = Child(e, name, parent);
    o->GetComponent<RectTransform>()->Place(anchor, offset, size);
    auto* image = o->AddComponent<UiImage>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// A box height of 0 means twice the font size: size 40 gives a box 80 high. Best fit may shrink
// the text down to half the requested size, so a title of 150 goes no lower than 75.
UiText* Label(Engine& e, const char* name, GameObject& parent, const std::string& text, int size, glm::vec2 anchor,
              glm::vec2 offset, glm::vec2 box = {1000, 0}, bool bold = false, const glm::vec4& color = {1, 1, 1, 1}) {
    GameObject* o = Child(e, name, parent);
    o->GetComponent<RectTransform>()->Place(anchor, offset, {box.x, box.y > 0 ? box.y : static_cast<float>(size) * 2});
    auto* t = o->AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->color = color;
    t->bestFit = true;
    t->minFontSize = size / 2;
    return t;
}

// The game's key art: a tower of rings about a pillar, the ball above them. Positions are
// from the card's centre.
void KeyArt(Engine& e, GameObject& card) {
    // Shapes are created from back to front: sky, pillar, each ring's shadow before its ring, then
    // the ball.
    const glm::vec2 mid{0.5f, 0.5f};
    Shape(e, "Sky", card, "rounded", mid, {0, 330}, {800, 520}, kSky);
    Shape(e, "Pillar", card, "rect", mid, {0, 330}, {110, 500}, {0.82f, 0.84f, 0.90f, 1});
    for (int i = 0; i < 5; ++i) {
        // Ring centres run 380, 318, 256, 194, 132. With a height of 48 and a step of 62 the gap
        // is 14, and the shadow, set 12 lower, fills all but 2 of it. The middle ring (i == 2)
        // takes the dark ink colour.
        const float y = 380.0f - 62.0f * static_cast<float>(i);
        Shape(e, "RingShadow", card, "rounded", mid, {0, y - 12}, {560, 48}, kRingDark);
        Shape(e, "Ring", card, "rounded", mid, {0, y}, {560, 48}, i == 2 ? kInk : kRing);
    }
    // The ball's lower edge is at 478 - 48 = 430 and the top ring's upper edge at 380 + 24 = 404,
    // so it hovers 26 above the tower.
    Shape(e, "Ball", card, "circle", mid, {0, 478}, {96, 96}, {0.95f, 0.20f, 0.35f, 1});
    Shape(e, "BallShine", card, "circle", mid, {-16, 492}, {30, 30}, {1, 1, 1, 0.55f});
}

}  // namespace

// Expects a network already owned by a shared_ptr. The order inside matters at the end: the trees
// and listeners come first, then the component gets its network and handles, and only then does
// Update run.
AdOverlay* AdOverlay::Create(Engine& e, const std::shared_ptr<SimulatedAdNetwork>& network) {
    GameObject* root = e.CreateGameObject("AdOverlay");
    e.DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    // A house ad for the game itself: the cross-promotion card, the "Ad" mark, a
    // countdown ring and a close control.
    GameObject* screen = Child(e, "AdScreen", *root);
    screen->GetComponent<RectTransform>()->Stretch();
    // Unlike the decorations made by Shape, this image keeps its default raycastTarget, since the
    // screen itself carries the button that counts as a click on the ad.
    screen->AddComponent<UiImage>()->color = kNight;
    Shape(e, "GlowTop", *screen, "circle", {0.15f, 0.85f}, {0, 0}, {900, 900}, {0.30f, 0.42f, 0.85f, 0.18f});
    Shape(e, "GlowBottom", *screen, "circle", {0.9f, 0.1f}, {0, 0}, {1000, 1000}, {1.0f, 0.55f, 0.16f, 0.10f});

    Shape(e, "AdMark", *screen, "rounded", {0, 1}, {100, -80}, {120, 68}, kGold);
    Label(e, "AdMarkText", *screen, "Ad", 40, {0, 1}, {100, -80}, {120, 68}, true, kInk);

    GameObject* cardEdge = Child(e, "CardEdge", *screen);
    // The edge is a larger rounded box with the same centre as the card: 904 x 1304 around 890 x
    // 1290 leaves a border of 7 on each side. Change both sizes together.
    cardEdge->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 40}, {904, 1304});
    auto* edgeImage = cardEdge->AddComponent<UiImage>();
    edgeImage->sprite = "rounded";
    edgeImage->color = kCardEdge;
    edgeImage->raycastTarget = false;
    GameObject* card = Child(e, "Card", *screen);
    card->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 40}, {890, 1290});
    auto* cardImage = card->AddComponent<UiImage>();
    cardImage->sprite = "rounded";
    cardImage->color = kCardFace;
    cardImage->raycastTarget = false;
    KeyArt(e, *card);
    Label(e, "AdTitle", *card, "ZINDLE", 150, {0.5f, 0.5f}, {0, -20}, {800, 180}, true, kGold);
    Label(e, "AdTagline", *card, "Smash your way down the tower!", 54, {0.5f, 0.5f}, {0, -150}, {800, 90}, false,
          kSoft);
    // Star centres run from -240 to 120 in steps of 90. The last star ends at 158, clear of the
    // rating's box, which starts at 270 - 70 = 200.
    for (int i = 0; i < 5; ++i)
        Shape(e, "Star", *card, "star", {0.5f, 0.5f}, {-240.0f + 90.0f * static_cast<float>(i), -260}, {76, 76}, kGold);
    Label(e, "AdRating", *card, "4.8", 50, {0.5f, 0.5f}, {270, -260}, {140, 80}, true, kSoft);
    Shape(e, "PlayButton", *card, "rounded", {0.5f, 0.5f}, {0, -440}, {560, 150}, kGreen);
    Label(e, "PlayLabel", *card, "PLAY FREE", 68, {0.5f, 0.5f}, {0, -440}, {500, 130}, true);

    // Countdown ring: a full turn drains over the ad's display time; the seconds inside.
    Shape(e, "CountdownTrack", *screen, "ring", {1, 1}, {-230, -80}, {120, 120}, {1, 1, 1, 0.22f});
    // The gold ring lies exactly over the faint track, so the track shows through where the fill
    // has drained. Centred 230 from the right edge, it ends 170 from it, which leaves 30 before
    // the close disc begins at 140.
    UiImage* ring = Shape(e, "CountdownRing", *screen, "ring", {1, 1}, {-230, -80}, {120, 120}, kGold);
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = 2;  // from the top
    // Both countdown texts start empty; Update writes them when an ad is on display.
    UiText* seconds = Label(e, "CountdownSeconds", *screen, "", 52, {1, 1}, {-230, -80}, {120, 120}, true);
    UiText* countdown = Label(e, "AdCountdown", *screen, "", 40, {0.5f, 0.0f}, {0, 90}, {1000, 80}, false, kSoft);

    // Close: a white disc with a dark cross, clear of everything else.
    GameObject* close = Child(e, "AdClose", *screen);
    close->GetComponent<RectTransform>()->Place({1, 1}, {-80, -80}, {120, 120});
    auto* closeDisc = close->AddComponent<UiImage>();
    closeDisc->sprite = "circle";
    closeDisc->color = {1, 1, 1, 0.95f};
    Shape(e, "Cross", *close, "close", {0.5f, 0.5f}, {0, 0}, {56, 56}, kNight);
    // The close button has its own disc as touch target, and the cross on it takes no touches, so
    // a tap on the cross still belongs to this button.
    auto* closeButton = close->AddComponent<UiButton>();

    // The banner: the same house ad in a strip.
    // On a canvas of its own under the cash service's screens: the banner belongs to the
    // game's screen, which a screen of the service opened on top covers whole.
    GameObject* bannerRoot = e.CreateGameObject(kBannerObjectName);
    // The banner's root is separate from the ad's root, so it needs its own call to survive scene
    // loads.
    e.DontDestroyOnLoad(bannerRoot);
    bannerRoot->AddComponent<Canvas>()->sortingOrder = kBannerSortingOrder;
    GameObject* banner = Child(e, "AdBanner", *bannerRoot);
    banner->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0, 0}, {960, 150});
    // The strip's background stays a touch target for the banner button; the shapes laid on it do
    // not take touches.
    banner->AddComponent<UiImage>()->color = kCardFace;
    Shape(e, "BannerEdge", *banner, "rect", {0.5f, 1.0f}, {0, -3}, {960, 6}, kCardEdge);
    Shape(e, "BannerBall", *banner, "circle", {0, 0.5f}, {85, 0}, {90, 90}, {0.95f, 0.20f, 0.35f, 1});
    Shape(e, "BannerAd", *banner, "rounded", {0, 1}, {40, -28}, {56, 36}, kGold);
    Label(e, "BannerAdText", *banner, "Ad", 24, {0, 1}, {40, -28}, {56, 36}, true, kInk);
    Label(e, "AdBannerText", *banner, "ZINDLE", 50, {0.5f, 0.5f}, {-90, 22}, {420, 64}, true, kGold);
    Label(e, "BannerTagline", *banner, "Smash your way down!", 34, {0.5f, 0.5f}, {-90, -28}, {420, 50}, false, kSoft);
    Shape(e, "BannerPlay", *banner, "rounded", {1, 0.5f}, {-110, 0}, {180, 90}, kGreen);
    Label(e, "BannerPlayText", *banner, "PLAY", 44, {1, 0.5f}, {-110, 0}, {180, 90}, true);
    auto* bannerButton = banner->AddComponent<UiButton>();

    // Listeners capture a weak pointer because these objects persist across scenes and may outlast
    // the network, for example after another SDK is installed. A tap then does nothing, and a
    // successful lock keeps the network alive during the call.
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

    // The component sits on the canvas root, which Update leaves alone, and not on the screen it
    // switches off between ads.
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->network_ = network;
    overlay->screen_ = MakeHandle(screen);
    overlay->banner_ = MakeHandle(banner);
    overlay->countdown_ = MakeHandle(countdown);
    overlay->seconds_ = MakeHandle(seconds);
    overlay->ring_ = MakeHandle(ring);
    overlay->close_ = MakeHandle(closeButton);
    // Applies the network's state at once, so neither tree has to wait for the next frame to be
    // hidden.
    overlay->Update();
    return overlay;
}

// A network that is gone counts as nothing showing and no banner, so both trees are hidden. The
// handles are checked on each use, since the objects behind them may have been destroyed.
void AdOverlay::Update() {
    auto network = network_.lock();
    const bool showing = network && network->showing();
    // The banner gives way while a full-screen ad is up and returns by itself afterwards, without
    // the network's banner state changing.
    const bool bannerVisible = network && network->banner().visible() && !showing;
    if (auto* s = screen_.Get(); s && s->activeSelf() != showing) s->SetActive(showing);
    if (auto* b = banner_.Get(); b && b->activeSelf() != bannerVisible) b->SetActive(bannerVisible);
    if (!showing) {
        // The seconds on display are never negative, so -1 forces the next ad to write its texts
        // even if it starts at the number the last one ended on.
        shownSeconds_ = -1;
        return;
    }
    const double total = network->options().displayTime;
    // The ring's fill is updated on each call, before the early return for the texts. With a
    // display time of 30 and 7.5 seconds left it is 0.25; a display time of 0 gives an empty ring
    // instead of a division by zero.
    if (auto* r = ring_.Get()) r->SetFillAmount(total > 0 ? static_cast<float>(network->secondsLeft() / total) : 0.0f);
    // The texts change once a second; rebuild them only then.
    const long seconds = static_cast<long>(std::ceil(network->secondsLeft()));
    // The kind is compared as well as the number: a rewarded ad could follow an interstitial at
    // the same second with no idle Update between them, and the wording differs.
    const bool rewarded = network->display().kind == AdKind::Rewarded;
    if (seconds == shownSeconds_ && rewarded == shownRewarded_) return;
    shownSeconds_ = seconds;
    shownRewarded_ = rewarded;
    if (auto* t = seconds_.Get()) t->text = std::to_string(seconds);
    if (auto* t = countdown_.Get())
        t->text = (rewarded ? "Reward in " : "Closes in ") + std::to_string(seconds) + " s" +
                  (rewarded ? "  (close: no reward)" : "");
}

}  // namespace eng

// TowerBot: plays the game through the player's own input.
//
// Sections:
//   geometry of the tower           ObstacleAngles, AnyInWindow, ObstacleInWindow, CachedObstacleAngles,
//                                   ShowsObstacleUnderBall, SafeToHold, Misjudges, Chance
//   the frame                       OnNewScene, OnDeath, Update, WatchOverlays, PlayTower
//   answering screens               AnswerScreens, AnswerMenu, AnswerMessageBox, AnswerRating,
//                                   AnswerDaily, AnswerGift, AnswerTip
//   taps and pop-ups                CoveringPopup, AnswerPopup, TapButton, Tap, Press, Release

#include "harness/TowerBot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/PortableMath.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/Animator.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/CashScreenOverlay.h"
#include "platform/ui/UiGridLayout.h"
#include "screens/DailyRewardItem.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "screens/SuperMoneyTips.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/MainMenu.h"
#include "widgets/MessageBox.h"
#include "screens/RatingPanel.h"
#include "screens/StarChanging.h"
#include "screens/UIController.h"

namespace {

// Where the bot's finger goes for the ball's touch: lower middle of the screen, clear of
// the HUD at the top.
const glm::vec2 kTouchPoint{540.0f, 640.0f};

float AngleOf(const glm::vec3& local) { return glm::degrees(eng::pmath::Atan2(-local.z, local.x)); }

// Rows 0 and 2 of glm::inverse(m), applied to (p, 1) as glm's matrix-vector product does:
// the same operations in the same order as those two functions, the rows nobody reads left
// out, so the result is InverseTransformPoint's x and z to the bit.
glm::vec2 InverseXZ(const glm::mat4& m, const glm::vec3& p) {
    const float c00 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c02 = m[1][2] * m[3][3] - m[3][2] * m[1][3];
    const float c04 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c06 = m[1][1] * m[3][3] - m[3][1] * m[1][3];
    const float c08 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c10 = m[1][1] * m[3][2] - m[3][1] * m[1][2];
    const float c12 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c14 = m[1][0] * m[3][3] - m[3][0] * m[1][3];
    const float c16 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c18 = m[1][0] * m[3][2] - m[3][0] * m[1][2];
    const float c20 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float c22 = m[1][0] * m[3][1] - m[3][0] * m[1][1];
    // Row 0 of the adjugate (it also gives the determinant), then row 2.
    const float i00 = (m[1][1] * c00 - m[1][2] * c04 + m[1][3] * c08) * 1.0f;
    const float i10 = (m[1][0] * c00 - m[1][2] * c12 + m[1][3] * c16) * -1.0f;
    const float i20 = (m[1][0] * c04 - m[1][1] * c12 + m[1][3] * c20) * 1.0f;
    const float i30 = (m[1][0] * c08 - m[1][1] * c16 + m[1][2] * c20) * -1.0f;
    const float i02 = (m[0][1] * c02 - m[0][2] * c06 + m[0][3] * c10) * 1.0f;
    const float i12 = (m[0][0] * c02 - m[0][2] * c14 + m[0][3] * c18) * -1.0f;
    const float i22 = (m[0][0] * c06 - m[0][1] * c14 + m[0][3] * c22) * 1.0f;
    const float i32 = (m[0][0] * c10 - m[0][1] * c18 + m[0][2] * c22) * -1.0f;
    const float det = (m[0][0] * i00 + m[0][1] * i10) + (m[0][2] * i20 + m[0][3] * i30);
    const float k = 1.0f / det;
    const float x = ((i00 * k) * p.x + (i10 * k) * p.y) + ((i20 * k) * p.z + (i30 * k) * 1.0f);
    const float z = ((i02 * k) * p.x + (i12 * k) * p.y) + ((i22 * k) * p.z + (i32 * k) * 1.0f);
    return {x, z};
}

float AngularDistance(float a, float b) {
    // fmod is exact, and below a full turn it returns its argument as it is: the call is
    // needed only beyond that.
    const float x = a - b;
    float d = std::fabs(x) < 360.0f ? x : std::fmod(x, 360.0f);
    if (d < -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return std::fabs(d);
}

bool Shown(const eng::Handle<eng::GameObject>& h) {
    const eng::GameObject* o = h.Get();
    return o && o->activeInHierarchy();
}

bool Shown(const eng::Handle<eng::UiButton>& h) {
    const eng::UiButton* b = h.Get();
    return b && b->gameObject().activeInHierarchy();
}

}  // namespace

TowerBot* TowerBot::Install(eng::Engine& engine, const TowerBotOptions& options) {
    eng::GameObject* o = engine.FindIncludingInactive(kObjectName);
    TowerBot* bot = o ? o->GetComponent<TowerBot>() : nullptr;
    if (!bot) {
        o = engine.CreateGameObject(kObjectName);
        engine.DontDestroyOnLoad(o);
        bot = o->AddComponent<TowerBot>();
    }
    bot->options = options;
    bot->random_.Seed(options.seed);
    return bot;
}

void TowerBot::ObstacleAngles(const Platform& ring, const LevelController& tower, std::vector<float>& out) {
    out.clear();
    for (size_t i = 0; i < ring.platformParts.size() && i < ring.platformRenderer.size(); ++i) {
        const eng::MeshRenderer* r = ring.platformRenderer[i];
        const eng::Transform* part = ring.platformParts[i];
        if (!r || !part || r->sharedMaterial != tower.obstaclePlatformMaterial) continue;
        out.push_back(AngleOf(part->localPosition()));
    }
}

bool TowerBot::AnyInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                           const std::vector<float>& obstacleAngles) {
    if (obstacleAngles.empty()) return false;
    return AnyInWindowAt(ring, AngleOf(ring.transform().InverseTransformPoint(ballWorld)), fromTurn, toTurn,
                         obstacleAngles);
}

bool TowerBot::AnyInWindowAt(const Platform& ring, float a, float fromTurn, float toTurn,
                             const std::vector<float>& obstacleAngles) {
    // The tower turns about +Y, so in the ring's own frame the ball moves backwards: the
    // window of ball angles is [a - toTurn, a - fromTurn].
    const float centre = a - 0.5f * (fromTurn + toTurn);
    const float halfWindow = 0.5f * std::fabs(toTurn - fromTurn);
    const float halfSpan = 180.0f / static_cast<float>(ring.platformParts.size());
    for (float angle : obstacleAngles)
        if (AngularDistance(centre, angle) <= halfWindow + halfSpan) return true;
    return false;
}

bool TowerBot::ObstacleInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                                const LevelController& tower) {
    if (ring.platformParts.empty() || !tower.obstaclePlatformMaterial) return false;
    std::vector<float> angles;
    ObstacleAngles(ring, tower, angles);
    return AnyInWindow(ring, ballWorld, fromTurn, toTurn, angles);
}

TowerBot::AngleCache& TowerBot::CachedObstacleAngles(const Platform& ring, const LevelController& tower) {
    // A queued ring's segments stay where its layout put them (only a smash moves them, and
    // a smashed ring has left the queue), so its obstacle angles hold till its next Init.
    for (AngleCache& c : angleCache_)
        if (c.ring == &ring && c.serial == ring.layoutSerial() && c.material == tower.obstaclePlatformMaterial.get())
            return c;
    AngleCache& c = angleCache_[nextCache_];
    nextCache_ = (nextCache_ + 1) % angleCache_.size();
    c.ring = &ring;
    c.serial = ring.layoutSerial();
    c.material = tower.obstaclePlatformMaterial.get();
    c.frame.valid = false;
    ObstacleAngles(ring, tower, c.angles);
    return c;
}

namespace {

// A rotation about +Y only (exactly: no x or z part).
bool AboutY(const glm::quat& q) { return q.x == 0.0f && q.z == 0.0f; }

// At least the angle in degrees between two rotations about +Y (from their float
// components, in double) is 2 |s| / |c| in radians: half of it is atan(|s| / |c|), and
// atan(x) <= x. Infinite when they are half a turn apart. Compared with a limit by
// multiplying out (no division on the bot's every step): Within(limit) says the bound
// lies below it.
struct TurnBound {
    double s, c;
    TurnBound(const glm::quat& a, const glm::quat& b)
        : s(std::fabs(static_cast<double>(a.w) * b.y - static_cast<double>(a.y) * b.w)),
          c(std::fabs(static_cast<double>(a.w) * b.w + static_cast<double>(a.y) * b.y)) {}
    bool Within(double limitDegrees) const { return 2.0 * (180.0 / 3.14159265358979323846) * s < limitDegrees * c; }
};

// Margin over every float rounding between an angle worked out afresh and one moved on by
// the turn (the angle's own rounding is about 1e-4 degrees, the window's about 1e-5).
constexpr double kAngleSlack = 0.05;

}  // namespace

bool TowerBot::ReadFrame(const Platform& ring, const glm::vec3& ballWorld, FrameMemo& out) {
    const eng::Transform& t = ring.transform();
    const eng::Transform* parent = t.parent();
    if (!parent) return false;
    out.ringStamp = t.changeStamp();
    out.parent = parent;
    out.parentTurn = parent->localRotation();
    out.parentPosition = parent->localPosition();
    out.parentScale = parent->localScale();
    out.ballX = ballWorld.x;
    out.ballZ = ballWorld.z;
    // The angle depends on the parent's turn alone when rotations are about +Y, scales
    // alike across, the ring on its parent's axis, and nothing above the parent turns the
    // ball's height into the plane.
    const glm::vec3 rp = t.localPosition(), rs = t.localScale();
    if (!AboutY(out.parentTurn) || !AboutY(t.localRotation()) || rp.x != 0.0f || rp.z != 0.0f || rs.x != rs.z ||
        out.parentScale.x != out.parentScale.z)
        return false;
    const eng::Transform* node = parent->parent();
    for (size_t i = 0; i < FrameMemo::kAbove; ++i, node = node ? node->parent() : nullptr) {
        out.above[i] = node;
        out.aboveStamps[i] = node ? node->changeStamp() : 0;
    }
    if (node) return false;  // deeper than it follows
    const eng::Transform* top = parent->parent();
    if (!top) return true;
    const glm::mat4 a = top->localToWorldMatrix();
    return a[0][1] == 0.0f && a[1][0] == 0.0f && a[1][2] == 0.0f && a[2][1] == 0.0f;
}

bool TowerBot::Unmoved(const Platform& ring, const glm::vec3& ballWorld, const FrameMemo& was) {
    // Equal values (a zero of either sign is the same angle), so that NaN never matches.
    const eng::Transform& t = ring.transform();
    const eng::Transform* parent = t.parent();
    if (t.changeStamp() != was.ringStamp || parent != was.parent || ballWorld.x != was.ballX ||
        ballWorld.z != was.ballZ || parent->localPosition() != was.parentPosition ||
        parent->localScale() != was.parentScale || !AboutY(parent->localRotation()))
        return false;
    const eng::Transform* node = parent->parent();
    for (size_t i = 0; i < FrameMemo::kAbove; ++i, node = node ? node->parent() : nullptr)
        if (node != was.above[i] || (node && node->changeStamp() != was.aboveStamps[i])) return false;
    return true;
}

bool TowerBot::ObstacleAhead(const Platform& ring, const glm::vec3& ballWorld, float aheadDegrees,
                             const LevelController& tower) {
    if (ring.platformParts.empty() || !tower.obstaclePlatformMaterial) return false;
    AngleCache& cache = CachedObstacleAngles(ring, tower);
    const std::vector<float>& angles = cache.angles;
    if (angles.empty()) return false;
    ++anglesAsked_;
    const float fromTurn = -kFootprint, toTurn = aheadDegrees + kFootprint;
    FrameMemo& was = cache.frame;
    if (was.valid && Unmoved(ring, ballWorld, was)) {
        // The angle now is the one worked out, moved by at most the turn since. The window
        // is the one AnyInWindowAt makes of it; its margin to the nearest obstacle edge is
        // kept for the window last asked about (a step asks about the same one again).
        const TurnBound turned(was.parentTurn, was.parent->localRotation());
        if (!was.marginKnown || was.marginFrom != fromTurn || was.marginTo != toTurn) {
            const float centre = was.angle - 0.5f * (fromTurn + toTurn);
            const float reach =
                0.5f * std::fabs(toTurn - fromTurn) + 180.0f / static_cast<float>(ring.platformParts.size());
            float nearest = 1e9f;
            for (float angle : angles) nearest = std::min(nearest, AngularDistance(centre, angle) - reach);
            was.marginKnown = true;
            was.marginFrom = fromTurn;
            was.marginTo = toTurn;
            was.margin = nearest;
        }
        // Moved by less than |margin| less the slack: every obstacle stays outside (or one
        // stays inside).
        const double margin = was.margin;
        if (turned.Within(margin - kAngleSlack)) return false;
        if (turned.Within(-margin - kAngleSlack)) return true;
    }
    ++anglesWorkedOut_;
    const glm::vec2 q = BallInRing(ring, ballWorld);
    const float a = AngleOf({q.x, 0.0f, q.y});
    cache.frame.valid = ReadFrame(ring, ballWorld, cache.frame);
    cache.frame.angle = a;
    cache.frame.marginKnown = false;
    return AnyInWindowAt(ring, a, fromTurn, toTurn, angles);
}

glm::vec2 TowerBot::BallInRing(const Platform& ring, const glm::vec3& ballWorld) {
    // The transform keeps the ring's local matrix while the tower turns (and its world
    // matrix for the step), so only the two inverse rows the bot reads are worked out.
    return InverseXZ(ring.transform().localToWorldMatrix(), ballWorld);
}

bool TowerBot::ShowsObstacleUnderBall(const Platform& ring, const glm::vec3& ballWorld, float turnDegrees,
                                      const LevelController& tower) {
    return ObstacleInWindow(ring, ballWorld, turnDegrees, turnDegrees, tower);
}

bool TowerBot::SafeToHold(const Platform& ring, const PlayerController& ball, const LevelController& tower,
                          float aheadDegrees) {
    const eng::Transform* node = ball.playerTransform.Get();
    if (!node) return false;
    if (!ObstacleAhead(ring, node->position(), aheadDegrees, tower)) return true;
    return Misjudges(ring.platformIndex);
}

bool TowerBot::Misjudges(int32_t ringIndex) {
    // The bot waits on one ring for many frames: its entry is kept at hand (a map's
    // entries stay where they are as it grows).
    if (lastJudged_ && lastJudgedRing_ == ringIndex) return *lastJudged_;
    auto it = misjudged_.find(ringIndex);
    if (it == misjudged_.end()) it = misjudged_.emplace(ringIndex, random_.value() > options.skill).first;
    lastJudged_ = &it->second;
    lastJudgedRing_ = ringIndex;
    return it->second;
}

bool TowerBot::Chance(float p) {
    if (p <= 0.0f) return false;
    if (p >= 1.0f) return true;
    return random_.value() < p;
}

void TowerBot::OnNewScene() {
    if (holding_) Release();
    misjudged_.clear();
    lastJudged_ = nullptr;
    sceneStart_ = engine().time().time();
    lastAnswer_ = sceneStart_;
    wasEnabled_ = true;
    reviveDecided_ = wantsRevive_ = reviveAsked_ = false;
    ratingDecided_ = false;
}

void TowerBot::OnDeath() {
    ++deaths_;
    reviveDecided_ = wantsRevive_ = reviveAsked_ = false;
    // A player learns from a death: the ring misjudged is seen right after a revive.
    for (auto& entry : misjudged_) entry.second = false;
}

void TowerBot::Update() {
    GameController* game = GameController::instance.Get();
    PlayerController* ball = PlayerController::instance.Get();
    if (!game || !ball || engine().scenes().loadPending()) return;
    // The same test as Is(game) && IsAlive() (a live token means the object at the address
    // is the one it was taken of), without copying the game's token every frame.
    if (game_.Get() != game) {
        game_ = eng::MakeHandle(game);
        OnNewScene();
    }

    // A ball that stops taking part has either cleared the tower or died; one that comes
    // back on the same scene was revived.
    if (wasEnabled_ && !ball->isEnabled) {
        const LevelController* lc = ball->levelController.Get();
        if (lc && lc->PlatformsQueueCount() == 0) {
            ++levelsWon_;
            if (options.quitAfterLevels > 0 && levelsWon_ >= options.quitAfterLevels) engine().Quit();
        } else {
            OnDeath();
        }
        lastAnswer_ = engine().time().time();
    } else if (!wasEnabled_ && ball->isEnabled) {
        ++answers_.revives;
        lastAnswer_ = engine().time().time();
    }
    wasEnabled_ = ball->isEnabled;

    if (WatchOverlays()) return;
    if (!ball->isEnabled) {
        if (holding_) Release();
        AnswerScreens(*game, *ball);
        return;
    }
    PlayTower(*game, *ball);
}

bool TowerBot::WatchOverlays() {
    const double now = engine().time().time();
    const bool window = !engine().options().headless;
    // What the player sees of the ad network: its full-screen ad (the network is final, so
    // a type check is enough, and cheaper than a cast every frame).
    // The facility lives as long as the engine (the bot too): looked up once. Its SDK may
    // be replaced at any time, so that is asked for every frame.
    if (!mediation_) mediation_ = &engine().Get<eng::AdMediation>();
    eng::AdMediationSdk& sdk = mediation_->sdk();
    auto* net = typeid(sdk) == typeid(eng::SimulatedAdNetwork) ? static_cast<eng::SimulatedAdNetwork*>(&sdk) : nullptr;
    if (net && net->showing()) {
        if (!adShowing_) {
            adShowing_ = true;
            adShownAt_ = now;
            ++answers_.adsWatched;
        }
        if (holding_) Release();
        // In a window an interstitial may be closed early; a revive video is watched to its
        // end (closed early it revives nothing). Headless, the ad closes itself.
        if (window && net->display().kind == eng::AdKind::Interstitial &&
            now - adShownAt_ >= options.reactionSeconds * 4.0 &&
            now - lastOverlayTap_ >= options.reactionSeconds * 4.0) {
            if (eng::GameObject* close = engine().Find("AdClose"); close && Tap(*close)) lastOverlayTap_ = now;
        }
        lastAnswer_ = now;
        return true;
    }
    if (adShowing_) {
        // The screens below get a fresh look after the ad (a revive comes just after it).
        adShowing_ = false;
        adClosedAt_ = now;
        lastAnswer_ = now;
        return true;
    }
    // The cash SDK's own screens catch every touch in a window until closed.
    if (window) {
        if (eng::GameObject* close = engine().Find(eng::javaside::CashScreenOverlay::kCloseName)) {
            if (holding_) Release();
            if (now - lastOverlayTap_ >= options.reactionSeconds * 4.0 && Tap(*close)) {
                lastOverlayTap_ = now;
                ++answers_.cashScreensClosed;
            }
            lastAnswer_ = now;
            return true;
        }
    }
    return false;
}

void TowerBot::PlayTower(GameController& game, PlayerController& ball) {
    const double now = engine().time().time();
    if (now - sceneStart_ < options.reactionSeconds) return;

    if (!ball.IsGameStarted()) {
        if (now - lastAnswer_ < options.reactionSeconds) return;
        AnswerMenu(game);
        return;
    }

    const LevelController* tower = ball.levelController.Get();
    if (!tower) return;
    const bool falling = ball.movementTween.exists() && !ball.movementTween.IsComplete();
    const float speed = tower->projectData ? tower->projectData->platformsRotationSpeed : 60.0f;

    // A burning fire bar smashes anything: keep holding until its warning shows.
    if (Shown(ball.comboParticleSystem2) && !Shown(ball.comboWarningObject)) {
        if (!holding_) Press();
        return;
    }

    if (holding_) {
        // The ring the ball will be checked against next: the one below the ring it is
        // falling through, or the ring under it.
        const size_t k = falling ? 1 : 0;
        if (tower->platformsQueue.size() <= k) return;  // the last ring: nothing can stop it
        const Platform* ring = tower->platformsQueue[k].Get();
        if (!ring) return;
        // Till that check: at most one drop, then a frame for the release to land.
        const float ahead = speed * (0.08f + static_cast<float>(engine().time().deltaTime()));
        if (!SafeToHold(*ring, ball, *tower, ahead)) Release();
        return;
    }

    if (falling) return;  // let the last drop land first
    const Platform* ring = tower->NextPlatform();
    if (!ring) return;
    const float ahead = kLookAhead;
    if (SafeToHold(*ring, ball, *tower, ahead)) Press();
}

void TowerBot::AnswerScreens(GameController& game, PlayerController& /*ball*/) {
    const double now = engine().time().time();
    if (now - lastAnswer_ < options.reactionSeconds * 4.0) return;
    const UIController* ui = game.uiController.Get();
    if (!ui) return;
    // Each answer is one tap; the screen's next state gets its own answer later.
    if (AnswerMessageBox()) return;

    if (const LuckyRollCtrl* roll = ui->luckyRollObj.Get(); roll && roll->gameObject().activeInHierarchy()) {
        // START, then OK once the wheel has stopped; nothing while it spins.
        if (roll->gameState != LuckyRollCtrl::kSpinning) TapButton(roll->okBtn);
        return;
    }
    if (Shown(ui->winPanel)) {
        const GameWinPanel* win = ui->winPanel.Get()->GetComponent<GameWinPanel>();
        if (!win) {
            lastAnswer_ = now;
            GameController::ShowNextLevel();
            return;
        }
        if (Shown(win->moneyEffect) && TapButton(win->moneyClick)) {
            ++answers_.popupsClosed;
            return;
        }
        if (Shown(win->goldEffect) && TapButton(win->goldClick)) {
            ++answers_.popupsClosed;
            return;
        }
        TapButton(win->nextBtn);
        return;
    }
    if (Shown(ui->gameOverPanel)) {
        const GameOverPanel* over = ui->gameOverPanel.Get()->GetComponent<GameOverPanel>();
        if (!over) {
            lastAnswer_ = now;
            game.ReplayLevelButton();
            return;
        }
        if (Shown(over->overPart)) {
            // A watched video revives a moment after it closes, over either face.
            if (reviveAsked_ && now - adClosedAt_ < kReviveWaitSeconds) return;
            TapButton(over->restartBtn);
            return;
        }
        // The continue face: revive by video or decline, decided once per death. A video
        // that is not there (a message box says so) or brings no revive leaves the
        // countdown to run out.
        if (!reviveDecided_) {
            reviveDecided_ = true;
            wantsRevive_ = Chance(options.reviveRate);
        }
        if (wantsRevive_) {
            if (!reviveAsked_ && TapButton(over->continueBtn)) {
                reviveAsked_ = true;
                ++answers_.revivesAsked;
            }
        } else if (Shown(over->thanksBtn) && TapButton(over->thanksBtn)) {
            ++answers_.revivesDeclined;
        }
        return;
    }
}

void TowerBot::AnswerMenu(GameController& game) {
    const UIController* ui = game.uiController.Get();
    const MainMenu* menu = ui ? ui->mainMenu.Get() : nullptr;
    // The topmost screen first: the message box, the rating request and the daily tasks
    // lie over the menu, whose gift lies over its tip.
    if (AnswerMessageBox()) return;
    if (ui && AnswerRating(*ui)) return;
    if (ui && AnswerDaily(*ui)) return;
    if (menu && AnswerGift(*menu)) return;
    if (AnswerTip()) return;

    eng::GameObject* start = engine().Find("StartButton");
    if (!start) return;
    // Any other pop-up over the start control (settings, help...) is closed first.
    if (eng::GameObject* cover = CoveringPopup(*start)) {
        AnswerPopup(*cover);
    } else {
        Tap(*start);
    }
    lastAnswer_ = engine().time().time();
}

bool TowerBot::AnswerMessageBox() {
    const MessageBox* box = MessageBox::sInstance.Get();
    if (!box || !Shown(box->mainObj)) return false;
    if (TapButton(box->closeBtn)) ++answers_.popupsClosed;
    return true;
}

bool TowerBot::AnswerRating(const UIController& ui) {
    const RatingPanel* panel = Shown(ui.ratingPanel) ? ui.ratingPanel.Get()->GetComponent<RatingPanel>() : nullptr;
    if (!panel) {
        ratingDecided_ = false;
        return false;
    }
    if (!ratingDecided_) {
        ratingDecided_ = true;
        wantsRating_ = Chance(options.rateChance);
        grade_ = random_.Range(1, 6);
        starTaps_ = 0;
    }
    const StarChanging* stars = panel->StarChanging.Get();
    const eng::UiButton* ok = panel->OKBtn.Get();
    // A star that does not take after a few touches: "not now" instead.
    if (!wantsRating_ || !stars || starTaps_ > 3) {
        if (TapButton(panel->CloseBtn)) ++answers_.ratingsDeclined;
        return true;
    }
    if (stars->Grade == grade_ && ok && ok->IsInteractable()) {
        if (TapButton(panel->OKBtn)) ++answers_.ratings;
        return true;
    }
    // The star of the grade: the lit image is shown on its slot, which takes the touch.
    const auto index = static_cast<size_t>(grade_ - 1);
    const eng::GameObject* lit = index < stars->Stars.size() ? stars->Stars[index].Get() : nullptr;
    const eng::Transform* slot = lit ? lit->transform().parent() : nullptr;
    if (slot && Tap(slot->gameObject())) {
        ++starTaps_;
        lastAnswer_ = engine().time().time();
    } else {
        starTaps_ = 4;
    }
    return true;
}

bool TowerBot::AnswerDaily(const UIController& ui) {
    const RewardDailyCtrl* daily = ui.rewardDailyCtrl.Get();
    if (!daily || !daily->gameObject().activeInHierarchy()) return false;
    if (daily->bEffect) return true;  // the star flies to the balance
    // A granted reward's effect covers the screen: collect it.
    const auto effectShown = [](const eng::Handle<eng::Animator>& h) {
        const eng::Animator* a = h.Get();
        return a && a->gameObject().activeInHierarchy();
    };
    if (effectShown(daily->moneyEffect) || effectShown(daily->goldEffect)) {
        const auto& button = effectShown(daily->moneyEffect) ? daily->moneyClickBtn : daily->goldClickBtn;
        if (TapButton(button)) ++answers_.popupsClosed;
        return true;
    }
    const double now = engine().time().time();
    // Finished tasks: the rows with a claim button (a claim redraws the rows).
    if (const eng::UiGridLayout* grid = daily->gridTransform.Get()) {
        for (const eng::Transform* child : grid->transform().children()) {
            const DailyRewardItem* row = child->gameObject().GetComponent<DailyRewardItem>();
            if (!row || !child->gameObject().activeInHierarchy() || !Shown(row->getBtn)) continue;
            if (TapButton(row->getBtn)) {
                ++answers_.tasksClaimed;
                lastClaim_ = now;
            }
            return true;
        }
    }
    // Activity rewards: a milestone icon shakes while its reward waits.
    const std::pair<const eng::Handle<eng::Animator>*, const eng::Handle<eng::UiButton>*> milestones[] = {
        {&daily->level2IconObj, &daily->active2Btn}, {&daily->level5IconObj, &daily->active5Btn}};
    for (const auto& [icon, button] : milestones) {
        const eng::Animator* a = icon->Get();
        if (!a || !a->gameObject().activeInHierarchy() || !a->enabled() ||
            a->currentState() != RewardDailyCtrl::SHAKE_STATE)
            continue;
        if (TapButton(*button)) {
            ++answers_.activityClaimed;
            lastClaim_ = now;
        }
        return true;
    }
    // A claim's reward shows a moment later: a player waits to see it before closing.
    if (now - lastClaim_ < kRewardWaitSeconds) return true;
    if (TapButton(daily->closeBtn)) ++answers_.popupsClosed;
    return true;
}

bool TowerBot::AnswerGift(const MainMenu& menu) {
    const eng::GameObject* popup = menu.firstRewardObj.Get();
    if (!popup || !popup->activeInHierarchy()) return false;
    const RewardFirstCtrl* gift = popup->GetComponent<RewardFirstCtrl>();
    if (!gift) return false;
    // Once taken the pop-up closes by itself after its effect (or its time-out).
    if (!gift->bClick && Shown(gift->windowObj) && TapButton(gift->clickOutBtn)) ++answers_.giftsTaken;
    return true;
}

bool TowerBot::AnswerTip() {
    const SuperMoneyTips* tip = SuperMoneyTips::sInstance.Get();
    if (!tip || !Shown(tip->mainObj)) return false;
    if (TapButton(tip->closeBtn)) ++answers_.popupsClosed;
    return true;
}

namespace {

bool IsUnder(const eng::GameObject* o, const eng::GameObject& root) {
    for (const eng::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

void CollectButtons(eng::GameObject& o, std::vector<eng::UiButton*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* b = o.GetComponent<eng::UiButton>(); b && b->IsInteractable()) out.push_back(b);
    for (eng::Transform* child : o.transform().children()) CollectButtons(child->gameObject(), out);
}

}  // namespace

eng::GameObject* TowerBot::CoveringPopup(const eng::GameObject& control) {
    glm::vec2 mn, mx;
    auto& ui = engine().Get<eng::UiSystem>();
    if (!ui.ScreenRect(control, mn, mx)) return nullptr;
    eng::GameObject* hit = ui.Raycast((mn + mx) * 0.5f);
    if (!hit || IsUnder(hit, control)) return nullptr;
    // The pop-up: the hit's ancestor just below the nearest node it shares with the
    // control (for a control on the canvas, the pop-up's root on that canvas).
    eng::Transform* t = &hit->transform();
    while (t->parent() && !IsUnder(&control, t->parent()->gameObject())) t = t->parent();
    return &t->gameObject();
}

void TowerBot::AnswerPopup(eng::GameObject& popup) {
    // As a player would: the pop-up's own close or OK button, else its last button.
    std::vector<eng::UiButton*> buttons;
    CollectButtons(popup, buttons);
    if (buttons.empty()) return;
    eng::UiButton* pick = buttons.back();
    for (eng::UiButton* b : buttons) {
        const std::string& n = b->gameObject().name();
        if (n.find("Close") != std::string::npos || n.find("close") != std::string::npos ||
            n.find("Ok") != std::string::npos || n.find("OK") != std::string::npos)
            pick = b;
    }
    if (Tap(pick->gameObject())) ++answers_.popupsClosed;
}

bool TowerBot::TapButton(const eng::Handle<eng::UiButton>& button) {
    const eng::UiButton* b = button.Get();
    if (!b || !b->IsInteractable()) return false;
    if (eng::GameObject* cover = CoveringPopup(b->gameObject())) {
        AnswerPopup(*cover);
        lastAnswer_ = engine().time().time();
        return false;
    }
    if (!Tap(b->gameObject())) return false;
    lastAnswer_ = engine().time().time();
    return true;
}

bool TowerBot::Tap(const eng::GameObject& control) {
    glm::vec2 mn, mx;
    if (!engine().Get<eng::UiSystem>().ScreenRect(control, mn, mx)) return false;
    engine().Get<eng::InputSystem>().Tap((mn + mx) * 0.5f);
    return true;
}

void TowerBot::Press() {
    engine().Get<eng::InputSystem>().MouseDown(kTouchPoint);
    holding_ = true;
    ++presses_;
}

void TowerBot::Release() {
    engine().Get<eng::InputSystem>().MouseUp(kTouchPoint);
    holding_ = false;
}

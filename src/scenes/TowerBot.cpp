#include "scenes/TowerBot.h"

#include <cmath>
#include <string>
#include <vector>

#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/UIController.h"

namespace {

// Where the bot's finger goes for the ball's touch: lower middle of the screen, clear of
// the HUD at the top.
const glm::vec2 kTouchPoint{540.0f, 640.0f};

float AngleOf(const glm::vec3& local) { return glm::degrees(std::atan2(-local.z, local.x)); }

float AngularDistance(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d < -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return std::fabs(d);
}

bool Shown(const eng::Handle<eng::GameObject>& h) {
    const eng::GameObject* o = h.Get();
    return o && o->activeInHierarchy();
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

bool TowerBot::ObstacleInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                                const LevelController& tower) {
    if (ring.platformParts.empty() || !tower.obstaclePlatformMaterial) return false;
    // The tower turns about +Y, so in the ring's own frame the ball moves backwards: the
    // window of ball angles is [a - toTurn, a - fromTurn].
    const float a = AngleOf(ring.transform().InverseTransformPoint(ballWorld));
    const float centre = a - 0.5f * (fromTurn + toTurn);
    const float halfWindow = 0.5f * std::fabs(toTurn - fromTurn);
    const float halfSpan = 180.0f / static_cast<float>(ring.platformParts.size());
    for (size_t i = 0; i < ring.platformParts.size() && i < ring.platformRenderer.size(); ++i) {
        const eng::MeshRenderer* r = ring.platformRenderer[i];
        const eng::Transform* part = ring.platformParts[i];
        if (!r || !part || r->sharedMaterial != tower.obstaclePlatformMaterial) continue;
        if (AngularDistance(centre, AngleOf(part->localPosition())) <= halfWindow + halfSpan) return true;
    }
    return false;
}

bool TowerBot::ShowsObstacleUnderBall(const Platform& ring, const glm::vec3& ballWorld, float turnDegrees,
                                      const LevelController& tower) {
    return ObstacleInWindow(ring, ballWorld, turnDegrees, turnDegrees, tower);
}

bool TowerBot::SafeToHold(const Platform& ring, const PlayerController& ball, const LevelController& tower,
                          float aheadDegrees) {
    const eng::Transform* node = ball.playerTransform.Get();
    if (!node) return false;
    if (!ObstacleInWindow(ring, node->position(), -kFootprint, aheadDegrees + kFootprint, tower)) return true;
    return Misjudges(ring.platformIndex);
}

bool TowerBot::Misjudges(int32_t ringIndex) {
    auto it = misjudged_.find(ringIndex);
    if (it == misjudged_.end()) it = misjudged_.emplace(ringIndex, random_.value() > options.skill).first;
    return it->second;
}

void TowerBot::OnNewScene() {
    if (holding_) Release();
    misjudged_.clear();
    sceneStart_ = engine().time().time();
    lastAnswer_ = sceneStart_;
    wasEnabled_ = true;
}

void TowerBot::Update() {
    GameController* game = GameController::instance.Get();
    PlayerController* ball = PlayerController::instance.Get();
    if (!game || !ball || engine().scenes().loadPending()) return;
    if (!game_.Is(game) || !game_.IsAlive()) {
        game_ = eng::MakeHandle(game);
        OnNewScene();
    }

    // A ball that stops taking part has either cleared the tower or died.
    if (wasEnabled_ && !ball->isEnabled) {
        const LevelController* lc = ball->levelController.Get();
        if (lc && lc->PlatformsQueueCount() == 0) {
            ++levelsWon_;
            if (options.quitAfterLevels > 0 && levelsWon_ >= options.quitAfterLevels) engine().Quit();
        } else {
            ++deaths_;
        }
        lastAnswer_ = engine().time().time();
    }
    wasEnabled_ = ball->isEnabled;

    if (!ball->isEnabled) {
        if (holding_) Release();
        AnswerScreens(*game, *ball);
        return;
    }
    PlayTower(*game, *ball);
}

void TowerBot::PlayTower(GameController& /*game*/, PlayerController& ball) {
    const double now = engine().time().time();
    if (now - sceneStart_ < options.reactionSeconds) return;

    if (!ball.IsGameStarted()) {
        if (now - lastAnswer_ < options.reactionSeconds) return;
        eng::GameObject* start = engine().Find("StartButton");
        if (!start) return;
        // A pop-up of the menu (a gift, the daily tasks, a tip...) may cover the control.
        if (eng::GameObject* cover = CoveringPopup(*start)) {
            AnswerPopup(*cover);
        } else {
            Tap(*start);
        }
        lastAnswer_ = now;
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
    const auto answer = [&](const eng::Handle<eng::UiButton>& button) {
        const eng::UiButton* b = button.Get();
        if (!b || !b->IsInteractable() || !Tap(b->gameObject())) return false;
        lastAnswer_ = now;
        return true;
    };

    if (const LuckyRollCtrl* roll = ui->luckyRollObj.Get(); roll && roll->gameObject().activeInHierarchy()) {
        // START, then OK once the wheel has stopped; nothing while it spins.
        if (roll->gameState != LuckyRollCtrl::kSpinning) answer(roll->okBtn);
        return;
    }
    if (Shown(ui->winPanel)) {
        const GameWinPanel* win = ui->winPanel.Get()->GetComponent<GameWinPanel>();
        if (!win) {
            lastAnswer_ = now;
            GameController::ShowNextLevel();
            return;
        }
        if (Shown(win->moneyEffect) && answer(win->moneyClick)) return;
        if (Shown(win->goldEffect) && answer(win->goldClick)) return;
        answer(win->nextBtn);
        return;
    }
    if (Shown(ui->gameOverPanel)) {
        const GameOverPanel* over = ui->gameOverPanel.Get()->GetComponent<GameOverPanel>();
        if (!over) {
            lastAnswer_ = now;
            game.ReplayLevelButton();
            return;
        }
        // No revive: decline as soon as that is offered, then restart.
        if (Shown(over->overPart)) {
            answer(over->restartBtn);
        } else if (const eng::UiButton* thanks = over->thanksBtn.Get(); thanks && thanks->gameObject().activeInHierarchy()) {
            answer(over->thanksBtn);
        }
        return;
    }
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
    // The pop-up: the hit's ancestor just below the canvas the control belongs to.
    const eng::Transform* canvas = control.transform().parent();
    eng::Transform* t = &hit->transform();
    while (t->parent() && t->parent() != canvas) t = t->parent();
    return t->parent() == canvas ? &t->gameObject() : hit;
}

void TowerBot::AnswerPopup(eng::GameObject& popup) {
    // As a player would: the pop-up's own close or OK button, else its last button.
    std::vector<eng::UiButton*> buttons;
    CollectButtons(popup, buttons);
    if (buttons.empty()) return;
    eng::UiButton* pick = buttons.back();
    for (eng::UiButton* b : buttons) {
        const std::string& n = b->gameObject().name();
        if (n.find("Close") != std::string::npos || n.find("close") != std::string::npos || n.find("Ok") != std::string::npos ||
            n.find("OK") != std::string::npos)
            pick = b;
    }
    Tap(pick->gameObject());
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

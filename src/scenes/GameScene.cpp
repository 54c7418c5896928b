// The game scene: builds its objects and wires their fields, as a scene file would.
//
// Sections:
//   layout constants                the 3D scene, the HUD (reference units, 1080 x 1920)
//   UI pieces                       Ui, Stretched, AddImage, AddText, AddBurst
//   the ball                        BallObjects, BuildBall
//   panels                          BuildMessageBox, BuildHowToWin
//   the scene                       BuildGameScene, RegisterGameScene

#include "scenes/GameScene.h"

#include <string>

#include "platform/base/PortableMath.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/GameController.h"
#include "gameplay/GradientBackground.h"
#include "gameplay/Initialiser.h"
#include "gameplay/LevelAssets.h"
#include "gameplay/LevelController.h"
#include "gameplay/MouseDownZone.h"
#include "gameplay/ParticleDisabler.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerHitParticle.h"
#include "platform/core/Animator.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/MeshCache.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "scenes/BallBounce.h"
#include "screens/RewardDailyCtrl.h"
#include "scenes/RewardLayouts.h"
#include "scenes/EndScreenLayouts.h"
#include "scenes/UiLayoutKit.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/MainMenu.h"
#include "scenes/MenuLayouts.h"
#include "screens/RatingPanel.h"
#include "widgets/MessageBox.h"
#include "screens/UIController.h"

namespace {

// --- layout of the 3D scene ---
constexpr float kBallZ = -1.1f;  // over the middle of the rings, on the camera's side
constexpr float kBallRadius = 0.25f;
constexpr float kBallModelY = -0.1f;  // resting on the ring's top face (0.1 above its origin)
constexpr float kCameraZ = -7.5f;
constexpr float kCameraPitch = 24.0f;  // degrees: the ball sits a little above the middle
constexpr int kShards = 10;
constexpr float kShardSize = 0.13f;
const glm::vec4 kBallColor{1.0f, 0.32f, 0.45f, 1.0f};
// Over the ball in fire mode: turns it yellow-hot.
const glm::vec4 kFireGlowColor{1.0f, 0.84f, 0.22f, 0.86f};
const glm::vec3 kSplatOffset{0.0f, -0.34f, 0.0f};  // from the ball node to the ring's top face

// --- layout of the HUD (reference units, 1080 x 1920) ---
const glm::vec4 kHudWhite{1, 1, 1, 1};
const glm::vec4 kHudShade{0.0f, 0.0f, 0.0f, 0.28f};
const glm::vec4 kProgressColor{1.0f, 0.86f, 0.25f, 1.0f};

using namespace uikit;

// Carries the nodes from BuildBall to the wiring in BuildGameScene. The pointers are plain ones to
// objects created under the scene's root, so the struct may go out of scope without touching them.
struct BallObjects {
    eng::GameObject* player = nullptr;
    eng::Transform* ball = nullptr;
    eng::GameObject* model = nullptr;
    eng::Animator* animator = nullptr;
    eng::GameObject* shattered = nullptr;
    eng::ParticleEffect* trail = nullptr;
    eng::GameObject* fire = nullptr;
    eng::GameObject* hitObject = nullptr;
    // Handed to the level controller as its playerControl, in place of the ball itself.
    eng::GameObject* effectHeight = nullptr;
    eng::GameObject* splatTemplate = nullptr;
};

BallObjects BuildBall(eng::Engine& e, eng::Transform& root) {
    BallObjects b;
    b.player = e.CreateGameObject("Player", &root);

    eng::GameObject* ball = e.CreateGameObject("Ball", &b.player->transform());
    ball->transform().SetLocalPosition({0.0f, 0.0f, kBallZ});
    b.ball = &ball->transform();

    auto ballMaterial = std::make_shared<eng::Material>("Ball", kBallColor);
    b.model = e.CreateGameObject("BallModel", b.ball);
    b.model->transform().SetLocalPosition({0.0f, kBallModelY, 0.0f});
    b.model->AddComponent<eng::MeshRenderer>(eng::MeshCache::Sphere(kBallRadius), ballMaterial);
    b.animator = b.model->AddComponent<eng::Animator>();
    b.animator->AddState(BallBounce::BOUNCE_STATE, BallBounce::BOUNCE_SECONDS, true);
    b.animator->AddState(BallBounce::DOWN_STATE, 1.0f, true);
    b.animator->AddTransition(BallBounce::BOUNCE_STATE, BallBounce::DOWN_STATE, PlayerController::DOWN_PARAMETER, true);
    b.animator->AddTransition(BallBounce::DOWN_STATE, BallBounce::BOUNCE_STATE, PlayerController::DOWN_PARAMETER,
                              false);
    auto* bounce = b.model->AddComponent<BallBounce>();
    bounce->animator = eng::MakeHandle(b.animator);
    bounce->baseY = kBallModelY;

    eng::GameObject* trail = e.CreateGameObject("Trail", b.ball);
    b.trail = trail->AddComponent<eng::ParticleEffect>();
    b.trail->loop = true;
    b.trail->playOnAwake = true;
    b.trail->rate = 40.0f;
    b.trail->lifetime = 0.35f;
    b.trail->speed = 0.25f;
    b.trail->size = 0.14f;
    b.trail->color = {kBallColor.r, kBallColor.g, kBallColor.b, 0.6f};

    // Fire mode: the ball glows yellow-hot inside an orange halo and flames rise from it, so
    // a player sees at a glance that dark segments are safe. All of it hangs under the one
    // object fire mode shows and hides.
    b.fire = e.CreateGameObject("FireEffect", &b.model->transform());  // bounces with the ball
    auto* halo = b.fire->AddComponent<eng::ParticleEffect>();
    halo->loop = true;
    halo->playOnAwake = true;
    halo->rate = 40.0f;
    halo->lifetime = 0.3f;
    halo->speed = 0.15f;
    halo->size = 1.0f;
    halo->color = {1.0f, 0.45f, 0.05f, 0.55f};
    eng::GameObject* glow = e.CreateGameObject("FireGlow", &b.fire->transform());
    glow->AddComponent<eng::MeshRenderer>(eng::MeshCache::Sphere(kBallRadius * 1.12f),
                                          std::make_shared<eng::Material>("FireGlow", kFireGlowColor));
    eng::GameObject* flames = e.CreateGameObject("FireFlames", &b.fire->transform());
    auto* flame = flames->AddComponent<eng::ParticleEffect>();
    flame->loop = true;
    flame->playOnAwake = true;
    flame->rate = 140.0f;
    flame->lifetime = 0.4f;
    flame->speed = 0.4f;
    flame->drift = {0.0f, 2.0f, 0.0f};
    flame->size = 0.42f;
    flame->color = {1.0f, 0.62f, 0.08f, 0.95f};
    b.fire->SetActive(false);

    // The splat template: a short blot that stays on the ring while its particles live,
    // and goes back to its pool by itself once they are gone.
    eng::GameObject* templates = e.CreateGameObject("PlayerTemplates", &b.player->transform());
    templates->SetActive(false);
    b.splatTemplate = e.CreateGameObject("Splat", &templates->transform());
    auto* splat = b.splatTemplate->AddComponent<eng::ParticleEffect>();
    splat->duration = 0.05f;
    splat->rate = 0.0f;
    splat->burst = 9;
    splat->lifetime = 1.4f;
    splat->speed = 0.22f;
    splat->size = 0.09f;
    splat->color = {kBallColor.r, kBallColor.g, kBallColor.b, 0.85f};
    b.splatTemplate->AddComponent<ParticleDisabler>();

    b.hitObject = e.CreateGameObject("HitParticle", b.ball);

    // The shattered ball: pieces on a small sphere, thrown apart at death.
    b.shattered = e.CreateGameObject("BallShattered", &b.player->transform());
    auto shardMesh = eng::MeshCache::Shard(kShardSize);
    for (int i = 0; i < kShards; ++i) {
        eng::GameObject* shard = e.CreateGameObject("Shard " + std::to_string(i), &b.shattered->transform());
        const float a = glm::radians(36.0f * static_cast<float>(i));
        const float y = (i % 2 == 0 ? 0.08f : -0.08f);
        shard->transform().SetLocalPosition({0.15f * eng::pmath::Cos(a), y, 0.15f * eng::pmath::Sin(a)});
        shard->transform().SetLocalEulerAngles({0.0f, 36.0f * static_cast<float>(i), 0.0f});
        shard->AddComponent<eng::MeshRenderer>(shardMesh, ballMaterial);
        auto* body = shard->AddComponent<eng::RigidBody>();
        body->mass = 0.2f;
        body->drag = 0.3f;
        body->visualOnly = true;  // a shard has no collider: only the picture shows where it flies
        shard->SetActive(false);
    }
    b.shattered->SetActive(false);

    // The smash effects' reference height (x 1000 on the canvas): a little above centre.
    b.effectHeight = e.CreateGameObject("EffectHeight", &b.player->transform());
    b.effectHeight->transform().SetLocalPosition({0.0f, 0.22f, 0.0f});
    return b;
}

// The message box of this scene (the ad facade shows "no videos" in it).
eng::GameObject* BuildMessageBox(eng::Engine& e, eng::Transform& canvas) {
    // The component sits on the holder and the visible part in the child Box. Only Box is hidden
    // at the end, so the holder stays active with the scene and MessageBox can show and hide its
    // content through mainObj.
    eng::GameObject* holder = Stretched(e, "MessageBox", canvas);
    auto* box = holder->AddComponent<MessageBox>();
    eng::GameObject* main = Stretched(e, "Box", holder->transform());
    AddImage(*main, "rect", {0, 0, 0, 0.55f}, true);
    // A dark card with a light edge, as every other card of the game.
    eng::GameObject* edge = Placed(e, "PanelEdge", main->transform(), {0.5f, 0.5f}, {0, 0}, {912, 532});
    // The edge is a plate 12 units larger than the panel in both directions, so a rim of 6 units
    // shows on each side. It has to be created before the panel, since later siblings cover
    // earlier ones.
    AddImage(*edge, "rounded", {0.30f, 0.42f, 0.85f, 1.0f});
    eng::GameObject* panel = Placed(e, "Panel", main->transform(), {0.5f, 0.5f}, {0, 0}, {900, 520});
    AddImage(*panel, "rounded", {0.11f, 0.14f, 0.27f, 1.0f}, true);
    eng::GameObject* text = Placed(e, "Content", panel->transform(), {0.5f, 0.5f}, {0, 70}, {820, 260});
    // A message is one sentence or two: it shrinks to stay on one line rather than break.
    eng::UiText* content = AddText(*text, "", 50, kHudWhite, true);
    content->bestFit = true;
    content->minFontSize = 32;
    eng::GameObject* ok = Placed(e, "OkButton", panel->transform(), {0.5f, 0.0f}, {0, 110}, {360, 120});
    AddImage(*ok, "rounded", {0.25f, 0.65f, 1.0f, 1.0f}, true);
    auto* okButton = ok->AddComponent<eng::UiButton>();
    eng::GameObject* okLabel = Stretched(e, "Label", ok->transform());
    AddText(*okLabel, "OK", 56, kHudWhite, true);
    // No listener is bound here, unlike on the help's button: the box gets the button itself along
    // with the part to hide and the text to fill.
    box->closeBtn = eng::MakeHandle(okButton);
    box->mainObj = eng::MakeHandle(main);
    box->contentText = eng::MakeHandle(text->GetComponent<eng::UiText>());
    main->SetActive(false);
    return holder;
}

// The how-to-win help: what the touch does, and a button that closes it. Hidden.
eng::GameObject* BuildHowToWin(eng::Engine& e, eng::Transform& canvas) {
    eng::GameObject* root = Stretched(e, "HowToWin", canvas);
    AddImage(*root, "rect", {0.02f, 0.03f, 0.08f, 0.74f}, true);
    // A card like the others: light edge, opaque face.
    eng::GameObject* edge = Placed(e, "CardEdge", root->transform(), {0.5f, 0.5f}, {0, 0}, {912, 912});
    AddImage(*edge, "rounded", {0.30f, 0.42f, 0.85f, 1.0f});
    eng::GameObject* card = Placed(e, "Card", root->transform(), {0.5f, 0.5f}, {0, 0}, {900, 900});
    AddImage(*card, "rounded", {0.11f, 0.14f, 0.27f, 1.0f}, true);
    eng::GameObject* title = Placed(e, "Title", card->transform(), {0.5f, 1.0f}, {0, -60}, {800, 120});
    AddText(*title, "How to play", 76, kHudWhite, true);
    eng::GameObject* body = Placed(e, "Text", card->transform(), {0.5f, 0.5f}, {0, 30}, {800, 420});
    AddText(
        *body,
        "Hold the screen to smash down\nthrough the rings.\nLet go to bounce.\n\nDark segments end the run,\nunless the fire bar is full.\nClear every ring to win.",
        46, {0.9f, 0.92f, 1.0f, 1.0f});
    eng::GameObject* ok = Placed(e, "CloseButton", card->transform(), {0.5f, 0.0f}, {0, 70}, {400, 130});
    AddImage(*ok, "rounded", {0.25f, 0.65f, 1.0f, 1.0f}, true);
    auto* button = ok->AddComponent<eng::UiButton>();
    eng::GameObject* label = Stretched(e, "Label", ok->transform());
    AddText(*label, "GOT IT", 58, kHudWhite, true);
    button->AddListener([] {
        // The help belongs to the HUD of the running level.
        if (GameController* g = GameController::instance.Get())
            if (UIController* ui = g->uiController.Get()) ui->CloseHowToWin();
    });
    root->SetActive(false);
    return root;
}

}  // namespace

GameSceneObjects BuildGameScene(eng::Engine& e, const GameSceneOptions& options) {
    GameSceneObjects s;
    LevelDatabase* db = options.database ? options.database : LevelAssets::Database();
    ProjectData* tuning = options.tuning ? options.tuning : LevelAssets::Tuning();

    s.root = e.CreateGameObject("Game");
    s.root->SetActive(false);  // everything below is wired before its creation step runs
    eng::Transform& root = s.root->transform();

    // The conductor first: its level start runs before every other start of the scene
    // (the menu reads the level it set up).
    eng::GameObject* flow = e.CreateGameObject("GameController", &root);
    s.gameController = flow->AddComponent<GameController>();

    eng::GameObject* initialiser = e.CreateGameObject("Initialiser", &root);
    auto* init = initialiser->AddComponent<Initialiser>();
    if (db) init->m_InitObjects.push_back(db);

    // Camera.
    eng::GameObject* cam = e.CreateGameObject("Main Camera", &root);
    cam->SetTag(eng::Camera::kMainCameraTag);
    cam->transform().SetLocalPosition({0.0f, 10.0f, kCameraZ});
    cam->transform().SetLocalEulerAngles({kCameraPitch, 0.0f, 0.0f});
    s.camera = cam->AddComponent<eng::Camera>();
    s.cameraFollow = cam->AddComponent<CameraFollow>();

    // Tower.
    LevelDatabase emptyDb;
    s.tower = TowerFactory::Build(e, &root, db ? *db : emptyDb, tuning);

    // Ball.
    BallObjects ball = BuildBall(e, root);
    s.ball = ball.ball;
    s.ballModel = ball.model;
    s.shatteredModel = ball.shattered;
    s.trail = ball.trail;
    s.fireEffect = ball.fire;
    s.splatTemplate = ball.splatTemplate;

    // Background: a canvas drawn behind the 3D scene.
    eng::GameObject* bgCanvas = e.CreateGameObject("BackgroundCanvas", &root);
    auto* bgc = bgCanvas->AddComponent<eng::Canvas>();
    bgc->sortingOrder = -100;
    bgc->blocksRaycasts = false;
    eng::GameObject* bgImage = Stretched(e, "Background", bgCanvas->transform());
    auto* raw = bgImage->AddComponent<eng::UiRawImage>();
    s.background = bgImage->AddComponent<GradientBackground>();
    s.background->backgroundImage = eng::MakeHandle(raw);

    // HUD.
    s.hudCanvas = e.CreateGameObject("HUD", &root);
    s.hudCanvas->AddComponent<eng::Canvas>();
    eng::Transform& hud = s.hudCanvas->transform();

    eng::GameObject* zone = Stretched(e, "TouchZone", hud);
    AddImage(*zone, "rect", {0, 0, 0, 0}, true);
    s.touchZone = zone->AddComponent<MouseDownZone>();

    eng::GameObject* current = Placed(e, "CurrentLevel", hud, {0.5f, 1.0f}, {-400, -170}, {120, 120});
    AddImage(*current, "circle", kProgressColor);
    eng::GameObject* currentLabel = Stretched(e, "Text", current->transform());
    s.currentLevelText = AddText(*currentLabel, "1", 56, kHudWhite, true);
    eng::GameObject* next = Placed(e, "NextLevel", hud, {0.5f, 1.0f}, {400, -170}, {120, 120});
    AddImage(*next, "circle", kHudShade);
    eng::GameObject* nextLabel = Stretched(e, "Text", next->transform());
    s.nextLevelText = AddText(*nextLabel, "2", 56, kHudWhite, true);

    eng::GameObject* progress = Placed(e, "LevelProgress", hud, {0.5f, 1.0f}, {0, -170}, {620, 36});
    AddImage(*progress, "rounded", kHudShade);
    eng::GameObject* fill = Stretched(e, "Fill", progress->transform());
    s.progressFill = AddImage(*fill, "rounded", kProgressColor);
    s.progressFill->fillMethod = eng::FillMethod::Horizontal;
    s.progressFill->SetFillAmount(0.0f);
    progress->SetActive(false);

    eng::GameObject* money = Placed(e, "LevelMoney", hud, {0.5f, 1.0f}, {0, -250}, {96, 64});
    AddImage(*money, "cash", kHudWhite);
    money->SetActive(false);
    eng::GameObject* gold = Placed(e, "LevelGold", hud, {0.5f, 1.0f}, {0, -250}, {72, 72});
    AddImage(*gold, "coin", kHudWhite);
    gold->SetActive(false);

    eng::GameObject* scoreObj = Placed(e, "Score", hud, {0.5f, 1.0f}, {0, -360}, {700, 140});
    s.scoreText = AddText(*scoreObj, "0", 120, kHudWhite, true);
    scoreObj->SetActive(false);

    s.comboObject = Placed(e, "FireBar", hud, {0.5f, 1.0f}, {0, -470}, {520, 30});
    AddImage(*s.comboObject, "rounded", kHudShade);
    eng::GameObject* comboFill = Stretched(e, "Fill", s.comboObject->transform());
    s.comboFill = AddImage(*comboFill, "rounded", PlayerController::COMBO_CHARGE_COLOR);
    s.comboFill->fillMethod = eng::FillMethod::Horizontal;
    s.comboFill->SetFillAmount(0.0f);
    s.comboWarning = Placed(e, "Warning", s.comboObject->transform(), {1.0f, 0.5f}, {50, 0}, {70, 70});
    AddImage(*s.comboWarning, "fire", {1.0f, 0.4f, 0.1f, 1.0f});
    s.comboWarning->SetActive(false);
    s.comboObject->SetActive(false);

    // The start control.
    eng::GameObject* start = Placed(e, "StartButton", hud, {0.5f, 0.0f}, {0, 400}, {760, 200});
    // A dark plate: the label stands over a pale tower.
    AddImage(*start, "rounded", {0.05f, 0.07f, 0.16f, 0.78f}, true);
    s.startButton = start->AddComponent<eng::UiButton>();
    eng::GameObject* startLabel = Placed(e, "Label", start->transform(), {0.5f, 0.5f}, {0, 0}, {700, 180});
    eng::UiText* startText = AddText(*startLabel, "TAP TO START", 72, kHudWhite, true);
    startText->bestFit = true;
    startText->minFontSize = 40;

    // The smash effects the tower plays on the canvas: over the HUD, under every screen.
    eng::GameObject* smashEffects = Stretched(e, "SmashEffects", hud);

    eng::GameObject* winFx = Placed(e, "WinParticle", hud, {0.5f, 0.5f}, {0, 250}, {10, 10});
    s.winParticle = AddBurst(*winFx, {1.0f, 0.85f, 0.3f, 1.0f}, 90, 520.0f, 24.0f);

    // The screens over the game, in drawing order (later ones draw over earlier ones and
    // take the touches first). The menu's root takes no touches itself: a tap beside its
    // controls reaches the start control.
    MainMenu* menu = BuildMainMenu(e, &hud);
    s.mainMenuObj = menu ? &menu->gameObject() : nullptr;
    s.howWinObj = BuildHowToWin(e, hud);
    GameOverPanel* gameOver = BuildGameOverPanel(e, &hud);
    GameWinPanel* win = BuildGameWinPanel(e, &hud);
    LuckyRollCtrl* luckyRoll = BuildLuckyRollPanel(e, &hud);
    RewardDailyCtrl* daily = BuildRewardDaily(e, &hud);
    RatingPanel* rating = BuildRatingPanel(e, &hud);
    s.gameOverPanel = gameOver ? &gameOver->gameObject() : nullptr;
    s.winPanel = win ? &win->gameObject() : nullptr;
    s.luckyRollObj = luckyRoll ? &luckyRoll->gameObject() : nullptr;
    s.rewardDailyObj = daily ? &daily->gameObject() : nullptr;
    s.ratingPanel = rating ? &rating->gameObject() : nullptr;
    s.messageBoxObj = BuildMessageBox(e, hud);

    // --- wiring ---
    LevelController* lc = s.tower.levelController;
    if (lc) {
        lc->uiCanvasTrans = TransformHandle(&smashEffects->transform());
        lc->playerControl = TransformHandle(&ball.effectHeight->transform());
    }

    s.player = ball.player->AddComponent<PlayerController>();
    PlayerController& p = *s.player;
    p.playerTransform = TransformHandle(ball.ball);
    p.playerAnimator = eng::MakeHandle(ball.animator);
    p.playerDestructedModel = eng::MakeHandle(ball.shattered);
    p.playerTrailParticleSystem = eng::MakeHandle(ball.trail);
    p.projectData = tuning;
    p.levelController = eng::MakeHandle(lc);
    p.comboObject = eng::MakeHandle(s.comboObject);
    p.comboFillbarImage = eng::MakeHandle(s.comboFill);
    p.comboWarningObject = eng::MakeHandle(s.comboWarning);
    p.comboParticleSystem2 = eng::MakeHandle(ball.fire);

    s.hitParticle = ball.hitObject->AddComponent<PlayerHitParticle>();
    s.hitParticle->levelController = eng::MakeHandle(lc);
    s.hitParticle->playerPosition = TransformHandle(ball.ball);
    s.hitParticle->hitParticle = eng::MakeHandle(ball.splatTemplate);
    s.hitParticle->particleOffset = kSplatOffset;
    PlayerHitParticle* hit = s.hitParticle;
    const eng::Handle<PlayerHitParticle> hitHandle = eng::MakeHandle(hit);
    // The contact: when the hop starts (the ball lands at the end of a drop) and at the
    // end of each hop.
    for (const float at : {0.0f, BallBounce::BOUNCE_SECONDS})
        ball.animator->AddEvent(BallBounce::BOUNCE_STATE, at, [hitHandle] {
            if (PlayerHitParticle* h = hitHandle.Get()) h->OnHit();
        });

    s.touchZone->playerController = eng::MakeHandle(s.player);
    s.startButton->AddListener(s.player, &PlayerController::OnClickStartGame);
    const eng::Handle<eng::GameObject> startHandle = eng::MakeHandle(start);
    s.startButton->AddListener([startHandle] {
        if (eng::GameObject* o = startHandle.Get()) o->SetActive(false);
    });

    s.cameraFollow->target = TransformHandle(ball.ball);

    s.hud = s.hudCanvas->AddComponent<UIController>();
    UIController& ui = *s.hud;
    ui.playerController = eng::MakeHandle(s.player);
    ui.currentLevelText = eng::MakeHandle(s.currentLevelText);
    ui.nextLevelText = eng::MakeHandle(s.nextLevelText);
    ui.levelProgressImage = eng::MakeHandle(s.progressFill);
    ui.scoreText = eng::MakeHandle(s.scoreText);
    ui.levelProgressObj = eng::MakeHandle(progress);
    ui.levelMoneyObj = eng::MakeHandle(money);
    ui.levelGoldObj = eng::MakeHandle(gold);
    ui.gameOverPanel = eng::MakeHandle(s.gameOverPanel);
    ui.winPanel = eng::MakeHandle(s.winPanel);
    ui.howWinObj = eng::MakeHandle(s.howWinObj);
    ui.ratingPanel = eng::MakeHandle(s.ratingPanel);
    ui.luckyRollObj = eng::MakeHandle(luckyRoll);
    ui.rewardDailyCtrl = eng::MakeHandle(daily);
    ui.mainMenu = eng::MakeHandle(menu);

    GameController& g = *s.gameController;
    g.startLevel = options.startLevel;
    g.playerController = eng::MakeHandle(s.player);
    g.levelController = eng::MakeHandle(lc);
    g.cameraFollow = eng::MakeHandle(s.cameraFollow);
    g.gradientBackground = eng::MakeHandle(s.background);
    g.uiController = eng::MakeHandle(s.hud);
    g.projectData = tuning;
    g.levelDatabase = db;
    g.defaultPlatformMaterial = s.tower.defaultPlatformMaterial;
    g.obstaclePlatformMaterial = s.tower.obstaclePlatformMaterial;
    g.winParticle = eng::MakeHandle(s.winParticle);

    s.root->SetActive(true);
    return s;
}

void RegisterGameScene(eng::Engine& engine) {
    engine.scenes().Register(GameController::GAME_SCENE_NAME, [](eng::Engine& e) {
        if (!LevelAssets::EnsureLoaded())
            e.log().Error("Game scene: the level data is not loaded; the tower stays empty");
        BuildGameScene(e, {});
    });
}

void RegisterGameScene(eng::Engine& engine, const GameSceneOptions& options) {
    engine.scenes().Register(GameController::GAME_SCENE_NAME,
                             [options](eng::Engine& e) { BuildGameScene(e, options); });
}

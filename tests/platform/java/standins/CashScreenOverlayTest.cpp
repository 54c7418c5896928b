// The cash SDK stand-in's screens as the player sees them in the window.
#include <gtest/gtest.h>

#include <string>

#include <sqlite3.h>

#include "support/JavaSideFixture.h"
#include "platform/core/GameObject.h"
#include "platform/java/standins/CashScreenOverlay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/core/SceneManager.h"

namespace {

using eng::JavaClass;
using Cash = eng::javaside::OrboKestroSDKStandIn;
using Overlay = eng::javaside::CashScreenOverlay;

constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
// One frame at 60 frames a second. The overlay takes up changes made through the SDK on a frame,
// so the tests run one before they look at it.
constexpr float kStep = 1.0f / 60;

// A windowed engine (no window: the UI model is plain state) with the Java side installed
// and the cash SDK ready. Its assets are an empty folder: the SDK's built-in catalogue
// (id 1: 0.50 US dollars; id 5: 100 coins).
struct WindowedRig {
    jstest::TempDir assets;
    std::unique_ptr<eng::Engine> engine;
    jstest::Receiver* receiver = nullptr;  // "KestroSDK": the SDK's answers and notices

    // Leaves the SDK ready for use, so a test can open screens at once. Passing the same data
    // directory to two rigs, one after the other, plays a restart of the service.
    explicit WindowedRig(eng::JavaSideConfig config = Config(), const std::filesystem::path& dataDir = {}) {
        auto o = jstest::Options(dataDir);
        // This decides whether the overlay exists, as a headless engine gets none. It has to be
        // set before the Java side is installed.
        o.headless = false;
        o.assetsDir = assets.path();
        engine = std::make_unique<eng::Engine>(o);
        eng::JavaSide::Install(*engine, config);
        receiver = jstest::MakeReceiver(*engine, "KestroSDK");
        JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                      std::string("s"), false, false, std::string(""), std::string(""));
        engine->RunHeadless(1.0);
    }
    // The balances and the symbol differ from the service's defaults of 0 and "$", so a text on
    // screen can only match if it was read from the account.
    static eng::JavaSideConfig Config() {
        eng::JavaSideConfig c;
        c.cash.startCash = 12.5;
        c.cash.startCoins = 340;
        c.cash.currencySymbol = "R$";
        return c;
    }
    Cash& cash() { return engine->Get<eng::JavaSide>().cash(); }
    // Looks through inactive objects as well, and gives null when no overlay was created. The
    // pointer stays valid across scene loads, which keep the object.
    Overlay* overlay() {
        eng::GameObject* o = engine->FindIncludingInactive(Overlay::kObjectName);
        return o ? o->GetComponent<Overlay>() : nullptr;
    }
    // Presses at the centre of the target through the input system, so whatever lies on top there
    // gets the tap. That is the difference from calling Click on a button, which skips the
    // question of what covers it.
    void Tap(const eng::GameObject& target) {
        glm::vec2 mn, mx;
        ASSERT_TRUE(engine->Get<eng::UiSystem>().ScreenRect(target, mn, mx)) << target.name();
        engine->Get<eng::InputSystem>().Tap((mn + mx) * 0.5f);
        engine->Frame(kStep);
    }
    // Only sends the request. The grant reaches the ledger after engine time has passed, so run
    // the engine before reading the balance.
    void Launch(int id) {
        JavaClass(kKestro).CallStatic("launchEvent", id, std::string("KestroSDK"), std::string("OnLaunchEventFinish"));
    }
};

TEST(CashScreenOverlay, HeadlessRunsCreateNothing) {
    eng::Engine e(jstest::Options());
    eng::JavaSide::Install(e, {});
    // Installing by hand is refused as well, so it is the overlay's own Install that checks for a
    // headless run and not just its caller.
    EXPECT_EQ(Overlay::Install(e), nullptr);
    EXPECT_EQ(e.FindIncludingInactive(Overlay::kObjectName), nullptr);
    EXPECT_EQ(e.FindIncludingInactive(Overlay::kCloseName), nullptr);
}

TEST(CashScreenOverlay, TheSlotScreenShowsTheBalanceAndATapOnCloseShutsIt) {
    WindowedRig rig;
    Overlay* overlay = rig.overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetComponent<eng::Canvas>()->sortingOrder, Overlay::kSortingOrder);
    ASSERT_NE(overlay->panel(), nullptr);
    EXPECT_FALSE(overlay->panel()->activeInHierarchy()) << "nothing open yet";

    // A game button under the panel, at the close control's place, must not get the tap.
    eng::GameObject* gameCanvas = rig.engine->CreateGameObject("GameCanvas");
    gameCanvas->AddComponent<eng::Canvas>();
    eng::GameObject* under = rig.engine->CreateGameObject("Under", &gameCanvas->transform());
    // Stretched over its whole canvas, the button lies under every point of the panel. A tap that
    // slipped through anywhere would raise the count.
    under->AddComponent<eng::RectTransform>()->Stretch();
    under->AddComponent<eng::UiImage>();
    int underClicks = 0;
    under->AddComponent<eng::UiButton>()->AddListener([&] { ++underClicks; });

    ASSERT_TRUE(JavaClass(kKestro).CallStatic<bool>("showSlot", 1));
    rig.engine->Frame(kStep);
    ASSERT_TRUE(overlay->panel()->activeInHierarchy());
    EXPECT_EQ(overlay->shown(), Cash::Screen::Slot);
    EXPECT_EQ(overlay->titleText()->text, "Slot");
    EXPECT_EQ(overlay->balanceText()->text, "R$12.50");
    EXPECT_EQ(overlay->coinsText()->text, "340 coins");
    EXPECT_FALSE(overlay->ledgerText()->gameObject().activeInHierarchy()) << "the ledger is the detail screen's";

    // The panel takes the touches meant for the game while it shows.
    rig.Tap(*overlay->panel());
    EXPECT_EQ(underClicks, 0);
    EXPECT_TRUE(rig.cash().IsScreenOpen(Cash::Screen::Slot));

    eng::GameObject* close = rig.engine->Find(Overlay::kCloseName);
    ASSERT_NE(close, nullptr);
    // The object found by name carries the very button the overlay exposes, so a script that looks
    // it up by name presses the real control.
    ASSERT_EQ(close->GetComponent<eng::UiButton>(), overlay->closeButton());
    rig.Tap(*close);
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::Slot));
    EXPECT_FALSE(overlay->panel()->activeInHierarchy());
    EXPECT_FALSE(overlay->shown().has_value());
    // The closing tap hides the panel, yet it must not fall through to the game's button that this
    // uncovers.
    EXPECT_EQ(underClicks, 0);

    // With the panel gone the game's button is reachable again.
    rig.Tap(*under);
    EXPECT_EQ(underClicks, 1);
}

TEST(CashScreenOverlay, TheLastOpenedShowsAndClosingRevealsTheOneBelow) {
    WindowedRig rig;
    Overlay* overlay = rig.overlay();
    ASSERT_NE(overlay, nullptr);
    for (int id : {1, 5, 1, 5, 5, 1, 1}) rig.Launch(id);  // 4 x 0.50 and 3 x 100 coins
    rig.engine->RunHeadless(1.0);
    ASSERT_EQ(rig.cash().account().ledger.size(), 7u);

    JavaClass sdk(kKestro);
    sdk.CallStatic("openCashOut");
    sdk.CallStatic("openDetail");
    rig.engine->Frame(kStep);
    ASSERT_EQ(overlay->shown(), Cash::Screen::Detail);
    EXPECT_EQ(overlay->titleText()->text, "Details");
    // 12.50 at the start and four grants of 0.50 give 14.50; 340 coins and three grants of 100
    // give 640. The symbol comes from the account and not from the grant.
    EXPECT_EQ(overlay->balanceText()->text, "R$14.50");
    EXPECT_EQ(overlay->coinsText()->text, "640 coins");
    ASSERT_TRUE(overlay->ledgerText()->gameObject().activeInHierarchy());
    // Launched in the order 1, 5, 1, 5, 5, 1, 1, so numbers 7 and 6 are cash, 5 and 4 are coins
    // and 3 is cash. Numbers 2 and 1 no longer fit into the five lines.
    EXPECT_EQ(overlay->ledgerText()->text, "#7  +R$0.50\n#6  +R$0.50\n#5  +100 coins\n#4  +100 coins\n#3  +R$0.50")
        << "the newest five, newest first";

    // Closed from outside (a bot calling the stand-in): the cash-out screen below shows.
    rig.cash().CloseScreen(Cash::Screen::Detail);
    rig.engine->Frame(kStep);
    ASSERT_EQ(overlay->shown(), Cash::Screen::CashOut);
    EXPECT_EQ(overlay->titleText()->text, "Cash out");
    EXPECT_FALSE(overlay->ledgerText()->gameObject().activeInHierarchy());

    // Opened again while the gift card is on top: it comes back to the top.
    sdk.CallStatic("openGiftCard");
    rig.engine->Frame(kStep);
    EXPECT_EQ(overlay->titleText()->text, "Gift card");
    // Opening a screen that is already open moves it to the top and does not add a second entry.
    // The order is now gift card, then cash-out above it, and the clicks below rely on that.
    sdk.CallStatic("openCashOut");
    rig.engine->Frame(kStep);
    EXPECT_EQ(overlay->shown(), Cash::Screen::CashOut);

    // A balance change shows while the screen is open.
    rig.cash().SetCurrency("DE", "EUR ", 0.9, 1, 1);
    rig.engine->Frame(kStep);
    EXPECT_EQ(overlay->balanceText()->text, "EUR 14.50");

    // The button closes one screen a click, the gift card (with its exit notice) last.
    ASSERT_TRUE(overlay->closeButton()->Click());
    EXPECT_EQ(overlay->shown(), Cash::Screen::GiftCard) << "shown at once, not a frame later";
    // One click is enough although the screen was opened twice.
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::CashOut));
    ASSERT_TRUE(overlay->closeButton()->Click());
    EXPECT_FALSE(rig.cash().IsScreenOpen(Cash::Screen::GiftCard));
    EXPECT_FALSE(rig.cash().anyScreenOpen());
    EXPECT_FALSE(overlay->panel()->activeInHierarchy());
    EXPECT_FALSE(overlay->closeButton()->Click()) << "a hidden button does nothing";
    // The exit notice reaches the game's receiver on a frame, not inside Click. It is the only
    // one: closing the detail and cash-out screens sends nothing.
    rig.engine->Frame(kStep);
    EXPECT_EQ(rig.receiver->Args("OnReceiveKestroNotification"),
              std::vector<std::string>{"CSGiftExitNotificationName"});
}

TEST(CashScreenOverlay, SurvivesSceneLoadsAndFollowsAReinstalledJavaSide) {
    WindowedRig rig;
    Overlay* overlay = rig.overlay();
    ASSERT_NE(overlay, nullptr);
    rig.engine->scenes().Register("Other", [](eng::Engine& e) { e.CreateGameObject("SceneThing"); });
    rig.engine->scenes().LoadScene("Other");
    // Opened while the scene load is still pending, so the screen has to come through the load
    // together with the overlay.
    JavaClass(kKestro).CallStatic("openCashOut");
    rig.engine->Frame(kStep);
    rig.engine->Frame(kStep);
    ASSERT_EQ(rig.engine->scenes().activeScene(), "Other");
    // The same pointer, not merely an overlay of the same name: one built anew by the load would
    // have lost its state and left this test's pointer dangling.
    ASSERT_EQ(rig.overlay(), overlay) << "kept across the load";
    ASSERT_NE(rig.engine->Find(Overlay::kCloseName), nullptr);
    ASSERT_TRUE(overlay->panel()->activeInHierarchy());

    auto config = WindowedRig::Config();
    config.cash.startCash = 3;
    // Replaces the cash service under a living overlay. The overlay must look the service up
    // afresh instead of holding on to the one it first showed.
    eng::JavaSide::Install(*rig.engine, config);
    EXPECT_EQ(rig.overlay(), overlay) << "installed again: the kept overlay serves, no second one";
    EXPECT_EQ(Overlay::Install(*rig.engine), overlay);
    rig.engine->Frame(kStep);
    EXPECT_FALSE(overlay->panel()->activeInHierarchy()) << "the fresh stand-in has nothing open";

    // The new service starts out not ready, and screens do not open before readiness, so init has
    // to be called again.
    JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                  std::string("s"), false, false, std::string(""), std::string(""));
    rig.engine->RunHeadless(1.0);
    JavaClass(kKestro).CallStatic("openCashOut");
    rig.engine->Frame(kStep);
    ASSERT_TRUE(overlay->panel()->activeInHierarchy());
    // The replacement's starting cash of 3, and not 12.50, proves that the overlay reads the new
    // service.
    EXPECT_EQ(overlay->balanceText()->text, "R$3.00");
}

// The cash-out screen: threshold, progress and a withdraw button that works from the
// threshold on. Balances as (cash, threshold in US dollars, dollar rate).
TEST(CashScreenOverlay, CashOutShowsTheProgressToItsThresholdAndWithdrawsFromIt) {
    struct Case {
        double cash, threshold, rate;
        const char* thresholdText;
        const char* progressText;
        float fill;
        bool live;
    };
    // The threshold is multiplied by the dollar rate before it is compared with the balance, which
    // is already local: 10 dollars at rate 5 are R$50.00, and 12.50 / 50 fills 0.25 of the bar. A
    // balance equal to the threshold counts as reached, and the fill stops at 1 when the balance
    // is above it.
    const Case cases[] = {
        {12.5, 10, 1, "Cash out from R$10.00", "You can withdraw your balance", 1.0f, true},
        {10.0, 10, 1, "Cash out from R$10.00", "You can withdraw your balance", 1.0f, true},
        {12.5, 20, 1, "Cash out from R$20.00", "R$12.50 of R$20.00", 0.625f, false},
        {12.5, 10, 5, "Cash out from R$50.00", "R$12.50 of R$50.00", 0.25f, false},
        {0.0, 10, 1, "Cash out from R$10.00", "R$0.00 of R$10.00", 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progressText);
        auto config = WindowedRig::Config();
        config.cash.startCash = c.cash;
        config.cash.cashOutThreshold = c.threshold;
        config.cash.dollarRate = c.rate;
        WindowedRig rig(config);
        Overlay* overlay = rig.overlay();
        ASSERT_NE(overlay, nullptr);
        JavaClass(kKestro).CallStatic("openCashOut");
        rig.engine->Frame(kStep);
        ASSERT_EQ(overlay->shown(), Cash::Screen::CashOut);
        ASSERT_TRUE(overlay->cashOutPart()->activeInHierarchy());
        EXPECT_FALSE(overlay->noteText()->gameObject().activeInHierarchy());
        EXPECT_EQ(overlay->thresholdText()->text, c.thresholdText);
        EXPECT_EQ(overlay->progressText()->text, c.progressText);
        EXPECT_FLOAT_EQ(overlay->progressFill()->fillAmount(), c.fill);
        EXPECT_EQ(overlay->withdrawButton()->IsInteractable(), c.live);

        // Tapped in the disabled cases as well, where nothing may change. In the others the whole
        // balance is withdrawn, not just the threshold.
        rig.Tap(overlay->withdrawButton()->gameObject());
        EXPECT_EQ(rig.cash().account().cash, c.live ? 0.0 : c.cash);
        EXPECT_EQ(rig.cash().lastWithdrawal().has_value(), c.live);
        EXPECT_EQ(overlay->statusText()->text, c.live ? "R$" + Cash::Money(c.cash) + " withdrawn: on its way" : "");
        EXPECT_EQ(overlay->balanceText()->text, c.live ? "R$0.00" : "R$" + Cash::Money(c.cash));
        EXPECT_TRUE(rig.cash().IsScreenOpen(Cash::Screen::CashOut)) << "the screen stays until closed";
    }
}

// A withdrawal is in the books (a row of its own, the account's cash after it) before the
// balance drops, and the next start of the service serves the balance after it; the
// game's answers are untouched (nothing is sent to the game for it).
TEST(CashScreenOverlay, AWithdrawalIsRecordedInTheBooks) {
    // Declared outside the block, so the directory outlives the first engine. The block's end
    // closes the service before the database is opened here and by the second rig.
    jstest::TempDir data;
    {
        WindowedRig rig(WindowedRig::Config(), data.path());
        JavaClass(kKestro).CallStatic("openCashOut");
        rig.engine->Frame(kStep);
        // Counted before the click, because the rig's start may already have brought messages;
        // only new ones matter here.
        const size_t answers = rig.receiver->got.size();
        ASSERT_TRUE(rig.overlay()->withdrawButton()->Click());
        EXPECT_EQ(rig.cash().account().cash, 0.0);
        EXPECT_EQ(rig.receiver->got.size(), answers);
        EXPECT_FALSE(rig.cash().Withdraw()) << "nothing left to withdraw";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data.path() / "kestro-cash.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // A SELECT without a FROM returns one row even when the tables are empty, so a missing
    // withdrawal would show up as a count of 0 and not as a failed step.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT COUNT(*) FROM withdrawal), (SELECT cash FROM withdrawal),"
                                 " (SELECT cash_after FROM withdrawal), (SELECT cash FROM account)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(st, 1), 12.5);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(st, 2), 0.0);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(st, 3), 0.0);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // The configuration again asks for 12.50 to start with. That value is for new books only; if
    // it were applied on each start, a withdrawal would be undone by a restart.
    WindowedRig again(WindowedRig::Config(), data.path());
    EXPECT_EQ(again.cash().account().cash, 0.0) << "the books' balance serves, not the starting one";
}

// The slot screen says what it is instead of showing a wheel that cannot turn.
TEST(CashScreenOverlay, TheSlotScreenSaysItHasNoSlotToPlay) {
    WindowedRig rig;
    ASSERT_TRUE(JavaClass(kKestro).CallStatic<bool>("showSlot", 1));
    rig.engine->Frame(kStep);
    Overlay* overlay = rig.overlay();
    ASSERT_EQ(overlay->shown(), Cash::Screen::Slot);
    ASSERT_TRUE(overlay->noteText()->gameObject().activeInHierarchy());
    // Compared with the overlay's own constant, so the wording can change without touching this
    // test.
    EXPECT_EQ(overlay->noteText()->text, Overlay::kSlotNote);
    EXPECT_FALSE(overlay->cashOutPart()->activeInHierarchy());
}

}  // namespace

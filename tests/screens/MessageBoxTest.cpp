// The message box of the current scene.
#include <gtest/gtest.h>

#include "support/AdsTestSupport.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

namespace {

// The scene content of a box: the component on "MessageBox", its visible box "Main"
// (hidden) holding the text and the close button.
void BuildBoxScene(eng::Engine& e) {
    eng::GameObject* go = e.CreateGameObject("MessageBox");
    eng::GameObject* main = e.CreateGameObject("Main", &go->transform());
    eng::GameObject* text = e.CreateGameObject("Content", &main->transform());
    eng::GameObject* close = e.CreateGameObject("Close", &main->transform());
    auto* box = go->AddComponent<MessageBox>();
    box->mainObj = eng::MakeHandle(main);
    box->contentText = eng::MakeHandle(text->AddComponent<eng::UiText>());
    box->closeBtn = eng::MakeHandle(close->AddComponent<eng::UiButton>());
    // Only the inner box is hidden. The object holding the component stays active, so the box
    // still starts and becomes the current instance.
    main->SetActive(false);
}

class MessageBoxTest : public adstest::AdsTest {
protected:
    // Registering only ties a name to the builder. Each test loads the scene itself, so a test can
    // also begin with no box at all.
    MessageBoxTest() { engine.scenes().Register("Game", BuildBoxScene); }
};

TEST_F(MessageBoxTest, ShowsTheTextInTheBoxOfTheCurrentSceneAndClosesWithItsButton) {
    engine.scenes().LoadSceneNow("Game");
    Frames(1);
    MessageBox* box = MessageBox::sInstance.Get();
    ASSERT_NE(box, nullptr);
    MessageBox::ShowMessage("Sorry.no videos.Please try later.");
    EXPECT_TRUE(box->mainObj.Get()->activeSelf());
    EXPECT_EQ(box->contentText.Get()->text, "Sorry.no videos.Please try later.");
    ASSERT_TRUE(box->closeBtn.Get()->Click());
    EXPECT_FALSE(box->mainObj.Get()->activeSelf());
    MessageBox::ShowMessage("again");
    EXPECT_TRUE(box->mainObj.Get()->activeSelf());
    EXPECT_EQ(box->contentText.Get()->text, "again");
}

TEST_F(MessageBoxTest, AfterASceneReloadTheNewBoxTakesOverOnceItStarts) {
    engine.scenes().LoadSceneNow("Game");
    Frames(1);
    MessageBox* old = MessageBox::sInstance.Get();
    ASSERT_NE(old, nullptr);
    // Taken before the reload because the old box must not be touched afterwards, while its life
    // record can still tell whether the box is alive.
    const auto oldLife = old->Life();
    // By the end of the single frame that follows, the old box must be gone and the new one must
    // have started and taken its place.
    engine.scenes().LoadScene("Game");
    Frames(1);
    MessageBox* fresh = MessageBox::sInstance.Get();
    ASSERT_NE(fresh, nullptr);
    // Another box, though it may sit in the old one's memory.
    EXPECT_NE(fresh->Life(), oldLife);
    EXPECT_FALSE(oldLife->alive);
    MessageBox::ShowMessage("x");
    EXPECT_EQ(fresh->contentText.Get()->text, "x");
}

TEST_F(MessageBoxTest, WithNoBoxInTheSceneTheMessageIsReportedAndDropped) {
    // Errors are counted from here, so anything logged while the engine started does not matter.
    const size_t errors = engine.log().errorCount();
    MessageBox::ShowMessage("lost");
    EXPECT_EQ(engine.log().errorCount(), errors + 1);
    EXPECT_TRUE(engine.log().Contains("lost"));
    // A box whose scene was unloaded counts as none.
    engine.scenes().LoadSceneNow("Game");
    Frames(1);
    engine.scenes().Register("Empty", [](eng::Engine&) {});
    // Above there was never a box; here one was live and is unloaded, so the instance must read as
    // empty instead of leading to a destroyed box.
    engine.scenes().LoadSceneNow("Empty");
    Frames(1);
    MessageBox::ShowMessage("gone");
    // One error for each dropped message, and none from the two scene loads between them.
    EXPECT_EQ(engine.log().errorCount(), errors + 2);
}

}  // namespace

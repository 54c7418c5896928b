// The developer screen: 24 reward buttons, each asking for its reward id.
#include <gtest/gtest.h>

#include "screens/TestKestro.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "services/FakeJavaSide.h"

using namespace fakejava;

namespace {

// Builds the reward screen from a single template button in a headless engine, with a fake Java
// side that records calls and plays back answers. A test picks one of the copies, clicks it,
// checks the recorded launch request, then sends an answer and runs a frame before it counts the
// balance refreshes. Engine, fake and screen are built anew for each test.
class TestKestroScreen : public ::testing::Test {
protected:
    void SetUp() override {
        java.AddKestro();
        eng::GameObject* root = e.CreateGameObject("TestKestro");
        screen = root->AddComponent<TestKestro>();
        eng::GameObject* templ = e.CreateGameObject("cloneBtn", &root->transform());
        auto* button = templ->AddComponent<eng::UiButton>();
        // Scale 2 and depth 5 differ from the 1 and 0 expected of the copies, so a copy that
        // merely kept the template's transform would fail.
        templ->transform().SetLocalScale(glm::vec3(2.0f));
        templ->transform().SetLocalPosition({10, 20, 5});
        eng::GameObject* label = e.CreateGameObject("label", &templ->transform());
        label->AddComponent<eng::UiText>()->text = "template";
        screen->cloneBtn = eng::MakeHandle(button);
        // The template handle has to be set before this frame, because the tests expect the copies
        // to exist once SetUp returns.
        e.Frame(1.0f / 60);
    }
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    // Keeps child order and leaves out the hidden template, so index i stands for reward id i + 1:
    // copies[4] asks for 5.
    std::vector<eng::GameObject*> Copies() {
        std::vector<eng::GameObject*> out;
        for (eng::Transform* t : screen->transform().children())
            if (t->gameObject().activeSelf()) out.push_back(&t->gameObject());
        return out;
    }

    // The fake is built from the engine, so the engine is declared first and destroyed last.
    eng::Engine e{Headless()};
    FakeJavaSide java{e};
    TestKestro* screen = nullptr;
};

TEST_F(TestKestroScreen, BuildsTwentyFourLabelledCopies) {
    EXPECT_FALSE(screen->cloneBtn.Get()->gameObject().activeSelf());
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 24u);
    for (size_t i = 0; i < copies.size(); ++i) {
        auto* text = copies[i]->GetComponentInChildren<eng::UiText>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Reward " + std::to_string(i + 1));
        EXPECT_EQ(copies[i]->transform().localScale(), glm::vec3(1.0f));
        EXPECT_EQ(copies[i]->transform().localPosition().z, 0.0f);
    }
}

TEST_F(TestKestroScreen, TapAsksForThatRewardAndRefreshesOnSuccess) {
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 24u);
    ASSERT_TRUE(copies[4]->GetComponent<eng::UiButton>()->Click());
    ASSERT_EQ(java.Count("launchEvent"), 1u);
    EXPECT_EQ(Render(java.CallsOf("launchEvent")[0].args), "5,\"KestroSDK\",\"OnLaunchEventFinish\"");

    struct Case {
        const char* answer;
        size_t refreshes;  // balance refreshes after the answer
    };
    // The count is never reset, so refreshes is a running total over answers to one tap: 0, then
    // 1, then 2, and the two-field "9,4" leaves it at 2.
    const Case cases[] = {{"0", 0}, {"9,4,0.5", 1}, {"9,5,300", 2}, {"9,4", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        java.Send("KestroSDK", "OnLaunchEventFinish", c.answer);
        e.Frame(1.0f / 60);
        EXPECT_EQ(java.Count("UpdateUserInfo"), c.refreshes);
    }
    copies[23]->GetComponent<eng::UiButton>()->Click();
    EXPECT_EQ(Render(java.CallsOf("launchEvent").back().args), "24,\"KestroSDK\",\"OnLaunchEventFinish\"");
}

// The grant still completes (balance refresh) when the screen is gone before the answer.
TEST_F(TestKestroScreen, AnswerAfterTheScreenWasDestroyed) {
    Copies()[0]->GetComponent<eng::UiButton>()->Click();
    // The screen pointer is raw and must not be used from here on.
    e.Destroy(&screen->gameObject());
    e.Frame(1.0f / 60);
    java.Send("KestroSDK", "OnLaunchEventFinish", "1,4,0.1");
    e.Frame(1.0f / 60);
    EXPECT_EQ(java.Count("UpdateUserInfo"), 1u);
}

}  // namespace

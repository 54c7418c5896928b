// The Java side's screens hold the game's focus: lost while one is up, back when the last
// closes, delivered at the start of the next frame.
#include <gtest/gtest.h>

#include "platform/java/JavaActivities.h"
#include "support/FocusRecorder.h"
#include "support/JavaSideFixture.h"

namespace {

using Change = testsupport::FocusRecorder::Change;

struct JavaActivitiesTest : ::testing::Test {
    eng::Engine engine{jstest::Options()};
    eng::JavaActivities& activities = engine.Get<eng::JavaActivities>();
    testsupport::FocusRecorder* focus = testsupport::MakeFocusRecorder(engine);
    void Frame() { engine.Frame(1.0f / 60); }
};

TEST_F(JavaActivitiesTest, FocusGoesWhileAScreenIsUpAndComesBackAtTheNextFrameAfterTheLastCloses) {
    Frame();              // frame 0
    activities.Opened();  // an ad, between frames
    EXPECT_TRUE(engine.focused()) << "not inside the call that opened the screen";
    Frame();  // frame 1: the change arrives at its start
    EXPECT_FALSE(engine.focused());
    activities.Opened();  // a cash screen over the ad
    Frame();
    activities.Closed();  // the cash screen goes, the ad stays
    Frame();
    Frame();
    EXPECT_FALSE(engine.focused());
    activities.Closed();
    EXPECT_FALSE(engine.focused());
    Frame();
    EXPECT_TRUE(engine.focused());
    EXPECT_EQ(focus->changes, (std::vector<Change>{{false, 1}, {true, 5}}));
    EXPECT_EQ(activities.open(), 0);
}

TEST_F(JavaActivitiesTest, AScreenOpenedAndClosedWithinOneFrameChangesNothing) {
    Frame();
    activities.Opened();
    activities.Closed();
    Frame();
    activities.Closed();  // an extra close is ignored
    Frame();
    activities.Opened();
    Frame();
    EXPECT_EQ(focus->changes, (std::vector<Change>{{false, 3}}));
}

}  // namespace

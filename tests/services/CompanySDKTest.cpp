// The new-user decision and the protocol-19 loop, on simulated time.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "services/CompanySDK.h"
#include "services/CompanySDKInterfaces.h"
#include "services/FakeJavaSide.h"

using namespace fakejava;

namespace {

// Drops the milliseconds, so 1767225600999 gives 1767225600. The result is 32 bits wide like the
// stored upload time it is compared with.
int32_t NowSeconds(eng::Engine& e) { return static_cast<int32_t>(e.clock().UnixMillis() / 1000); }

// Returns one rendered argument text per upload, in call order, so that comparing the vector
// checks both the number of uploads and their content.
std::vector<std::string> Uploads19(const FakeJavaSide& java) {
    std::vector<std::string> out;
    for (const auto& c : java.CallsOf("upload19Statistics")) out.push_back(Render(c.args));
    return out;
}

TEST(CompanySDK, InstanceIsOneKeptObject) {
    eng::Engine e(Headless());
    e.scenes().Register("game", [](eng::Engine& en) { en.CreateGameObject("level"); });
    CompanySDK* sdk = CompanySDK::Instance();
    EXPECT_EQ(CompanySDK::Instance(), sdk);
    EXPECT_EQ(sdk->gameObject().name(), "CompanySDK");
    // The object must survive a scene change: the same pointer comes back, and looking it up by
    // name still finds its game object.
    e.scenes().LoadSceneNow("game");
    e.Frame(1.0f / 60);
    EXPECT_EQ(CompanySDK::Instance(), sdk);
    EXPECT_EQ(e.Find("CompanySDK"), &sdk->gameObject());
    EXPECT_EQ(sdk->Channel, "200");
}

TEST(CompanySDK, NewUserDecision) {
    struct Case {
        const char* what;
        std::optional<int> stored;  // "CompanySDK.IsNewUser" before start
        bool oldUserWithoutSdk;
        const char* sent;  // upload19Statistics arguments
    };
    const Case cases[] = {
        {"first start", std::nullopt, false, "true,\"200\""},
        {"first start of an install carried over", std::nullopt, true, "false,\"200\""},
        {"later start", 0, false, "false,\"200\""},
        {"later start, carried over", 0, true, "false,\"200\""},
        {"key still 1 (first start never finished)", 1, false, "true,\"200\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Engine e(Headless());
        FakeJavaSide java(e);
        java.AddStatistics();
        if (c.stored) e.store().SetInt(CompanySDK::KeyIsNewUser, *c.stored);
        CompanySDK::Instance()->Init(c.oldUserWithoutSdk);
        EXPECT_EQ(Uploads19(java), std::vector<std::string>{c.sent});
        EXPECT_EQ(e.store().GetInt(CompanySDK::KeyIsNewUser, 1), 0);
        EXPECT_EQ(e.store().GetInt(CompanySDK::KeyLastUpload19Time, 0), NowSeconds(e));
        EXPECT_EQ(java.failedCalls(), 0u);
    }
}

// Two launches of one install over a store file: new once, returning after.
TEST(CompanySDK, SecondLaunchIsReturningUser) {
    // The process id keeps test processes that run at the same time out of each other's store.
    const auto dir = std::filesystem::temp_directory_path() / ("zindle-companysdk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::vector<std::string> sent;
    // The engine goes out of scope at the end of each pass, so the second launch knows the first
    // only through the files in dir.
    for (int launch = 0; launch < 2; ++launch) {
        eng::EngineOptions o = Headless();
        o.dataDir = dir;
        eng::Engine e(o);
        ASSERT_EQ(e.startupError(), "");
        FakeJavaSide java(e);
        java.AddStatistics();
        CompanySDK* sdk = CompanySDK::Instance();
        sdk->Init(false);
        EXPECT_EQ(sdk->IsNewUser, launch == 0);
        for (auto& s : Uploads19(java)) sent.push_back(s);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"true,\"200\"", "false,\"200\""}));
    std::filesystem::remove_all(dir);
}

// Each step stops 0.1 s past a check: the runs end at 15.9, 16.1, 76.1, 136.1 and 316.1 s. The
// stored time is rewritten between checks to place the next one just at or just over the limit of
// 28800 s.
TEST(CompanySDK, LoopWaitsSixteenSecondsThenChecksEveryMinute) {
    eng::Engine e(Headless());
    FakeJavaSide java(e);
    java.AddStatistics();
    const int32_t start = NowSeconds(e);
    CompanySDK::Instance()->Init(false);
    ASSERT_EQ(java.Count("upload19Statistics"), 1u);

    // Long overdue, but the first check only comes after 16 s.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, 0);
    e.RunHeadless(15.9);
    EXPECT_EQ(java.Count("upload19Statistics"), 1u);
    e.RunHeadless(0.2);
    EXPECT_EQ(java.Count("upload19Statistics"), 2u);
    EXPECT_EQ(e.store().GetInt(CompanySDK::KeyLastUpload19Time, 0), start + 16);

    // Exactly 8 hours at the check of t = 76 s: no upload.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, start + 76 - 28800);
    // The check at 76 s sees an age of exactly 28800 s, and the limit has to be exceeded, not just
    // reached.
    e.RunHeadless(60);
    EXPECT_EQ(java.Count("upload19Statistics"), 2u);
    // One second more at the check of t = 136 s: upload, and the time renewed.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, start + 136 - 28801);
    e.RunHeadless(60);
    EXPECT_EQ(java.Count("upload19Statistics"), 3u);
    EXPECT_EQ(e.store().GetInt(CompanySDK::KeyLastUpload19Time, 0), start + 136);
    // The renewed time holds off the next checks.
    e.RunHeadless(180);
    // The checks in these 180 s see ages of about 60, 120 and 180 s, far below the limit.
    EXPECT_EQ(java.Count("upload19Statistics"), 3u);
    // Every upload of this first process lifetime reports a new user.
    for (const auto& s : Uploads19(java)) EXPECT_EQ(s, "true,\"200\"");
}

TEST(CompanySDK, EightHoursOfPlayUploadAgain) {
    eng::Engine e(Headless());
    FakeJavaSide java(e);
    java.AddStatistics();
    CompanySDK::Instance()->Init(false);
    // Ends at 28770 s. Checks come at about 16 s plus whole minutes, so the last one, near 28756
    // s, is still under eight hours. The next, near 28816 s, falls into the 120 s run below and
    // uploads.
    e.RunHeadless(8 * 3600 - 30);
    EXPECT_EQ(java.Count("upload19Statistics"), 1u);
    e.RunHeadless(120);
    EXPECT_EQ(java.Count("upload19Statistics"), 2u);
}

TEST(CompanySDK, RestartSoonAfterAnUploadStillUploadsAtStart) {
    eng::Engine e(Headless());
    FakeJavaSide java(e);
    java.AddStatistics();
    e.store().SetInt(CompanySDK::KeyIsNewUser, 0);
    // Two hours old, so the loop would not yet upload. Init must do so regardless and renew the
    // stored time.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, NowSeconds(e) - 7200);
    CompanySDK::Instance()->Init(false);
    EXPECT_EQ(Uploads19(java), std::vector<std::string>{"false,\"200\""});
    EXPECT_EQ(e.store().GetInt(CompanySDK::KeyLastUpload19Time, 0), NowSeconds(e));
}

// A stored time ahead of the clock (the clock was set back) neither uploads nor overflows.
TEST(CompanySDK, StoredTimeInTheFutureWaits) {
    eng::Engine e(Headless());
    FakeJavaSide java(e);
    java.AddStatistics();
    CompanySDK::Instance()->Init(false);
    // Now minus INT32_MAX is negative for a present-day clock, so the checks during the 200 s find
    // nothing due.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, INT32_MAX);
    e.RunHeadless(200);
    EXPECT_EQ(java.Count("upload19Statistics"), 1u);
    // Now minus INT32_MIN does not fit in 32 bits. Wrapped around it would be negative and look
    // not yet due, so the upload expected here needs a wider subtraction.
    e.store().SetInt(CompanySDK::KeyLastUpload19Time, INT32_MIN);
    e.RunHeadless(60);
    EXPECT_EQ(java.Count("upload19Statistics"), 2u);
}

TEST(CompanySDK, TimestampIsUnixMilliseconds) {
    eng::EngineOptions o = Headless();
    o.clockStart = eng::DateTime{2026, 1, 1, 0, 0, 0, 0};
    eng::Engine e(o);
    // 1767225600 s is midnight UTC at the start of 2026, here with three more digits for the
    // milliseconds.
    EXPECT_EQ(CompanySDK::getTimestamp(), 1767225600000LL);
    e.RunHeadless(1.5);
    // The tolerance allows for a run that ends on a frame boundary instead of at exactly 1.5 s; at
    // 60 frames a second, one frame is about 16.7 ms.
    EXPECT_NEAR(static_cast<double>(CompanySDK::getTimestamp() - 1767225600000LL), 1500.0, 20.0);
}

}  // namespace

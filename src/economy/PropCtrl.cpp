#include "economy/PropCtrl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/Log.h"
#include "platform/base/Saturating.h"

namespace {

// The last representable tick count: 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL;

eng::KeyValueStore& Store() { return eng::Engine::Current().store(); }
eng::DateTime ClockNow() { return eng::Engine::Current().trustedClock().Now(); }

std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign and surrounding white space, the whole text
// and nothing else, within the range of T.
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The platform's short date and short time, for the debug line of the day check.
std::string ShortDate(const eng::DateTime& t) {
    return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}
std::string ShortTime(const eng::DateTime& t) {
    const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", h12, t.minute, t.hour < 12 ? "AM" : "PM");
    return text;
}

bool Contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// --- encodings ---

std::string PropCtrl::EncodeList(const std::vector<int32_t>& list) {
    std::string text;
    for (const int32_t v : list) {
        text += std::to_string(v);
        text += ';';
    }
    return text;
}

std::vector<int32_t> PropCtrl::DecodeList(std::string_view text) {
    std::vector<int32_t> list;
    while (!text.empty()) {
        const size_t cut = text.find(';');
        const std::string_view piece = text.substr(0, cut);
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        if (piece.empty()) continue;
        // A piece that is not a number is damage, not data: skip it and keep the rest.
        if (const auto v = ParseDecimal<int32_t>(piece)) list.push_back(*v);
    }
    return list;
}

std::string PropCtrl::EncodeTicks(const eng::DateTime& time) { return std::to_string(time.Ticks()); }

std::optional<int64_t> PropCtrl::DecodeTicks(std::string_view text) {
    const auto v = ParseDecimal<int64_t>(text);
    if (!v || *v < 0 || *v > kMaxTicks) return std::nullopt;
    return v;
}

int64_t PropCtrl::ReadTicks(std::string_view key) {
    // Damaged text reads as the default "0": a time long past, exactly a first launch's.
    return DecodeTicks(Store().GetString(key, "0")).value_or(0);
}

void PropCtrl::SetIntKey(std::string_view key, int32_t value) { Store().SetInt(key, value); }

int32_t PropCtrl::ReadCount(std::string_view key) {
    const int32_t v = Store().GetInt(key, 0);
    if (v >= 0) return v;
    eng::Engine::Current().log().Warning("The stored count \"" + std::string(key) + "\" was " + std::to_string(v) +
                                         ", below 0: it starts again from 0");
    Store().SetInt(key, 0);
    return 0;
}

std::string PropCtrl::CounterKey(std::string_view prefix, int32_t id) {
    return std::string(prefix) + std::to_string(id);
}

// --- loading and the day check ---

void PropCtrl::InitData() { InitLogin(); }

void PropCtrl::InitLogin() {
    InitRewardData();
    CheckRefreshDay();
}

void PropCtrl::InitRewardData() {
    s_TodayRewardPoolCount.clear();
    s_LifeRewardPoolCount.clear();
    for (int32_t id = 1; id <= REWARD_ID_COUNT; ++id) {
        s_TodayRewardPoolCount.push_back(ReadCount(CounterKey(KeyTodayRewardPoolCount, id)));
        s_LifeRewardPoolCount.push_back(ReadCount(CounterKey(KeyLifeRewardPoolCount, id)));
    }
}

void PropCtrl::CheckRefreshDay() {
    auto& store = Store();
    // All of one check lands or none of it: a kill halfway through a new reward day must
    // not leave the new day's start stored with the old day's counters.
    const eng::KeyValueStore::Transaction group(store);
    s_LoginTime = ReadTicks(KeyLastLoginTime);
    s_LoginDays = ReadCount(KeyLoginDays);
    s_LastRewardTime = eng::DateTime::FromTicks(ReadTicks(KeyLastRewardTime));
    s_ActiveRewardPool = GetList(KeyActiveRewardPool);
    s_SecondDay = false;

    const eng::DateTime last = eng::DateTime::FromTicks(s_LoginTime);
    const eng::DateTime now = ClockNow();

    Log::print("time now = ", ShortDate(now) + " " + ShortTime(now));
    Log::print("reward time now = ", ShortDate(s_LastRewardTime) + " " + ShortTime(s_LastRewardTime));

    if (IsAnotherDay(last, now)) {
        s_LoginDays = eng::SaturatingIncrement(s_LoginDays);
        s_RatingShowCount = 0;
        SetIntKey(KeyLoginDays, s_LoginDays);
        SetIntKey(KeyRatingShowCount, 0);
        SetIntKey(KeyTodayWinCount, 0);
        // Only the calendar day right after the first counts; 1 January after 31 December
        // does not (the days of the year differ by more than 1).
        if (s_LoginDays == 2 && now.DayOfYear() - last.DayOfYear() == 1) s_SecondDay = true;
    } else {
        s_RatingShowCount = ReadCount(KeyRatingShowCount);
    }

    if (IsNewDay()) {
        s_DailyRewardList.clear();
        s_DailyActiveRewardList.clear();
        SaveList(KeyDailyRewardList, s_DailyRewardList);
        SaveList(KeyDailyActiveRewardList, s_DailyActiveRewardList);
        s_TodayFinishLevel = 0;
        s_ReviveCount = 0;
        s_TodayMaxLevel = 0;
        s_TodayMaxScore = 0;
        SetIntKey(KeyTodayFinishLevel, 0);
        SetIntKey(KeyReviveCount, 0);
        SetIntKey(KeyTodayMaxLevel, 0);
        SetIntKey(KeyTodayMaxScore, 0);
        ActiveRewardPool();
        ClearTodayRewardPool();
    } else {
        s_DailyRewardList = GetList(KeyDailyRewardList);
        s_DailyActiveRewardList = GetList(KeyDailyActiveRewardList);
        s_TodayFinishLevel = ReadCount(KeyTodayFinishLevel);
        s_ReviveCount = ReadCount(KeyReviveCount);
        s_TodayMaxLevel = ReadCount(KeyTodayMaxLevel);
        s_TodayMaxScore = ReadCount(KeyTodayMaxScore);
    }

    store.SetString(KeyLastLoginTime, EncodeTicks(now));
    store.Flush();
}

bool PropCtrl::IsNewDay() {
    const eng::DateTime now = ClockNow();
    const int64_t elapsedTicks = now.Ticks() - s_LastRewardTime.Ticks();
    if (elapsedTicks >= int64_t{REWARD_DAY_SECONDS} * eng::DateTime::kTicksPerSecond) {
        Log::print("Kestro new Day");
        s_LastRewardTime = now;
        Store().SetString(KeyLastRewardTime, EncodeTicks(now));
        return true;
    }
    Log::print("not Kestro new Day");
    return false;
}

bool PropCtrl::IsAnotherDay(const eng::DateTime& lastTime, const eng::DateTime& curTime) {
    if (curTime.year > lastTime.year) return true;
    if (curTime.year < lastTime.year) return false;
    return curTime.DayOfYear() > lastTime.DayOfYear();
}

int32_t PropCtrl::GetRewardLeftTime() {
    const int64_t endTicks = s_LastRewardTime.Ticks() + int64_t{REWARD_DAY_SECONDS} * eng::DateTime::kTicksPerSecond;
    // Whole seconds, truncated toward zero; a clock set far back cannot overflow the int.
    const int64_t seconds = (endTicks - ClockNow().Ticks()) / eng::DateTime::kTicksPerSecond;
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
}

// --- lists and pools ---

void PropCtrl::SaveList(std::string_view key, const std::vector<int32_t>& list) {
    Store().SetString(key, EncodeList(list));
}

std::vector<int32_t> PropCtrl::GetList(std::string_view key) { return DecodeList(Store().GetString(key, "")); }

void PropCtrl::ActiveRewardPool() {
    for (int32_t pool = 1; pool <= static_cast<int32_t>(POOL_ACTIVE_DAYS.size()); ++pool) {
        if (POOL_ACTIVE_DAYS[pool - 1] == s_LoginDays && !Contains(s_ActiveRewardPool, pool)) {
            Log::print("active pool", pool);
            s_ActiveRewardPool.push_back(pool);
        }
    }
    SaveList(KeyActiveRewardPool, s_ActiveRewardPool);
}

void PropCtrl::ClearTodayRewardPool() {
    s_TodayRewardPoolCount.assign(REWARD_ID_COUNT, 0);
    for (int32_t id = 1; id <= REWARD_ID_COUNT; ++id) SetIntKey(CounterKey(KeyTodayRewardPoolCount, id), 0);
}

void PropCtrl::GetRewardID(int32_t rewardID) {
    // Only ids 1..23 have counters (the first-launch gift, 24, is never recorded); anything
    // else, or a call before the counters were loaded, records nothing and writes no key.
    const size_t n = static_cast<size_t>(rewardID) - 1;
    if (rewardID < 1 || rewardID > REWARD_ID_COUNT || n >= s_TodayRewardPoolCount.size() ||
        n >= s_LifeRewardPoolCount.size())
        return;
    s_TodayRewardPoolCount[n] = eng::SaturatingIncrement(s_TodayRewardPoolCount[n]);
    s_LifeRewardPoolCount[n] = eng::SaturatingIncrement(s_LifeRewardPoolCount[n]);
    SetIntKey(CounterKey(KeyTodayRewardPoolCount, rewardID), s_TodayRewardPoolCount[n]);
    SetIntKey(CounterKey(KeyLifeRewardPoolCount, rewardID), s_LifeRewardPoolCount[n]);
}

void PropCtrl::RewardRequested(int32_t rewardID) {
    if (rewardID < 1 || rewardID > REWARD_ID_COUNT) return;  // not counted, nothing to settle
    s_RewardsInFlight.push_back({rewardID, s_LastRewardTime.Ticks()});
}

void PropCtrl::RewardSettled(int32_t rewardID, LaunchOutcome outcome) {
    const auto open = std::find_if(s_RewardsInFlight.begin(), s_RewardsInFlight.end(),
                                   [&](const RewardRequest& r) { return r.rewardID == rewardID; });
    if (open == s_RewardsInFlight.end()) {
        // Paid, yet its count was given back: a refusal of another request was matched to
        // this one. The payment is real, so it is counted again.
        const auto back = std::find(s_GivenBack.begin(), s_GivenBack.end(), rewardID);
        if (outcome == LaunchOutcome::Paid && back != s_GivenBack.end()) {
            s_GivenBack.erase(back);
            Log::print("Kestro reward paid after its count was given back", rewardID);
            GetRewardID(rewardID);
        }
        return;
    }
    const RewardRequest request = *open;
    s_RewardsInFlight.erase(open);
    if (outcome == LaunchOutcome::Refused) {
        Log::print("Kestro reward refused, count given back", rewardID);
        GiveBackRewardID(rewardID, request.rewardDayTicks == s_LastRewardTime.Ticks());
        s_GivenBack.push_back(rewardID);
    }
    // With nothing open, no answer can be matched to the wrong request any more.
    if (s_RewardsInFlight.empty()) s_GivenBack.clear();
}

void PropCtrl::EarlierRewardSettled(int32_t rewardID, bool paid, int64_t rewardDayTicks) {
    if (paid || rewardDayTicks == 0) return;  // paid, or never counted (the first gift)
    Log::print("Kestro reward of the last run not paid, count given back", rewardID);
    GiveBackRewardID(rewardID, rewardDayTicks == s_LastRewardTime.Ticks());
}

void PropCtrl::GiveBackRewardID(int32_t rewardID, bool today) {
    const size_t n = static_cast<size_t>(rewardID) - 1;
    if (n >= s_TodayRewardPoolCount.size() || n >= s_LifeRewardPoolCount.size()) return;
    // A new reward day cleared today's counters since the request; only the lifetime one
    // still holds it.
    if (today && s_TodayRewardPoolCount[n] > 0) {
        --s_TodayRewardPoolCount[n];
        SetIntKey(CounterKey(KeyTodayRewardPoolCount, rewardID), s_TodayRewardPoolCount[n]);
    }
    if (s_LifeRewardPoolCount[n] > 0) {
        --s_LifeRewardPoolCount[n];
        SetIntKey(CounterKey(KeyLifeRewardPoolCount, rewardID), s_LifeRewardPoolCount[n]);
    }
}

// --- counters of the reward day ---

void PropCtrl::OnShowRatingPanel() {
    s_RatingShowCount = eng::SaturatingIncrement(s_RatingShowCount);
    SetIntKey(KeyRatingShowCount, s_RatingShowCount);
    Store().Flush();
}

void PropCtrl::OnFinishDailyTask(int32_t taskID) {
    if (Contains(s_DailyRewardList, taskID)) return;
    s_DailyRewardList.push_back(taskID);
    SaveList(KeyDailyRewardList, s_DailyRewardList);
}

void PropCtrl::OnFinishDailyActive(int32_t activeID) {
    if (Contains(s_DailyActiveRewardList, activeID)) return;
    s_DailyActiveRewardList.push_back(activeID);
    SaveList(KeyDailyActiveRewardList, s_DailyActiveRewardList);
}

void PropCtrl::AddReviveCount() {
    s_ReviveCount = eng::SaturatingIncrement(s_ReviveCount);
    SetIntKey(KeyReviveCount, s_ReviveCount);
}

void PropCtrl::UpdateMaxScore(int32_t score) {
    s_TodayMaxScore = std::max(s_TodayMaxScore, score);
    SetIntKey(KeyTodayMaxScore, s_TodayMaxScore);
}

void PropCtrl::AddLevelCount() {
    s_TodayFinishLevel = eng::SaturatingIncrement(s_TodayFinishLevel);
    SetIntKey(KeyTodayFinishLevel, s_TodayFinishLevel);
}

void PropCtrl::ResetForTests() {
    s_RatingShowCount = 0;
    s_LoginDays = 0;
    s_DailyRewardList.clear();
    s_DailyActiveRewardList.clear();
    s_LoginTime = 0;
    s_SecondDay = false;
    s_TodayFinishLevel = 0;
    s_ReviveCount = 0;
    s_TodayMaxLevel = 0;
    s_TodayMaxScore = 0;
    s_ActiveRewardPool.clear();
    s_LastRewardTime = eng::DateTime{};
    s_TodayRewardPoolCount.clear();
    s_LifeRewardPoolCount.clear();
    s_RewardsInFlight.clear();
    s_GivenBack.clear();
}

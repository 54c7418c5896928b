#pragma once
// GameMain: the first object of the app. Created with the start scene, it survives every
// scene load and exists once. Its creation loads the player's progress and the reward
// tables, starts the maker's services and the ad facade in a fixed order, sends the
// start-up statistics, and then re-runs the day check every 60 seconds.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class GameMain : public eng::Component {
public:
    static constexpr const char* KeyGameRecommand = "game_recommand";
    static constexpr double kDayCheckSeconds = 60.0;

    static inline eng::Handle<GameMain> s_Instance;
    // The local time of the last focus change as decimal ticks; null before the first.
    static inline std::optional<std::string> dLastExitTime;
    // Why start-up stopped (a broken install: a missing or malformed table); empty if it ran.
    static inline std::string s_StartupError;

    void Awake() override;
    void OnApplicationFocus(bool focused) override;

    void InitSDK();
    eng::Routine CheckNextDay();
    void AddADCtrl();
    void OnEnterGameByRecommenDialog();
    void OnShowKestro();
    void OnShowKestro2();

    static int32_t GetGameSecond();
    static void ResetGameSecond();
    static void ResetForTests();

    // How many times the start-up sequence ran to its end in this process.
    static inline int s_StartupRuns = 0;
};

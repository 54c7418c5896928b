#pragma once
// Static wrapper over the maker's Java-side recommend dialog
// ("com.orbo.company.recommenddialog.RecommenDialog"); one static call per operation.
#include <string>

class OrboRecommenDialogInterfaces {
public:
    static inline std::string className = "com.orbo.company.recommenddialog.RecommenDialog";

    static void OnGameResume();
    static void HeartBeat();
    static void EnableLog(bool enableLog);
    static void Set103ProtocolFunID(const std::string& funID);
    static void SetRecommenDialogShowIntervalTime1(int minute);
    static void SetRecommenDialogShowIntervalTime2(int minute);
    // True once after the app was entered through the dialog; the Java side clears it.
    static bool GetEnterGameByRecommenDialogFlagAndConsumeIt();
};

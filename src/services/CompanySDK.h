#pragma once
// CompanySDK: the process-long statistics object. It decides once per install whether the
// user is new and uploads the protocol-19 record (new-or-returning user, channel) at Init
// and again whenever more than 8 hours have passed since the last upload.
//
// Public API:
//   CompanySDK* CompanySDK::Instance();        // creates the kept object "CompanySDK" on first use
//   void Init(bool IsOldUserWithoutCompanySDK); // once at start-up: decision, upload, 8-hour loop
//   bool IsNewUser; bool IsOldUserWithoutCompanySDK; std::string Channel ("200")
//   static int64_t getTimestamp();              // Unix time in milliseconds
//
// Statistics uploads go through the static wrappers in services/CompanySDKInterfaces.h, with
// the event names of services/StatisticEvents.h:
//   CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::GAME_WIN, level, "", loginDays);
//   CompanySDKInterfaces::Statistics::Upload105Statistics(489, op, adUnit, kind, "", "50", result);
//   CompanySDKInterfaces::BuySDK::AFStaitistic("", "", StatisticEvents::NEXT_DAY);
//   CompanySDKInterfaces::BuySDK::GetUserType() / GetChannel()
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class CompanySDK : public eng::Component {
public:
    static constexpr const char* KeyIsNewUser = "CompanySDK.IsNewUser";
    static constexpr const char* KeyLastUpload19Time = "CompanySDK.LastUpload19Time";
    static constexpr const char* KeyAppVersion = "CompanySDK.AppVersion";  // declared for the record; unused

    // More than this many seconds since the last protocol-19 upload sends a new one.
    static constexpr int kUpload19IntervalSeconds = 28800;

    static CompanySDK* Instance();

    bool IsNewUser = true;
    bool IsOldUserWithoutCompanySDK = false;
    std::string Channel = "200";

    void Init(bool IsOldUserWithoutCompanySDK);
    void InitIsNewUser();
    void Upload19Statistics();
    eng::Routine Upload19ProtocolLoop();
    // Started nowhere on this platform.
    eng::Routine InitOniOS();

    static int64_t getTimestamp();

private:
    static inline eng::Handle<CompanySDK> instance_;
};

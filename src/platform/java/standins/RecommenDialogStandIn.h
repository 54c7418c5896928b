#pragma once
// Stand-in of "com.orbo.company.recommenddialog.RecommenDialog". Whether this run was
// entered through the dialog is set for the run (JavaSideConfig or SetEnteredThroughDialog)
// and answered true once: reading the flag consumes it.
#include <string>

#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class RecommenDialogStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.company.recommenddialog.RecommenDialog";
    RecommenDialogStandIn(Engine& engine, bool enteredThroughDialog)
        : StandIn(engine), entered_(enteredThroughDialog) {}
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    void SetEnteredThroughDialog(bool entered) { entered_ = entered; }
    bool enteredFlag() const { return entered_; }
    int heartbeats() const { return heartbeats_; }
    int resumes() const { return resumes_; }
    const std::string& protocol103FunId() const { return funId_; }
    int intervalMinutes1() const { return interval1_; }
    int intervalMinutes2() const { return interval2_; }

private:
    bool entered_;
    bool logEnabled_ = false;
    int heartbeats_ = 0;
    int resumes_ = 0;
    std::string funId_;
    int interval1_ = 0;
    int interval2_ = 0;
};

}  // namespace eng::javaside

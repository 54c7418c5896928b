#pragma once
// The process-long object "OrboRecommenDialog" that keeps the Java-side recommend dialog
// informed: a resume notice at start and on every regained focus, a heartbeat every 10 s,
// and, once per process at its start, the entered-through-the-dialog flag handed to
// OnEnterGameByRecommenDialog.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class OrboRecommenDialog : public eng::Component {
public:
    static constexpr double kHeartBeatSeconds = 10.0;

    static OrboRecommenDialog* Instance();

    std::function<void()> OnEnterGameByRecommenDialog;

    void Init(std::function<void()> onEnterGameByRecommenDialog, bool enableLog, const std::string& protocolIDFor103);

    void Start() override;
    void OnApplicationFocus(bool focused) override;
    eng::Routine HeartBeatLoop();

private:
    static inline eng::Handle<OrboRecommenDialog> instance_;
};

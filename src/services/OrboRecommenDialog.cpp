/*
 * Relays the life cycle of the app to the Java dialog class. Start sends the resume notice, hands
 * over the entry flag and launches the heartbeat loop, while regained focus repeats the notice.
 * Init has to come before Start, because Start is the only place here that runs the callback and
 * it does so at most once.
 */
#include "services/OrboRecommenDialog.h"
#include "platform/core/PersistentInstance.h"

#include "platform/core/Engine.h"
#include "services/OrboRecommenDialogInterfaces.h"

OrboRecommenDialog* OrboRecommenDialog::Instance() { return eng::PersistentInstance(instance_, "OrboRecommenDialog"); }

void OrboRecommenDialog::Init(std::function<void()> onEnterGameByRecommenDialog, bool enableLog,
                              const std::string& protocolIDFor103) {
    OnEnterGameByRecommenDialog = std::move(onEnterGameByRecommenDialog);
    OrboRecommenDialogInterfaces::EnableLog(enableLog);
    OrboRecommenDialogInterfaces::Set103ProtocolFunID(protocolIDFor103);
}

void OrboRecommenDialog::Start() {
    OrboRecommenDialogInterfaces::OnGameResume();
    // The Java side clears its flag when asked, so it is asked exactly once per process.
    if (OrboRecommenDialogInterfaces::GetEnterGameByRecommenDialogFlagAndConsumeIt() && OnEnterGameByRecommenDialog)
        OnEnterGameByRecommenDialog();
    StartCoroutine(HeartBeatLoop());
}

void OrboRecommenDialog::OnApplicationFocus(bool focused) {
    if (focused) OrboRecommenDialogInterfaces::OnGameResume();
}

eng::Routine OrboRecommenDialog::HeartBeatLoop() {
    // The beat comes before the wait, so the first one goes out without a 10 s delay.
    for (;;) {
        OrboRecommenDialogInterfaces::HeartBeat();
        co_await eng::WaitForSeconds{kHeartBeatSeconds};
    }
}

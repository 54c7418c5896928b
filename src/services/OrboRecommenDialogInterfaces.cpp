/*
 * Each function opens the Java class named by className and makes one static call of its own name,
 * so the two sides must keep the same method names and argument types. As the class is opened per
 * call, a changed className counts from the next call on.
 */
#include "services/OrboRecommenDialogInterfaces.h"

#include "platform/java/JavaBridge.h"

void OrboRecommenDialogInterfaces::OnGameResume() { eng::JavaClass(className).CallStatic<void>("OnGameResume"); }

void OrboRecommenDialogInterfaces::HeartBeat() { eng::JavaClass(className).CallStatic<void>("HeartBeat"); }

void OrboRecommenDialogInterfaces::EnableLog(bool enableLog) {
    eng::JavaClass(className).CallStatic<void>("EnableLog", enableLog);
}

void OrboRecommenDialogInterfaces::Set103ProtocolFunID(const std::string& funID) {
    eng::JavaClass(className).CallStatic<void>("Set103ProtocolFunID", funID);
}

// No range check or unit conversion happens here, so zero and negative values go over as given.
void OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime1(int minute) {
    eng::JavaClass(className).CallStatic<void>("SetRecommenDialogShowIntervalTime1", minute);
}

void OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime2(int minute) {
    eng::JavaClass(className).CallStatic<void>("SetRecommenDialogShowIntervalTime2", minute);
}

bool OrboRecommenDialogInterfaces::GetEnterGameByRecommenDialogFlagAndConsumeIt() {
    return eng::JavaClass(className).CallStatic<bool>("GetEnterGameByRecommenDialogFlagAndConsumeIt");
}

package com.orbo.company.recommenddialog;

/**
 * The recommend dialog: resume notices, heartbeats and its intervals.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class RecommenDialog {
    private RecommenDialog() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void OnGameResume() {
        invoke("OnGameResume", "()V", NO_ARGS);
    }

    public static void HeartBeat() {
        invoke("HeartBeat", "()V", NO_ARGS);
    }

    public static void EnableLog(boolean a0) {
        invoke("EnableLog", "(Z)V", new Object[] {a0});
    }

    public static void Set103ProtocolFunID(String a0) {
        invoke("Set103ProtocolFunID", "(Ljava/lang/String;)V", new Object[] {a0});
    }

    public static void SetRecommenDialogShowIntervalTime1(int a0) {
        invoke("SetRecommenDialogShowIntervalTime1", "(I)V", new Object[] {a0});
    }

    public static void SetRecommenDialogShowIntervalTime2(int a0) {
        invoke("SetRecommenDialogShowIntervalTime2", "(I)V", new Object[] {a0});
    }

    public static boolean GetEnterGameByRecommenDialogFlagAndConsumeIt() {
        return (Boolean) invoke("GetEnterGameByRecommenDialogFlagAndConsumeIt", "()Z", NO_ARGS);
    }
}

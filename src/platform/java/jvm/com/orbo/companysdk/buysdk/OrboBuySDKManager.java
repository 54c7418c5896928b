package com.orbo.companysdk.buysdk;

/**
 * Install attribution: channel, user type and attribution events.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class OrboBuySDKManager {
    private OrboBuySDKManager() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void init(int a0, String a1, String a2, String a3, boolean a4) {
        invoke("init", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V", new Object[] {a0, a1, a2, a3, a4});
    }

    public static String getChannel() {
        return (String) invoke("getChannel", "()Ljava/lang/String;", NO_ARGS);
    }

    public static int getUserType() {
        return (Integer) invoke("getUserType", "()I", NO_ARGS);
    }

    public static void SetDebugMode() {
        invoke("SetDebugMode", "()V", NO_ARGS);
    }

    public static void afStaitistic(String a0, String a1, String a2) {
        invoke("afStaitistic", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2});
    }

    public static void setAFDebugLog(boolean a0) {
        invoke("setAFDebugLog", "(Z)V", new Object[] {a0});
    }
}

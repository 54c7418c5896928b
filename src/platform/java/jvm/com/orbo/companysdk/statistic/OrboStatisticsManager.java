package com.orbo.companysdk.statistic;

/**
 * Statistics uploads by protocol number.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class OrboStatisticsManager {
    private OrboStatisticsManager() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void init() {
        invoke("init", "()V", NO_ARGS);
    }

    public static void upload19Statistics(boolean a0, String a1) {
        invoke("upload19Statistics", "(ZLjava/lang/String;)V", new Object[] {a0, a1});
    }

    public static void upload101Statistics(int a0, String a1, String a2, String a3, String a4, boolean a5) {
        invoke("upload101Statistics", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V", new Object[] {a0, a1, a2, a3, a4, a5});
    }

    public static void upload103Statistics(int a0, String a1, String a2, String a3, String a4) {
        invoke("upload103Statistics", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4});
    }

    public static void upload105Statistics(int a0, String a1, String a2, String a3, String a4, String a5, String a6) {
        invoke("upload105Statistics", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4, a5, a6});
    }

    public static void upload59Statistics(String a0, String a1, String a2, int a3, String a4, String a5, String a6, String a7, String a8, String a9) {
        invoke("upload59Statistics", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
    }

    public static void enableLog(boolean a0) {
        invoke("enableLog", "(Z)V", new Object[] {a0});
    }
}

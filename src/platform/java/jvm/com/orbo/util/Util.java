package com.orbo.util;

/**
 * Device utilities: screen size, vibration, support e-mail.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class Util {
    private Util() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void sendEmailWithCustomCommonInfo(String a0, String a1, String a2, String a3, String a4) {
        invoke("sendEmailWithCustomCommonInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4});
    }

    public static void sendEmailWithCommonInfo(String a0, String a1, String a2) {
        invoke("sendEmailWithCommonInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2});
    }

    public static void vibrator(int a0) {
        invoke("vibrator", "(I)V", new Object[] {a0});
    }

    public static int getScreenWidth() {
        return (Integer) invoke("getScreenWidth", "()I", NO_ARGS);
    }

    public static int getScreenHeight() {
        return (Integer) invoke("getScreenHeight", "()I", NO_ARGS);
    }
}

package com.orbo.companysdk.abtest;

/**
 * Remote configuration and A/B tests.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class OrboABTestManager {
    private OrboABTestManager() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void init(int a0, int a1) {
        invoke("init", "(II)V", new Object[] {a0, a1});
    }

    public static void fectch(String a0, String a1, int[] a2) {
        invoke("fectch", "(Ljava/lang/String;Ljava/lang/String;[I)V", new Object[] {a0, a1, a2});
    }

    public static void fectch(String a0, String a1, int[] a2, int a3, String a4) {
        invoke("fectch", "(Ljava/lang/String;Ljava/lang/String;[IILjava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4});
    }

    public static boolean canReadCfgValue() {
        return (Boolean) invoke("canReadCfgValue", "()Z", NO_ARGS);
    }

    public static boolean containsKey(String a0) {
        return (Boolean) invoke("containsKey", "(Ljava/lang/String;)Z", new Object[] {a0});
    }

    public static String getStringCfgValue(String a0) {
        return (String) invoke("getStringCfgValue", "(Ljava/lang/String;)Ljava/lang/String;", new Object[] {a0});
    }

    public static int getIntCfgValue(String a0) {
        return (Integer) invoke("getIntCfgValue", "(Ljava/lang/String;)I", new Object[] {a0});
    }

    public static void enableLog(boolean a0) {
        invoke("enableLog", "(Z)V", new Object[] {a0});
    }
}

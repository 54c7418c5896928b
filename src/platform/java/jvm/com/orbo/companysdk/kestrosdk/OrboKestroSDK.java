package com.orbo.companysdk.kestrosdk;

/**
 * The cash-reward SDK: account, screens and asynchronous answers (sent from the answer thread).
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class OrboKestroSDK {
    private OrboKestroSDK() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void init(String a0, String a1, int a2, int a3, String a4, String a5, boolean a6, boolean a7, String a8, String a9) {
        invoke("init", "(Ljava/lang/String;Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;ZZLjava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
    }

    public static boolean isSDKReady() {
        return (Boolean) invoke("isSDKReady", "()Z", NO_ARGS);
    }

    public static void openDetail() {
        invoke("openDetail", "()V", NO_ARGS);
    }

    public static void openGiftCard() {
        invoke("openGiftCard", "()V", NO_ARGS);
    }

    public static void openCashOut() {
        invoke("openCashOut", "()V", NO_ARGS);
    }

    public static boolean showSlot(int a0) {
        return (Boolean) invoke("showSlot", "(I)Z", new Object[] {a0});
    }

    public static void UpdateUserInfo(String a0, String a1) {
        invoke("UpdateUserInfo", "(Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1});
    }

    public static void updateCurrencyInfo(String a0, String a1) {
        invoke("updateCurrencyInfo", "(Ljava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1});
    }

    public static void launchEvent(int a0, String a1, String a2) {
        invoke("launchEvent", "(ILjava/lang/String;Ljava/lang/String;)V", new Object[] {a0, a1, a2});
    }

    public static String GetCash() {
        return (String) invoke("GetCash", "()Ljava/lang/String;", NO_ARGS);
    }

    public static int GetCoin() {
        return (Integer) invoke("GetCoin", "()I", NO_ARGS);
    }

    public static String GetCurrencyFlag() {
        return (String) invoke("GetCurrencyFlag", "()Ljava/lang/String;", NO_ARGS);
    }

    public static String getCountry() {
        return (String) invoke("getCountry", "()Ljava/lang/String;", NO_ARGS);
    }

    public static String getDollarCurrencyRate() {
        return (String) invoke("getDollarCurrencyRate", "()Ljava/lang/String;", NO_ARGS);
    }

    public static String getScale() {
        return (String) invoke("getScale", "()Ljava/lang/String;", NO_ARGS);
    }

    public static String getLocalCurrency() {
        return (String) invoke("getLocalCurrency", "()Ljava/lang/String;", NO_ARGS);
    }
}

package com.orbo.company.orboprocessdaemon;

/**
 * The process service: keeps the game's process alive and reports its function.
 * Each method forwards to the game's stand-in of this class through the native
 * {@code invoke}, bound by the game with RegisterNatives.
 */
public final class MainService {
    private MainService() {}

    private static final Object[] NO_ARGS = new Object[0];
    private static native Object invoke(String method, String signature, Object[] args);

    public static void SetFunction(String a0, boolean a1) {
        invoke("SetFunction", "(Ljava/lang/String;Z)V", new Object[] {a0, a1});
    }
}

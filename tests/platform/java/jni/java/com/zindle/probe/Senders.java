package com.zindle.probe;

import com.zindle.javaside.GameMessages;

/** Java threads that send answers to the game at once, for the JNI tests. */
public final class Senders {
    private Senders() {}

    private static Thread[] threads = new Thread[0];

    /** Starts `count` threads; thread t sends "t:i" for i = 0..each-1 to object.method. */
    public static void start(String object, String method, int count, int each) {
        threads = new Thread[count];
        for (int t = 0; t < count; ++t) {
            final int id = t;
            threads[t] = new Thread(() -> {
                for (int i = 0; i < each; ++i) GameMessages.SendMessage(object, method, id + ":" + i);
            }, "sender-" + t);
        }
        for (Thread th : threads) th.start();
    }

    /** Returns once every started thread has sent all its answers. */
    public static void join() throws InterruptedException {
        for (Thread th : threads) th.join();
    }
}

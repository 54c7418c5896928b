package com.zindle.javaside;

import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The Java side's worker thread that sends the services' answers, as the SDKs answer from
 * their own threads on the phone. One thread, so answers leave in the order handed over.
 */
public final class AnswerThread {
    private AnswerThread() {}

    private static final ExecutorService WORKER = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "zindle-answers");
        t.setDaemon(true);
        return t;
    });

    /** Sends the answer from the worker thread. */
    public static void post(String object, String method, String arg) {
        WORKER.execute(() -> GameMessages.SendMessage(object, method, arg));
    }

    /** Returns once every answer posted before has been sent. */
    public static void await() throws InterruptedException, ExecutionException {
        WORKER.submit(() -> {}).get();
    }
}

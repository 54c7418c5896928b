package com.zindle.javaside;

/**
 * Answers to the game: a text delivered to a named scene object's named method. Safe to
 * call from any thread; the game queues it and delivers it on its main thread at the next
 * frame.
 */
public final class GameMessages {
    private GameMessages() {}

    public static native void SendMessage(String object, String method, String arg);
}

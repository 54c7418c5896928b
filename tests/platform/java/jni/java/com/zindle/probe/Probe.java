package com.zindle.probe;

/** Methods of every argument shape the bridge carries, and ones that fail, for the JNI tests. */
public final class Probe {
    private Probe() {}

    public static int add(int a, int b) { return a + b; }
    public static boolean not(boolean b) { return !b; }
    public static String echo(String s) { return s; }
    public static int length(String s) { return s == null ? -1 : s.length(); }
    public static int sum(int[] a) {
        int s = 0;
        for (int v : a) s += v;
        return s;
    }
    public static int[] reversed(int[] a) {
        int[] r = new int[a.length];
        for (int i = 0; i < a.length; ++i) r[i] = a[a.length - 1 - i];
        return r;
    }
    public static String mixed(int i, boolean z, String s, int[] a) {
        return i + "," + z + "," + s + "," + a.length;
    }
    public static void nothing() {}
    public static String nothingAtAll() { return null; }
    public static int[] noArray() { return null; }

    public static int fails(String why) { throw new IllegalStateException(why); }
    public static void failsDeep() { throw new UnsupportedOperationException("not here", new RuntimeException("cause")); }

    /** A static initialiser that throws: the class cannot be initialised. */
    public static final class Broken {
        static final int VALUE = Integer.parseInt("not a number");
        public static int value() { return VALUE; }
    }
}

package org.wingfire.jnitest;

import java.util.HashMap;
import java.util.Map;

/** What the stand-in activities were asked to do, read back by the native tests. */
public final class Journal {
    private static final Map<String, Integer> counts = new HashMap<>();
    private static final Map<String, String> lastArguments = new HashMap<>();
    private static Thread lastCaller;

    private Journal() {}

    /** Notes one call of {@code who} with {@code argument}, from the calling thread. */
    static synchronized void record(String who, String argument) {
        counts.merge(who, 1, Integer::sum);
        lastArguments.put(who, argument);
        lastCaller = Thread.currentThread();
    }

    /** How many calls {@code who} has had since the last reset. */
    public static synchronized int count(String who) {
        return counts.getOrDefault(who, 0);
    }

    /** The argument of the last call of {@code who}, or null. */
    public static synchronized String lastArgument(String who) {
        return lastArguments.get(who);
    }

    /** Whether the thread that made the last recorded call still runs in the VM. */
    public static synchronized boolean isLastCallerAlive() {
        return lastCaller != null && lastCaller.isAlive();
    }

    /** Forgets every call and lets the workers of earlier calls finish. */
    public static void reset() throws InterruptedException {
        RecordingActivity.finishWorkers();
        synchronized (Journal.class) {
            counts.clear();
            lastArguments.clear();
            lastCaller = null;
        }
    }
}

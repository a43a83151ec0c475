package org.wingfire.jnitest;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Stands in for the app's activity: records each interstitial request and, as an advertisement
 * library would, hands the work to a thread of its own that only ends when the test lets it.
 */
public final class RecordingActivity {
    private static final RecordingActivity instance = new RecordingActivity();
    private static final List<Thread> workers = new ArrayList<>();
    private static CountDownLatch gate = new CountDownLatch(1);
    private static int finished;

    public static Object MyActivity() {
        return instance;
    }

    public void showInterstitial(String what) {
        Journal.record("RecordingActivity", what);
        final CountDownLatch myGate;
        synchronized (RecordingActivity.class) {
            myGate = gate;
        }
        Thread worker = new Thread(() -> {
            try {
                // Bounded, so that a bridge which waited for this thread fails instead of hanging.
                myGate.await(30, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            synchronized (RecordingActivity.class) {
                ++finished;
            }
        });
        worker.setDaemon(true);
        synchronized (RecordingActivity.class) {
            workers.add(worker);
        }
        worker.start();
    }

    /** How many request workers have ended since the last reset. */
    public static synchronized int finishedWorkers() {
        return finished;
    }

    /** How many request workers were started since the last reset. */
    public static synchronized int startedWorkers() {
        return workers.size();
    }

    static void finishWorkers() throws InterruptedException {
        List<Thread> running;
        synchronized (RecordingActivity.class) {
            gate.countDown();
            running = new ArrayList<>(workers);
        }
        for (Thread worker : running) {
            worker.join();
        }
        synchronized (RecordingActivity.class) {
            workers.clear();
            finished = 0;
            gate = new CountDownLatch(1);
        }
    }
}

package org.wingfire.jnitest;

/** An activity whose interstitial request throws. */
class ThrowingActivity {
    public static Object MyActivity() {
        return new ThrowingActivity();
    }

    public void showInterstitial(String what) {
        Journal.record("ThrowingActivity", what);
        throw new IllegalStateException("no advertisement today");
    }
}

/** An activity whose accessor throws. */
class ThrowingAccessorActivity {
    public static Object MyActivity() {
        throw new IllegalStateException("activity not ready");
    }

    public void showInterstitial(String what) {
        Journal.record("ThrowingAccessorActivity", what);
    }
}

/** An activity that is not there yet: its accessor answers null. */
class NullActivity {
    public static Object MyActivity() {
        return null;
    }

    public void showInterstitial(String what) {
        Journal.record("NullActivity", what);
    }
}

/** An accessor that answers with something other than the activity. */
class StrangerActivity {
    public static Object MyActivity() {
        return "not an activity";
    }

    public void showInterstitial(String what) {
        Journal.record("StrangerActivity", what);
    }
}

/** An activity without advertisements. */
class SilentActivity {
    public static Object MyActivity() {
        return new SilentActivity();
    }
}

/** An activity with the methods under other signatures. */
class OtherSignatureActivity {
    public static OtherSignatureActivity MyActivity() {
        return new OtherSignatureActivity();
    }

    public void showInterstitial(CharSequence what) {
        Journal.record("OtherSignatureActivity", what.toString());
    }
}

/** An activity whose class cannot be initialised. */
class BrokenInitActivity {
    static final int broken = Integer.parseInt("not a number");

    public static Object MyActivity() {
        return new BrokenInitActivity();
    }

    public void showInterstitial(String what) {
        Journal.record("BrokenInitActivity", what);
    }
}

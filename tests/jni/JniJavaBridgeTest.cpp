/*
 * Drives JniJavaBridge against a real Java VM and judges it by what the Java test classes record.
 * Most tests send requestAdvertisement through the bridge, then read counts and arguments back
 * with probe helpers that call JNI directly and so do not depend on the bridge under test. The VM
 * and the Java counters are shared by the whole process, so the fixture resets the journal before
 * and after each test. Its TearDown adds two checks to every fixture test: no pending Java
 * exception and no warning from checked JNI. Two plain tests cover a bridge without a VM and the
 * configured activity name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "JniJavaBridge.h"
#include "engine/platform/RegistryJavaBridge.h"
#include "jni/TestJavaVm.h"

namespace wingfire::android {
namespace {

using engine::JavaBridge;
using test::testEnv;
using test::testJavaVm;

// The getter is declared to return Object, so its lookup cannot promise that the result is an
// activity; the "accessor returns a stranger" case relies on this.
constexpr const char* kGetterSignature = "()Ljava/lang/Object;";
constexpr const char* kShowSignature = "(Ljava/lang/String;)V";
constexpr const char* kJournal = "org/wingfire/jnitest/Journal";
constexpr const char* kRecording = "org/wingfire/jnitest/RecordingActivity";

std::string testClass(const std::string& simpleName) {
    return "org/wingfire/jnitest/" + simpleName;
}

// The advertisement request, exactly as the pause and result overlays make it.
void requestAdvertisement(JavaBridge& bridge, const std::string& activityClass) {
    JavaBridge::Method getter;
    JavaBridge::Object activity = nullptr;
    if (bridge.getStaticMethodInfo(getter, activityClass, "MyActivity", kGetterSignature)) {
        activity = bridge.callStaticObjectMethod(getter);
    }
    JavaBridge::Method show;
    bool found = bridge.getMethodInfo(show, activityClass, "showInterstitial", kShowSignature);
    JavaBridge::Object text = bridge.newStringUTF("show");
    // Only the two lookups are checked here. A null activity from a found getter still goes to
    // callVoidMethod, so the bridge itself has to turn it away.
    if (getter.found && found) bridge.callVoidMethod(activity, show, text);
    // Either reference may be null here, for instance when no activity was obtained or the bridge
    // has no VM, so deleteLocalRef must accept null.
    bridge.deleteLocalRef(text);
    bridge.deleteLocalRef(activity);
}

// Calls a static method of a test class straight through JNI, with every exception checked,
// so that the probes themselves give checked JNI nothing to report. `call` makes the call.
template <typename Result, typename Call>
Result probe(const char* className, const char* name, const char* signature, Result otherwise,
             Call call) {
    // A JNIEnv is valid only on its own thread, and this one belongs to the thread that created
    // the VM. Probes must therefore run on the test thread, not inside a std::thread body.
    JNIEnv* env = testEnv();
    jclass classRef = env->FindClass(className);
    jmethodID id =
        classRef != nullptr ? env->GetStaticMethodID(classRef, name, signature) : nullptr;
    // A failed class or method lookup leaves a Java exception pending. It is cleared first,
    // because hardly any JNI call is allowed while one is pending, and it would also reach the
    // next test step.
    if (env->ExceptionCheck() || id == nullptr) {
        env->ExceptionClear();
        if (classRef != nullptr) env->DeleteLocalRef(classRef);
        ADD_FAILURE() << "no probe " << className << "." << name << signature;
        return otherwise;
    }
    Result result = call(env, classRef, id);
    // The value of a call that threw means nothing, so it is replaced by the fallback.
    // ExceptionDescribe prints the exception and clears it as well, which leaves the thread clean
    // for the next call.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        ADD_FAILURE() << "probe " << className << "." << name << " threw";
        result = otherwise;
    }
    env->DeleteLocalRef(classRef);
    return result;
}

int staticInt(const char* className, const char* name) {
    // A failed probe gives -1, and by then it has already recorded a test failure of its own.
    return probe(className, name, "()I", -1, [](JNIEnv* env, jclass c, jmethodID m) {
        return static_cast<int>(env->CallStaticIntMethod(c, m));
    });
}

int journalCount(const std::string& who) {
    return probe(kJournal, "count", "(Ljava/lang/String;)I", -1,
                 [&](JNIEnv* env, jclass c, jmethodID m) {
                     jstring name = env->NewStringUTF(who.c_str());
                     auto count = static_cast<int>(env->CallStaticIntMethod(c, m, name));
                     env->DeleteLocalRef(name);
                     return count;
                 });
}

std::optional<std::string> journalLastArgument(const std::string& who) {
    using Text = std::optional<std::string>;
    const char* signature = "(Ljava/lang/String;)Ljava/lang/String;";
    return probe(kJournal, "lastArgument", signature, Text{},
                 [&](JNIEnv* env, jclass c, jmethodID m) {
                     jstring name = env->NewStringUTF(who.c_str());
                     auto value = static_cast<jstring>(env->CallStaticObjectMethod(c, m, name));
                     env->DeleteLocalRef(name);
                     // Returning with the exception still pending is intended: probe checks for it
                     // right after this call, reports it and falls back to an empty optional. An
                     // empty optional never equals "show", so a missing argument fails the
                     // comparison in the tests.
                     if (env->ExceptionCheck() || value == nullptr) return Text{};
                     const char* chars = env->GetStringUTFChars(value, nullptr);
                     // The characters belong to the VM until they are released, so they are copied
                     // before ReleaseStringUTFChars.
                     Text text = std::string(chars);
                     env->ReleaseStringUTFChars(value, chars);
                     env->DeleteLocalRef(value);
                     return text;
                 });
}

bool isLastCallerAlive() {
    // The fallback is true because the only caller expects false; a failed probe therefore cannot
    // pass for a thread that has ended.
    return probe(kJournal, "isLastCallerAlive", "()Z", true,
                 [](JNIEnv* env, jclass c, jmethodID m) {
                     return env->CallStaticBooleanMethod(c, m) == JNI_TRUE;
                 });
}

void resetJournal() {
    // probe needs a result type and a fallback value, which void cannot supply, so a dummy 0
    // stands in for both.
    probe(kJournal, "reset", "()V", 0, [](JNIEnv* env, jclass c, jmethodID m) {
        env->CallStaticVoidMethod(c, m);
        return 0;
    });
}

// Sets an environment variable for one scope and puts the old state back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        // The old value is copied into a string, since the pointer from getenv may stop being
        // valid once setenv or unsetenv changes the variable.
        if (const char* old = std::getenv(name)) m_old = old;
        // Null means "not set" and is kept apart from "", which sets the variable to an empty
        // value. The configuration test has a case for each.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// A bridge over the test VM whose activity is the recording stand-in. Every test must leave no
// Java exception pending and give checked JNI nothing to complain about.
class JniJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the VM again before using testEnv().
        ASSERT_NE(testJavaVm(), nullptr);
        resetJournal();
        // The messages are emptied after the bridge is built, so TearDown judges only what the VM
        // prints from here on.
        m_bridge = std::make_unique<JniJavaBridge>(testJavaVm(), kRecording);
        (void)test::takeVmMessages();
    }

    void TearDown() override {
        if (testJavaVm() == nullptr) return;
        // The bridge is destroyed before the checks, so an exception or a JNI warning caused by
        // its destructor counts against the test too.
        m_bridge.reset();
        EXPECT_FALSE(testEnv()->ExceptionCheck()) << "a Java exception was left pending";
        // The expectation above does not stop the function. Without this clearing, resetJournal
        // would call JNI with the exception still pending.
        testEnv()->ExceptionClear();
        resetJournal();
        // Checked JNI reports in capitals; the VM's own notes (about its host) do not count.
        std::string messages = test::takeVmMessages();
        EXPECT_EQ(messages.find("WARNING"), std::string::npos) << "checked JNI reported a misuse:\n"
                                                               << messages;
    }

    std::unique_ptr<JniJavaBridge> m_bridge;
};

TEST_F(JniJavaBridgeTest, EveryRequestCallsTheActivityOnceWithShow) {
    ASSERT_TRUE(m_bridge->hasActivityClass());
    // The same bridge serves three requests and the count must read 1, 2, 3, so a lookup or call
    // that works only the first time is noticed.
    for (int overlays = 1; overlays <= 3; ++overlays) {
        requestAdvertisement(*m_bridge, kRecording);
        EXPECT_EQ(journalCount("RecordingActivity"), overlays);
        EXPECT_EQ(journalLastArgument("RecordingActivity"), "show");
    }
}

TEST_F(JniJavaBridgeTest, TheBuildsActivityNameStandsForTheActivityInUse) {
    // The bridge was built for kRecording, yet the request names the build's class. The count
    // under RecordingActivity shows that the bridge put its own activity in place of that name.
    requestAdvertisement(*m_bridge, WINGFIRE_ACTIVITY_CLASS);
    EXPECT_EQ(journalCount("RecordingActivity"), 1);

    // A bridge whose activity is missing finds nothing under that name, not some other class.
    JniJavaBridge absent(testJavaVm(), testClass("AbsentActivity"));
    EXPECT_FALSE(absent.hasActivityClass());
    JavaBridge::Method getter;
    EXPECT_FALSE(absent.getStaticMethodInfo(getter, WINGFIRE_ACTIVITY_CLASS, "MyActivity",
                                            kGetterSignature));
    EXPECT_TRUE(absent.getStaticMethodInfo(getter, kRecording, "MyActivity", kGetterSignature))
        << "other classes are still found";
}

TEST_F(JniJavaBridgeTest, TheRequestReturnsWhileTheActivityIsStillAtWork) {
    requestAdvertisement(*m_bridge, kRecording);

    // The activity's worker waits for the test's go-ahead, so it cannot have finished unless
    // the request waited for it (and then the worker's own time limit would have run out).
    EXPECT_EQ(staticInt(kRecording, "startedWorkers"), 1);
    EXPECT_EQ(staticInt(kRecording, "finishedWorkers"), 0);
}

// Each row gives the expected result of both lookups and the number of recorded calls per request.
// A method that throws is still recorded, so "throwing method" has 1, while "throwing accessor"
// has 0 because no activity is obtained to call it on.
TEST_F(JniJavaBridgeTest, MisbehavingActivitiesLeaveTheGameRunning) {
    struct Case {
        const char* what;
        std::string className;
        bool getterFound;
        bool showFound;
        int showCalls;
    };
    const Case cases[] = {
        {"missing class", testClass("AbsentActivity"), false, false, 0},
        {"missing method", testClass("SilentActivity"), true, false, 0},
        {"other signatures", testClass("OtherSignatureActivity"), false, false, 0},
        {"throwing method", testClass("ThrowingActivity"), true, true, 1},
        {"throwing accessor", testClass("ThrowingAccessorActivity"), true, true, 0},
        {"null activity", testClass("NullActivity"), true, true, 0},
        {"accessor returns a stranger", testClass("StrangerActivity"), true, true, 0},
        {"class fails to initialise", testClass("BrokenInitActivity"), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JavaBridge::Method method;
        EXPECT_EQ(
            m_bridge->getStaticMethodInfo(method, c.className, "MyActivity", kGetterSignature),
            c.getterFound);
        EXPECT_EQ(m_bridge->getMethodInfo(method, c.className, "showInterstitial", kShowSignature),
                  c.showFound);

        // Twice: an exception left over from the first request would spoil the second.
        requestAdvertisement(*m_bridge, c.className);
        requestAdvertisement(*m_bridge, c.className);
        EXPECT_FALSE(testEnv()->ExceptionCheck());
        // The journal is keyed by the simple name: "org/wingfire/jnitest/ThrowingActivity" becomes
        // "ThrowingActivity", whose expected count after two requests is 2 * 1 = 2.
        std::string simpleName = c.className.substr(c.className.rfind('/') + 1);
        EXPECT_EQ(journalCount(simpleName), 2 * c.showCalls);

        // And the game goes on: the next overlay's request still gets through.
        int before = journalCount("RecordingActivity");
        // The journal is not reset between rows, so this count keeps growing through the loop.
        // Comparing with the value taken just before makes each row independent of the earlier
        // ones.
        requestAdvertisement(*m_bridge, kRecording);
        EXPECT_EQ(journalCount("RecordingActivity"), before + 1);
    }
}

TEST_F(JniJavaBridgeTest, AThreadOutsideTheVmIsAttachedForTheRequestAndDetachedAtItsEnd) {
    // Both start values are the opposite of what is expected below, so the test fails if the
    // thread body never stores its results.
    jint statusBefore = JNI_OK;
    jint statusAfter = JNI_EDETACHED;
    std::thread overlayThread([&] {
        void* env = nullptr;
        // GetEnv only reports whether the thread is attached and does not attach it, so asking
        // does not disturb what is being tested.
        statusBefore = testJavaVm()->GetEnv(&env, JNI_VERSION_1_6);
        requestAdvertisement(*m_bridge, kRecording);
        statusAfter = testJavaVm()->GetEnv(&env, JNI_VERSION_1_6);
    });
    // Joining makes both statuses readable here, and the thread must also have been detached by
    // the time it returns for the last expectation to hold.
    overlayThread.join();

    EXPECT_EQ(statusBefore, JNI_EDETACHED);
    // The thread is still attached after the request; the attachment lasts until the thread ends,
    // not just for one call.
    EXPECT_EQ(statusAfter, JNI_OK);
    EXPECT_EQ(journalCount("RecordingActivity"), 1);
    EXPECT_EQ(journalLastArgument("RecordingActivity"), "show");
    // The Java thread that stood for it ended with it, so the VM keeps no dead thread around.
    EXPECT_FALSE(isLastCallerAlive());
}

TEST_F(JniJavaBridgeTest, RequestsReleaseTheirLocalReferences) {
    // Native code that never returns to Java keeps its local references until it deletes
    // them; checked JNI reports a thread holding more than it planned for.
    std::thread overlayThread([&] {
        for (int i = 0; i < 200; ++i) requestAdvertisement(*m_bridge, kRecording);
    });
    overlayThread.join();
    // The same load runs on the test thread, which has been attached since the VM was created. The
    // leak itself is caught by the warning check in TearDown; the total of 200 + 200 = 400 only
    // proves that every request really arrived.
    for (int i = 0; i < 200; ++i) requestAdvertisement(*m_bridge, kRecording);

    EXPECT_EQ(journalCount("RecordingActivity"), 400);
}

TEST_F(JniJavaBridgeTest, StringsKeepEveryCharacterOfTheirText) {
    // The expected text is in UTF-16 units, as Java stores it. U+1F600 arrives as four bytes and
    // must become the two units D83D DE00. Malformed input gives one U+FFFD per bad byte, not per
    // sequence: the cut-off E9 A3 gives two and the encoded surrogate ED A0 80 gives three. The
    // "nul inside" strings carry explicit lengths, because a plain literal would end at the "a".
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"ascii", "show", u"show"},
        {"latin", "h\xc3\xa9llo", u"h\u00e9llo"},
        {"chinese", "\xe9\xa3\x9e\xe6\x9c\xba", u"\u98de\u673a"},
        {"outside the basic plane", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut-off sequence", "a\xe9\xa3", u"a\uFFFD\uFFFD"},
        {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond unicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    JNIEnv* env = testEnv();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto string = static_cast<jstring>(m_bridge->newStringUTF(c.utf8));
        // Even the empty text must give a string object; null is what the bridge returns when it
        // has no VM.
        ASSERT_NE(string, nullptr);
        jsize length = env->GetStringLength(string);
        // GetStringRegion copies exactly the requested units and adds no terminator, so the buffer
        // is sized beforehand and nothing needs releasing.
        std::u16string chars(static_cast<std::size_t>(length), u'\0');
        env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(chars.data()));
        EXPECT_EQ(chars, c.expected);
        m_bridge->deleteLocalRef(string);
    }
}

TEST_F(JniJavaBridgeTest, CallsThatDoNotFitTheMethodAreRefused) {
    JavaBridge::Method getter;
    JavaBridge::Method show;
    JavaBridge::Method intGetter;
    ASSERT_TRUE(m_bridge->getStaticMethodInfo(getter, kRecording, "MyActivity", kGetterSignature));
    ASSERT_TRUE(m_bridge->getMethodInfo(show, kRecording, "showInterstitial", kShowSignature));
    ASSERT_TRUE(m_bridge->getStaticMethodInfo(intGetter, kRecording, "startedWorkers", "()I"));
    JavaBridge::Object activity = m_bridge->callStaticObjectMethod(getter);
    ASSERT_NE(activity, nullptr);
    JavaBridge::Object text = m_bridge->newStringUTF("show");

    // Each of these would have the VM read a value as a type it is not.
    EXPECT_EQ(m_bridge->callStaticObjectMethod(show), nullptr) << "an instance method";
    EXPECT_EQ(m_bridge->callStaticObjectMethod(intGetter), nullptr) << "a method returning int";
    // In turn these pass a static method where an instance method is needed, a string as the
    // receiver, an activity as the text argument, and a method that was never looked up.
    m_bridge->callVoidMethod(activity, getter, text);
    m_bridge->callVoidMethod(text, show, text);
    m_bridge->callVoidMethod(activity, show, activity);
    m_bridge->callVoidMethod(activity, JavaBridge::Method{}, text);

    // A method another bridge found carries no JNI references at all.
    engine::RegistryJavaBridge registry;
    // The registry's lookup succeeds, so the found flag alone does not show that a Method is
    // usable by this bridge.
    registry.addVoidStringMethod(kRecording, "showInterstitial", kShowSignature,
                                 [](JavaBridge::Object, const std::string&) {});
    JavaBridge::Method foreign;
    ASSERT_TRUE(registry.getMethodInfo(foreign, kRecording, "showInterstitial", kShowSignature));
    m_bridge->callVoidMethod(activity, foreign, text);
    // The count of zero covers all the refused void calls above, as none of them may reach
    // showInterstitial.
    EXPECT_EQ(journalCount("RecordingActivity"), 0);

    // The class reference is the bridge's own global one and survives a mistaken release.
    m_bridge->deleteLocalRef(show.classRef);
    m_bridge->callVoidMethod(activity, show, text);
    // The same activity, method and text now go through, so the earlier refusals came from the
    // mismatches and not from these values.
    EXPECT_EQ(journalCount("RecordingActivity"), 1);
    m_bridge->deleteLocalRef(text);
    m_bridge->deleteLocalRef(activity);
}

TEST_F(JniJavaBridgeTest, NamesThatJniWouldCutShortFindNothing) {
    JavaBridge::Method method;
    // The length 18 is the 16 letters of the name plus the NUL and the "x". JNI takes C strings
    // and would stop at the NUL, finding the real method under a name that was not asked for.
    EXPECT_FALSE(m_bridge->getMethodInfo(method, kRecording, std::string("showInterstitial\0x", 18),
                                         kShowSignature));
    EXPECT_FALSE(m_bridge->getMethodInfo(method, std::string(kRecording) + std::string("\0x", 2),
                                         "showInterstitial", kShowSignature));
    EXPECT_FALSE(m_bridge->getMethodInfo(method, kRecording, "showInterstitial",
                                         std::string(kShowSignature) + std::string("\0", 1)));
    EXPECT_TRUE(m_bridge->getMethodInfo(method, "org.wingfire.jnitest.RecordingActivity",
                                        "showInterstitial", kShowSignature))
        << "a dotted class name";
}

TEST(JniJavaBridgeWithoutVm, FindsNothingAndCallsQuietly) {
    JniJavaBridge bridge(nullptr, kRecording);
    EXPECT_FALSE(bridge.hasActivityClass());
    JavaBridge::Method method;
    EXPECT_FALSE(bridge.getStaticMethodInfo(method, kRecording, "MyActivity", kGetterSignature));
    EXPECT_EQ(bridge.newStringUTF("show"), nullptr);
    // Nothing can be observed without a VM, so returning normally is the whole check; every
    // reference in this request is null.
    requestAdvertisement(bridge, kRecording);
}

TEST(JniJavaBridgeConfiguration, TheActivityNameIsTheBuildsUnlessTheEnvironmentNamesAnother) {
    struct Case {
        const char* what;
        const char* environment;
        std::string expected;
    };
    const Case cases[] = {
        {"not set", nullptr, WINGFIRE_ACTIVITY_CLASS},
        {"empty", "", WINGFIRE_ACTIVITY_CLASS},
        {"slash form", "com/example/Main", "com/example/Main"},
        {"dotted form", "com.example.Main", "com/example/Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The quoted name is the environment variable, while the macro of the same name in the
        // table is the value fixed at build time. The scope ends with each pass, so no case sees
        // the setting of the one before.
        ScopedEnvironment environment("WINGFIRE_ACTIVITY_CLASS", c.environment);
        EXPECT_EQ(JniJavaBridge::configuredActivityClassName(), c.expected);
    }
}

TEST_F(JniJavaBridgeTest, LoadingTheLibraryInstallsTheBridgeForTheConfiguredActivity) {
    ScopedEnvironment environment("WINGFIRE_ACTIVITY_CLASS",
                                  "org.wingfire.jnitest.RecordingActivity");
    // The variable has to be set before this call, since the installed bridge takes its activity
    // from it. The dotted name given above comes back in slash form as kRecording.
    EXPECT_GE(JNI_OnLoad(testJavaVm(), nullptr), JNI_VERSION_1_6);

    EXPECT_EQ(loadedJavaVm(), testJavaVm());
    // This is the process-wide instance made by loading, a different object from the fixture's
    // m_bridge.
    auto* installed = dynamic_cast<JniJavaBridge*>(&JavaBridge::getInstance());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->getActivityClassName(), kRecording);
    EXPECT_TRUE(installed->hasActivityClass());
    // The overlays know only the build's name; the renamed activity is the one that answers.
    requestAdvertisement(JavaBridge::getInstance(), WINGFIRE_ACTIVITY_CLASS);
    EXPECT_EQ(journalCount("RecordingActivity"), 1);
    EXPECT_EQ(journalLastArgument("RecordingActivity"), "show");
    // Removes the installed bridge so that later tests do not inherit it.
    JavaBridge::setInstance(nullptr);
}

}  // namespace
}  // namespace wingfire::android

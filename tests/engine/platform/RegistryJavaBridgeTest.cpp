/*
 * Checks a JavaBridge whose methods are C++ callables registered under a class name, a method name
 * and a signature, and the swapping of the instance that JavaBridge hands out. The fixture
 * registers a static getter and an instance method. A test looks a method up into a
 * JavaBridge::Method, passes that to a call, then inspects what reached the callables, the call
 * log and the count of live strings. A string from newStringUTF counts as live until
 * deleteLocalRef, so a balanced test ends at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/platform/RegistryJavaBridge.h"

namespace engine {
namespace {

constexpr const char* kActivityClass = "org/wingfire/app/AppActivity";
// JNI descriptors: no arguments and an Object result here, one String argument and no result
// below.
constexpr const char* kGetterSignature = "()Ljava/lang/Object;";
constexpr const char* kShowSignature = "(Ljava/lang/String;)V";

// An app whose activity shows interstitials: what the registry stands in for.
class RegistryJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The body reads m_activity through the fixture when it is called, not when it is
        // registered.
        m_bridge.addStaticObjectMethod(kActivityClass, "MyActivity", kGetterSignature,
                                       [this] { return m_activity; });
        m_bridge.addVoidStringMethod(kActivityClass, "showInterstitial", kShowSignature,
                                     [this](JavaBridge::Object target, const std::string& text) {
                                         // The pair keeps its own copy of the text, as the
                                         // reference is only good during the call.
                                         m_shown.emplace_back(target, text);
                                     });
    }

    // The advertisement request, as the overlays make it.
    void requestAdvertisement(JavaBridge& bridge) {
        JavaBridge::Method getter;
        JavaBridge::Object activity = nullptr;
        // When the getter is not found, activity stays null and the request goes on to the second
        // lookup.
        if (bridge.getStaticMethodInfo(getter, kActivityClass, "MyActivity", kGetterSignature)) {
            activity = bridge.callStaticObjectMethod(getter);
        }
        JavaBridge::Method show;
        bool found = bridge.getMethodInfo(show, kActivityClass, "showInterstitial", kShowSignature);
        JavaBridge::Object text = bridge.newStringUTF("show");
        // The call needs both lookups to have succeeded, while the string is made and both
        // references are released either way.
        if (getter.found && found) bridge.callVoidMethod(activity, show, text);
        bridge.deleteLocalRef(text);
        bridge.deleteLocalRef(activity);
    }

    // Only the address matters: it is a non-null handle that lets a test follow the getter's
    // result into the later call.
    int m_activityObject = 0;
    JavaBridge::Object m_activity = &m_activityObject;
    RegistryJavaBridge m_bridge;
    // One entry for each run of the registered showInterstitial body, so the size counts the runs.
    std::vector<std::pair<JavaBridge::Object, std::string>> m_shown;
};

TEST_F(RegistryJavaBridgeTest, CallsReachTheRegisteredMethodsAndAreRecorded) {
    requestAdvertisement(m_bridge);

    // Fatal on a mismatch, because the lines below index the first entry.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].first, m_activity);
    EXPECT_EQ(m_shown[0].second, "show");
    EXPECT_EQ(m_bridge.getLiveStringCount(), 0u);

    std::vector<std::string> ops;
    for (const auto& call : m_bridge.getCalls()) ops.push_back(call.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"getStaticMethodInfo", "callStaticObjectMethod",
                                             "getMethodInfo", "newStringUTF", "callVoidMethod",
                                             "deleteLocalRef", "deleteLocalRef"}));
    // Index 4 is the callVoidMethod entry in the sequence above, counting from 0.
    const RegistryJavaBridge::Call& show = m_bridge.getCalls()[4];
    EXPECT_EQ(show.className, kActivityClass);
    EXPECT_EQ(show.name, "showInterstitial");
    EXPECT_EQ(show.signature, kShowSignature);
    EXPECT_EQ(show.target, m_activity);
    // The text was released before this check, so the log has to hold the characters and not just
    // the handle.
    EXPECT_EQ(show.argument, "show");
}

TEST_F(RegistryJavaBridgeTest, LookupsMatchClassNameSignatureAndKindExactly) {
    struct Case {
        const char* what;
        bool isStatic;
        const char* className;
        const char* name;
        const char* signature;
        bool found;
    };
    const Case cases[] = {
        {"static getter", true, kActivityClass, "MyActivity", kGetterSignature, true},
        {"instance method", false, kActivityClass, "showInterstitial", kShowSignature, true},
        {"getter asked as instance", false, kActivityClass, "MyActivity", kGetterSignature, false},
        {"instance asked as static", true, kActivityClass, "showInterstitial", kShowSignature,
         false},
        {"other class", true, "org/wingfire/app/Other", "MyActivity", kGetterSignature, false},
        {"dotted class name", true, "org.wingfire.app.AppActivity", "MyActivity", kGetterSignature,
         false},
        {"other signature", false, kActivityClass, "showInterstitial", "()V", false},
        {"other name", false, kActivityClass, "showBanner", kShowSignature, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JavaBridge::Method method;
        // Starts as the opposite of the expected answer, so a lookup that leaves the flag alone
        // fails: for "other name" it goes in true and must come out false.
        method.found = !c.found;
        bool found = c.isStatic
                         ? m_bridge.getStaticMethodInfo(method, c.className, c.name, c.signature)
                         : m_bridge.getMethodInfo(method, c.className, c.name, c.signature);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(method.found, c.found);
        // The request is written into the method even when nothing matches; only the id and the
        // found flag tell the outcomes apart.
        EXPECT_EQ(method.isStatic, c.isStatic);
        EXPECT_EQ(method.className, c.className);
        EXPECT_EQ(method.name, c.name);
        EXPECT_EQ(method.signature, c.signature);
        EXPECT_EQ(method.methodId != nullptr, c.found);
    }
}

TEST_F(RegistryJavaBridgeTest, MethodsNotFoundHereAreNeverRun) {
    JavaBridge::Method missing;
    // The result is ignored on purpose: the call below goes ahead with a method marked as not
    // found, which leaves the refusal to the bridge.
    m_bridge.getMethodInfo(missing, kActivityClass, "showBanner", kShowSignature);
    JavaBridge::Object text = m_bridge.newStringUTF("show");
    m_bridge.callVoidMethod(m_activity, missing, text);

    // A method found in another bridge carries ids that mean nothing here.
    RegistryJavaBridge other;
    // Same class, names and signatures as in SetUp, so the foreign methods differ only in the
    // bridge that found them.
    other.addStaticObjectMethod(kActivityClass, "MyActivity", kGetterSignature,
                                [] { return nullptr; });
    other.addVoidStringMethod(kActivityClass, "showInterstitial", kShowSignature,
                              [](JavaBridge::Object, const std::string&) {});
    JavaBridge::Method foreignGetter;
    JavaBridge::Method foreignShow;
    ASSERT_TRUE(
        other.getStaticMethodInfo(foreignGetter, kActivityClass, "MyActivity", kGetterSignature));
    ASSERT_TRUE(
        other.getMethodInfo(foreignShow, kActivityClass, "showInterstitial", kShowSignature));
    // This bridge's own getter would return the non-null m_activity, so null shows that it did not
    // run.
    EXPECT_EQ(m_bridge.callStaticObjectMethod(foreignGetter), nullptr);
    m_bridge.callVoidMethod(m_activity, foreignShow, text);

    // A found method of the wrong kind is not run either.
    JavaBridge::Method getter;
    ASSERT_TRUE(
        m_bridge.getStaticMethodInfo(getter, kActivityClass, "MyActivity", kGetterSignature));
    m_bridge.callVoidMethod(m_activity, getter, text);

    EXPECT_TRUE(m_shown.empty());
    // A refused call is still logged: the entry before it is the getter's lookup.
    EXPECT_EQ(m_bridge.getCalls().back().op, "callVoidMethod");
    m_bridge.deleteLocalRef(text);
    EXPECT_EQ(m_bridge.getLiveStringCount(), 0u);
}

TEST_F(RegistryJavaBridgeTest, ArgumentThatIsNoLiveStringArrivesEmpty) {
    JavaBridge::Method show;
    ASSERT_TRUE(m_bridge.getMethodInfo(show, kActivityClass, "showInterstitial", kShowSignature));
    JavaBridge::Object text = m_bridge.newStringUTF("show");
    m_bridge.deleteLocalRef(text);
    // The handle is already released, yet the method still runs and gets an empty string, as it
    // does for null below.
    m_bridge.callVoidMethod(m_activity, show, text);
    m_bridge.callVoidMethod(m_activity, show, nullptr);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].second, "");
    EXPECT_EQ(m_shown[1].second, "");
}

TEST_F(RegistryJavaBridgeTest, RegisteringAgainReplacesTheBody) {
    int calls = 0;
    m_bridge.addStaticObjectMethod(kActivityClass, "MyActivity", kGetterSignature, [&] {
        ++calls;
        return nullptr;
    });
    JavaBridge::Method getter;
    ASSERT_TRUE(
        m_bridge.getStaticMethodInfo(getter, kActivityClass, "MyActivity", kGetterSignature));
    // Null can only come from the new body, since the one from SetUp returns m_activity.
    EXPECT_EQ(m_bridge.callStaticObjectMethod(getter), nullptr);
    EXPECT_EQ(calls, 1);
}

// A long session asks for an advertisement after every battle: the log keeps the latest calls
// and does not grow with the session, while every request still reaches its method.
TEST_F(RegistryJavaBridgeTest, TheLogStaysBoundedOverALongSession) {
    std::size_t longest = 0;
    for (int battle = 0; battle < 20000; ++battle) {
        requestAdvertisement(m_bridge);
        // Each request logs seven calls, so 20000 rounds make 140000, and the size is sampled
        // after every round to catch the peak.
        longest = std::max(longest, m_bridge.getCalls().size());
    }
    EXPECT_EQ(m_shown.size(), 20000u);
    EXPECT_LT(longest, 2 * RegistryJavaBridge::kKeptCalls);
    // Together with the bound above, the log may end anywhere from kKeptCalls up to just under
    // twice that, with the newest call last.
    EXPECT_GE(m_bridge.getCalls().size(), RegistryJavaBridge::kKeptCalls);
    EXPECT_EQ(m_bridge.getCalls().back().op, "deleteLocalRef");
    EXPECT_EQ(m_bridge.getLiveStringCount(), 0u);
}

TEST(JavaBridgeInstanceTest, DefaultFindsNothingAndAnInstalledOneReplacesIt) {
    // Null selects the default bridge, so the test does not depend on what was installed before
    // it.
    JavaBridge::setInstance(nullptr);
    JavaBridge::Method method;
    EXPECT_FALSE(JavaBridge::getInstance().getStaticMethodInfo(method, kActivityClass, "MyActivity",
                                                               kGetterSignature));

    auto installed = std::make_unique<RegistryJavaBridge>();
    installed->addStaticObjectMethod(kActivityClass, "MyActivity", kGetterSignature,
                                     [] { return nullptr; });
    // Taken before the move, which leaves the unique_ptr empty; it serves only to compare
    // addresses.
    JavaBridge* raw = installed.get();
    JavaBridge::setInstance(std::move(installed));
    EXPECT_EQ(&JavaBridge::getInstance(), raw);
    EXPECT_TRUE(JavaBridge::getInstance().getStaticMethodInfo(method, kActivityClass, "MyActivity",
                                                              kGetterSignature));

    // Brings the default back, which also keeps this registry from staying installed for later
    // tests.
    JavaBridge::setInstance(nullptr);
    EXPECT_FALSE(JavaBridge::getInstance().getStaticMethodInfo(method, kActivityClass, "MyActivity",
                                                               kGetterSignature));
}

}  // namespace
}  // namespace engine

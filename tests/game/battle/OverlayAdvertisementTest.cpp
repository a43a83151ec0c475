/*
 * Checks that raising a pause or result layer asks the app's activity once to show an
 * advertisement, and that battles play on when the activity or its methods are absent. The fixture
 * registers a static getter and a void string method on a recording Java bridge and installs it
 * globally; a request then travels through the bridge into m_shown. The bridge has to be installed
 * before an overlay is raised, and the base fixture's TearDown takes it away again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/RegistryJavaBridge.h"
#include "game/battle/OverlayTestSupport.h"

namespace game::test {
namespace {

using engine::JavaBridge;
using engine::RegistryJavaBridge;

constexpr const char* kGetterSignature = "()Ljava/lang/Object;";
constexpr const char* kShowSignature = "(Ljava/lang/String;)V";

/// Which parts of the advertisement interface the app offers.
struct Offer {
    bool getter = true;
    bool show = true;
    bool activityExists = true;
};

/// An app whose activity offers (some of) the advertisement methods and records what it is
/// asked to show.
class OverlayAdvertisementTest : public OverlayTest {
protected:
    void installActivity(Offer offer = {}) {
        // Ownership moves into JavaBridge at the end of this method, so m_bridge only observes and
        // must not be used once another instance is installed.
        auto bridge = std::make_unique<RegistryJavaBridge>();
        m_bridge = bridge.get();
        const char* activityClass = CGameOver::activityClassName();
        if (offer.getter) {
            // The lambda runs long after this method has returned, so offer is captured by value.
            m_bridge->addStaticObjectMethod(activityClass, "MyActivity", kGetterSignature,
                                            [this, offer]() -> JavaBridge::Object {
                                                return offer.activityExists ? &m_activity : nullptr;
                                            });
        }
        if (offer.show) {
            m_bridge->addVoidStringMethod(
                activityClass, "showInterstitial", kShowSignature,
                [this](JavaBridge::Object target, const std::string& text) {
                    EXPECT_EQ(target, &m_activity);
                    m_shown.push_back(text);
                });
        }
        JavaBridge::setInstance(std::move(bridge));
    }

    // Only the address matters: it is the identity of the activity that the getter hands out and
    // the show call must target.
    int m_activity = 0;
    RegistryJavaBridge* m_bridge = nullptr;
    std::vector<std::string> m_shown;
};

TEST_F(OverlayAdvertisementTest, TheActivityIsTheConfiguredClass) {
    EXPECT_STREQ(CGameOver::activityClassName(), "org/wingfire/app/AppActivity");
}

TEST_F(OverlayAdvertisementTest, EveryPauseAndResultLayerRequestsOneAdvertisement) {
    installActivity();
    bootBattle();
    EXPECT_TRUE(m_shown.empty());

    pressPause();
    EXPECT_EQ(m_shown, std::vector<std::string>{"show"});
    // Calls the continue callback directly; leaving the pause must not add a request.
    childrenOf<PauseLayer>(battle()).back()->nextCallback(nullptr);
    EXPECT_EQ(m_shown.size(), 1u);
    pressPause();
    EXPECT_EQ(m_shown.size(), 2u);
    childrenOf<PauseLayer>(battle()).back()->nextCallback(nullptr);
    EXPECT_EQ(m_shown.size(), 2u);

    killPlayer(3);
    EXPECT_EQ(m_shown.size(), 3u);
    GameData::shareGameData()->setMoney(1000);
    resultLayer()->nextCallback(nullptr);
    EXPECT_EQ(m_shown.size(), 3u);

    winLevel();
    // Two pauses, one defeat and one victory make four requests.
    EXPECT_EQ(m_shown, (std::vector<std::string>{"show", "show", "show", "show"}));
    // Every local reference made for a request is released.
    EXPECT_EQ(m_bridge->getLiveStringCount(), 0u);
}

TEST_F(OverlayAdvertisementTest, TheRequestLooksUpCallsAndReleasesInOrder) {
    installActivity();
    launch({kW, kH});
    // Drops the calls recorded during launch, so that index 4 below counts from the request's own
    // first call.
    m_bridge->clearCalls();
    PauseLayer::showAdmob();

    std::vector<std::string> ops;
    for (const RegistryJavaBridge::Call& call : m_bridge->getCalls()) ops.push_back(call.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"getStaticMethodInfo", "callStaticObjectMethod",
                                             "getMethodInfo", "newStringUTF", "callVoidMethod",
                                             "deleteLocalRef", "deleteLocalRef"}));
    const RegistryJavaBridge::Call& show = m_bridge->getCalls()[4];
    EXPECT_EQ(show.name, "showInterstitial");
    EXPECT_EQ(show.signature, kShowSignature);
    EXPECT_EQ(show.className, CGameOver::activityClassName());
    EXPECT_EQ(show.argument, "show");
    EXPECT_EQ(show.target, &m_activity);
}

TEST_F(OverlayAdvertisementTest, WithoutTheActivityOrItsMethodsTheOverlaysWorkAsUsual) {
    struct Case {
        const char* name;
        Offer offer;
    };
    const std::vector<Case> cases = {
        {"no getter", {false, true, true}},
        {"no show method", {true, false, true}},
        {"no activity object", {true, true, false}},
        {"nothing", {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, while the call log starts anew with each case's
        // bridge.
        m_shown.clear();
        installActivity(c.offer);
        bootBattle();
        pressPause();
        EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
        platform().tap({kW / 2, kH / 2 + 40});
        EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
        EXPECT_FALSE(isGamePaused());
        killPlayer(1);
        EXPECT_NE(resultLayer(), nullptr);

        EXPECT_TRUE(m_shown.empty());
        // An empty m_shown cannot tell a request that stopped early from a call to an unregistered
        // method, so the log is searched as well.
        for (const RegistryJavaBridge::Call& call : m_bridge->getCalls()) {
            EXPECT_NE(call.op, "callVoidMethod");
        }
        // A request that stops halfway must not leave a string reference behind either.
        EXPECT_EQ(m_bridge->getLiveStringCount(), 0u);
        engine::Director::getInstance().reset();
    }
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/ResetSingletons.h"
#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"
#include "support/ChildProcess.h"

namespace engine {
namespace {

// What the probes did, in order: "clear A", "~A", ...; a file too when a child process keeps it.
std::vector<std::string> g_events;
std::string g_eventFile;

void note(const std::string& event) {
    g_events.push_back(event);
    if (g_eventFile.empty()) return;
    if (std::FILE* file = std::fopen(g_eventFile.c_str(), "a")) {
        std::fprintf(file, "%s\n", event.c_str());
        std::fclose(file);
    }
}

// Test-only singletons that nothing lists: each is on the engine's list only because it was made.
// Its number is the probe's own state, which a reset must put back.
template <char Name>
struct Probe {
    static Probe& getInstance() {
        return Singleton<Probe>::get([] { return new Probe(); }, &Probe::clear);
    }
    Probe() { note(std::string("make ") + Name); }
    virtual ~Probe() { note(std::string("~") + Name); }
    void clear() { note(std::string("clear ") + Name); }
    int number = 0;
};
using A = Probe<'A'>;
using C = Probe<'C'>;
using L = Probe<'L'>;

// Asks for C while it is made (so C is finished first), and for L while it is destroyed.
struct B {
    static B& getInstance() {
        return Singleton<B>::get([] { return new B(); });
    }
    B() {
        C::getInstance();
        note("make B");
    }
    ~B() {
        note("~B");
        L::getInstance();
    }
};

struct FakeA : A {
    ~FakeA() override { note("~fake A"); }
};

struct Counted : Ref {
    static Counted& getInstance() {
        return Singleton<Counted>::get([] { return new Counted(); });
    }
    Counted() { ++s_alive; }
    ~Counted() override { --s_alive; }
    static inline int s_alive = 0;
};

int g_switch = 0;
const Singletons::ResetHook kSwitchOffOnReset{[] { g_switch = 0; }};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSingletons();
        g_events.clear();
    }
    void TearDown() override { test::resetSingletons(); }
};

TEST_F(SingletonTest, TheTestsResetDestroysASingletonNothingListsAndTheNextUseMakesAFreshOne) {
    A::getInstance().number = 7;
    g_switch = 3;
    test::resetSingletons();
    EXPECT_EQ(Singleton<A>::peek(), nullptr);
    EXPECT_EQ(g_switch, 0);
    EXPECT_EQ(A::getInstance().number, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"make A", "clear A", "~A", "make A"}));
}

TEST_F(SingletonTest, AllAreClearedFirstThenDestroyedNewestFirstWithOneAskedForMeanwhileToo) {
    A::getInstance();
    B::getInstance();  // makes C before it is finished itself
    g_events.clear();
    test::resetSingletons();
    // B, the newest, asks for L on its way out: L is made then and goes next.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"clear C", "clear A", "~B", "make L", "~L", "~C", "~A"}));
    EXPECT_EQ(Singleton<L>::peek(), nullptr);
    EXPECT_EQ(Singleton<B>::peek(), nullptr);
    EXPECT_EQ(Singleton<C>::peek(), nullptr);
}

TEST_F(SingletonTest, AFakePutInPlaceIsDestroyedByTheResetAndTheDefaultComesBack) {
    A::getInstance();
    Singleton<A>::replace(std::make_unique<FakeA>());
    // The fake is made (its base notes "make A") before the one in place goes.
    EXPECT_EQ(g_events, (std::vector<std::string>{"make A", "make A", "~A"}));
    EXPECT_NE(dynamic_cast<FakeA*>(&A::getInstance()), nullptr);
    g_events.clear();
    test::resetSingletons();
    // The fake has no clear of its own: it was given none.
    EXPECT_EQ(g_events, (std::vector<std::string>{"~fake A", "~A"}));
    EXPECT_EQ(dynamic_cast<FakeA*>(&A::getInstance()), nullptr);

    Singleton<A>::destroy();
    g_events.clear();
    test::resetSingletons();
    EXPECT_TRUE(g_events.empty()) << "destroyed alone, it is off the list";
}

TEST_F(SingletonTest, AReferenceCountedOneLosesTheListsReferenceOnly) {
    Ref* held = &Counted::getInstance();
    held->retain();
    test::resetSingletons();
    EXPECT_EQ(Counted::s_alive, 1);
    EXPECT_NE(&Counted::getInstance(), held);
    held->release();
    test::resetSingletons();
    EXPECT_EQ(Counted::s_alive, 0);
}

WINGFIRE_CHILD(MakeProbesAndExit) {
    g_eventFile = args.at(0);
    A::getInstance();
    B::getInstance();
    return 0;  // main returns: the list is torn down at exit
}

TEST_F(SingletonTest, AtExitEverySingletonIsClearedThenDestroyedNewestFirst) {
    const std::string file = ::testing::TempDir() + "singleton-exit-events";
    std::remove(file.c_str());
    ASSERT_EQ(child::run("MakeProbesAndExit", {file}), 0);
    std::ifstream in(file);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{"make A", "make C", "make B", "clear C", "clear A",
                                                "~B", "make L", "~L", "~C", "~A"}));
    std::remove(file.c_str());
}

}  // namespace
}  // namespace engine

/*
 * Checks the ownership rules of reference-counted objects: what the autorelease pool holds, when a
 * drain frees it, and how an owning pointer changes the count. A counting object records
 * construction and destruction in static counters, and the tests compare these with the reference
 * count after each step. The pool and counters outlive a single test, so the fixture empties and
 * zeroes them around each one.
 */
#include <gtest/gtest.h>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace engine {
namespace {

// Counts its live instances, so tests can see exactly when an object dies.
class Tracked : public Ref {
public:
    static inline int s_alive = 0;
    static inline int s_initCalls = 0;

    Tracked() { ++s_alive; }
    ~Tracked() override { --s_alive; }

    // The value is stored even on failure; the result alone tells the creator whether to keep the
    // object.
    bool init(bool succeed, int value) {
        ++s_initCalls;
        m_value = value;
        return succeed;
    }
    [[nodiscard]] int value() const { return m_value; }

private:
    int m_value = 0;
};

// Hands its heir to the pool from its destructor, as a node dropping its last child can.
class TrackedHolder : public Ref {
public:
    // Takes no reference of its own: the caller must have retained the heir once for the
    // destructor to hand over.
    explicit TrackedHolder(Tracked* heir) : m_heir(heir) {}
    ~TrackedHolder() override { m_heir->autorelease(); }

private:
    Tracked* m_heir;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drain before zeroing, or a leftover object dying later would take the count below zero.
        AutoreleasePool::getInstance().drain();
        Tracked::s_alive = 0;
        Tracked::s_initCalls = 0;
    }
    void TearDown() override {
        // Objects that only the pool still holds die here, so whatever is alive afterwards has a
        // reference nobody gave back.
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(Tracked::s_alive, 0) << "an object leaked";
    }
};

TEST_F(RefTest, AutoreleasedObjectsLiveUntilTheDrain) {
    AutoreleasePool& pool = AutoreleasePool::getInstance();
    Tracked* kept = createAutoreleased<Tracked>(true, 1);
    Tracked* dropped = createAutoreleased<Tracked>(true, 2);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    // Count 2, the pool's and this one; the drain takes one from each object, which leaves 1 here
    // and frees the other.
    kept->retain();
    EXPECT_EQ(Tracked::s_alive, 2);
    EXPECT_TRUE(pool.contains(kept));
    EXPECT_EQ(pool.size(), 2u);

    pool.drain();
    EXPECT_EQ(Tracked::s_alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FALSE(pool.contains(kept));
    EXPECT_EQ(kept->value(), 1);
    kept->release();
    EXPECT_EQ(Tracked::s_alive, 0);
}

TEST_F(RefTest, EveryAutoreleaseIsOneRelease) {
    auto* object = createAutoreleased<Tracked>(true, 0);
    object->retain();
    object->retain();
    // Adds a second pool entry without touching the count: 1 + 2 retains = 3, and the drain
    // releases twice, leaving 1.
    object->autorelease();
    EXPECT_EQ(object->getReferenceCount(), 3u);
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

TEST_F(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    AutoreleasePool& pool = AutoreleasePool::getInstance();
    auto* heir = createAutoreleased<Tracked>(true, 7);
    heir->retain();  // one reference for the pool now, one for the holder's destructor
    (new TrackedHolder(heir))->autorelease();

    // The heir goes from 2 to 1, then the dying holder queues it again; that new entry must not be
    // handled in this same drain.
    pool.drain();
    EXPECT_EQ(Tracked::s_alive, 1) << "the heir went with the first drain";
    EXPECT_TRUE(pool.contains(heir));
    pool.drain();
    EXPECT_EQ(Tracked::s_alive, 0);
}

TEST_F(RefTest, CreateAutoreleasedReturnsNullAndFreesWhenInitFails) {
    Tracked* object = createAutoreleased<Tracked>(false, 3);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Tracked::s_initCalls, 1);
    EXPECT_EQ(Tracked::s_alive, 0) << "the failed object must be freed at once, not at the drain";
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(RefTest, RefPtrOwnsOneReferenceForItsLifetime) {
    auto* object = createAutoreleased<Tracked>(true, 0);
    {
        RefPtr<Tracked> first(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        RefPtr<Tracked> copy = first;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        // A move hands the reference over, so the count stays at 3 and the source ends up empty.
        RefPtr<Tracked> moved = std::move(copy);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.get(), object);
        EXPECT_TRUE(moved == first);

        // Drops the pool's reference, 3 to 2; the two left belong to first and moved.
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(Tracked::s_alive, 1) << "owning pointers keep the object past the drain";

        // Self-assignment and reassignment keep the count right.
        // Through a second name, as real self-assignment happens (and clang warns on the plain
        // form).
        const RefPtr<Tracked>& same = first;
        first = same;
        EXPECT_EQ(object->getReferenceCount(), 2u);
        moved = nullptr;
        EXPECT_EQ(object->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Tracked::s_alive, 0);
}

TEST_F(RefTest, AnAdoptingRefPtrOwnsTheReferenceItWasGiven) {
    auto* object = new Tracked;
    ASSERT_TRUE(object->init(true, 0));
    {
        // The count of 1 that construction gave is taken over without a retain; a plain RefPtr
        // would make it 2 and leak the object.
        RefPtr<Tracked> owner = RefPtr<Tracked>::adopt(object);
        EXPECT_EQ(object->getReferenceCount(), 1u);
        RefPtr<Tracked> copy = owner;
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Tracked::s_alive, 0) << "the adopted reference is released with the pointer";
    EXPECT_FALSE(RefPtr<Tracked>::adopt(nullptr));
}

}  // namespace
}  // namespace engine

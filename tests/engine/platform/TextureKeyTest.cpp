/*
 * Checks a four-part key held in static state, together with a flag that tells whether the key was
 * complete when the first texture load was noted. Parts may come in any order, and indices outside
 * 0 to 3 are ignored. As the state is shared by the whole process, the fixture resets it around
 * each test, and the table test also resets it between its cases.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/TextureKey.h"

namespace engine {
namespace {

class TextureKeyTest : public ::testing::Test {
protected:
    void SetUp() override { TextureKey::reset(); }
    void TearDown() override { TextureKey::reset(); }
};

TEST_F(TextureKeyTest, PartsLandAtTheirIndices) {
    // Set out of order on purpose: index 3 comes before 0 and 1. The parts for -1 and 4 must leave
    // no trace, and index 2 stays unset and reads as 0.
    TextureKey::setKeyPart(0xd3a1c2b4u, 3);
    TextureKey::setKeyPart(0x11111111u, 0);
    TextureKey::setKeyPart(0xdeadbeefu, -1);
    TextureKey::setKeyPart(0xdeadbeefu, 4);
    TextureKey::setKeyPart(0x22222222u, 1);
    EXPECT_FALSE(TextureKey::isComplete());
    EXPECT_EQ(TextureKey::getKey(),
              (std::array<std::uint32_t, 4>{0x11111111u, 0x22222222u, 0, 0xd3a1c2b4u}));
    // A part of value 0 counts as set.
    TextureKey::setKeyPart(0, 2);
    // The key reads the same as before, so completeness follows from which parts were set and not
    // from their values.
    EXPECT_TRUE(TextureKey::isComplete());
    EXPECT_EQ(TextureKey::getKey(),
              (std::array<std::uint32_t, 4>{0x11111111u, 0x22222222u, 0, 0xd3a1c2b4u}));
}

TEST_F(TextureKeyTest, RemembersWhetherTheKeyCameBeforeTheFirstLoad) {
    auto setAll = [] {
        for (int i = 0; i < 4; ++i)
            TextureKey::setKeyPart(0x1000u + static_cast<std::uint32_t>(i), i);
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        bool before;
    };
    // The first load decides for good. With three parts set at that moment the answer is false,
    // and neither the fourth part nor a second load changes it. Without a load it is false as
    // well, even with a full key.
    const Case cases[] = {
        {"key, then loads",
         [&] {
             setAll();
             TextureKey::noteTextureLoad();
             TextureKey::noteTextureLoad();
         },
         true},
        {"no load yet", [&] { setAll(); }, false},
        {"load before any key",
         [&] {
             TextureKey::noteTextureLoad();
             setAll();
             TextureKey::noteTextureLoad();
         },
         false},
        {"three parts, a load, the fourth part",
         [&] {
             for (int i = 0; i < 3; ++i) TextureKey::setKeyPart(1, i);
             TextureKey::noteTextureLoad();
             TextureKey::setKeyPart(1, 3);
             TextureKey::noteTextureLoad();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so without this a case would inherit the parts and
        // the noted load of the one before.
        TextureKey::reset();
        c.run();
        EXPECT_EQ(TextureKey::wasSetBeforeFirstLoad(), c.before);
    }
    TextureKey::reset();
    EXPECT_FALSE(TextureKey::isComplete());
    EXPECT_EQ(TextureKey::getKey(), (std::array<std::uint32_t, 4>{}));
}

}  // namespace
}  // namespace engine

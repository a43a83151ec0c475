/*
 * Checks what each pick-up does to the player's plane: extra bullets, shield, repair, missiles,
 * rapid fire, score, balances and sounds. Most tests call gainItem with a kind and a score, move
 * the simulated clock and read the plane's fields, its timers or the recorded shots. The timed
 * effects run on timers of the plane, so the checks sit just before and just after the moment a
 * timer ends. A second pick-up restarts the full time, and death cancels the effects so that a
 * revived plane has its own bullet counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/KeyValueStore.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

class CPlayerPowerUpTest : public BattleTest {
protected:
    /// A quiet battle with plane `plane` at its start, its own fire stopped.
    void bootPlane(int plane = 1) {
        bootBattle(0, plane);
        parkPlayer();
        // With the enemy layer's timers stopped, its scheduled work cannot disturb the timings
        // measured on the plane.
        enemies()->unscheduleAllCallbacks();
        // Set last, so that this position holds whatever the calls above did to the plane.
        player()->m_pSprite->setPosition(kW / 2, kH / 5);
    }

    /// The times of the volleys of main-gun bullets in `shots`.
    [[nodiscard]] static std::vector<double> volleyTimes(const std::vector<Shot>& shots, int type) {
        std::vector<double> times;
        for (const Shot& shot : shots) {
            if (shot.type != type) continue;
            // Bullets of one volley share the same time, so a time is added only when it lies more
            // than 1e-9 s after the last one kept. Six missiles at 0.1 s give one entry. The shots
            // must be in order of time.
            if (times.empty() || shot.time - times.back() > 1e-9) times.push_back(shot.time);
        }
        return times;
    }
};

TEST_F(CPlayerPowerUpTest, DoubleFireRaisesCountsUnderTheirCapsAndEndsWhereTheyStarted) {
    struct Case {
        int main;
        int side;
        int raisedMain;
        int raisedSide;
        int endMain;
        int endSide;
    };
    // In these rows a main count up to 5 and a side count up to 4 gain two, while 6 and 5 gain
    // nothing. In the third row only the side guns go from 3 to 5, so only they may drop again at
    // the end; taking two off the main gun as well would leave it with 4.
    const std::vector<Case> cases = {
        {3, 2, 5, 4, 3, 2},  // plane 1
        {5, 4, 7, 6, 5, 4},  // both at their caps are still raised
        {6, 3, 6, 5, 6, 3},  // plane 6: the end takes off only what the pick-up added
        {6, 5, 6, 5, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.main << ", " << c.side);
        bootPlane();
        CPlayerSprite* plane = player();
        plane->m_iBulletCount = c.main;
        plane->m_iWingBulletCount = c.side;
        plane->gainItem(1, 10);
        EXPECT_EQ(plane->m_iScore, 10);
        EXPECT_EQ(plane->m_iBulletCount, c.raisedMain);
        EXPECT_EQ(plane->m_iWingBulletCount, c.raisedSide);
        // One frame short of 10 s the raise must still hold; the next step ends it.
        platform().advance(10.0 - 1.0 / 60);
        EXPECT_EQ(plane->m_iBulletCount, c.raisedMain);
        step();
        EXPECT_EQ(plane->m_iBulletCount, c.endMain);
        EXPECT_EQ(plane->m_iWingBulletCount, c.endSide);
        EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::changShootType));
        engine::Director::getInstance().reset();
    }
}

TEST_F(CPlayerPowerUpTest, AShieldLasts10sAndASecondOneRestartsItsFullTime) {
    bootPlane();
    CPlayerSprite* plane = player();
    plane->gainItem(2, 10);
    ASSERT_TRUE(plane->m_bShield);
    // The body's children are told apart by tag: 0 is the still shield image, 1 the animated one,
    // and 2 the muzzle flash that must outlive the shield.
    engine::Node* still = plane->m_pSprite->getChildByTag(0);
    engine::Node* animated = plane->m_pSprite->getChildByTag(1);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(animated, nullptr);
    // The integer division comes before the cast, so an odd width of 151 would give 75 and not
    // 75.5.
    const Vec2 centre(static_cast<float>(plane->m_iWidth / 2),
                      static_cast<float>(plane->m_iHeight / 2));
    for (engine::Node* image : {still, animated}) {
        EXPECT_EQ(image->getPosition(), centre);
        EXPECT_FLOAT_EQ(image->getScale(), 3.0f);
    }
    // The still image shows the last frame; the other cycles from the first.
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(still)->getSpriteFrame(),
              frames.getSpriteFrameByName("Shield_10.png"));
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(animated)->getSpriteFrame(),
              frames.getSpriteFrameByName("Shield_01.png"));
    EXPECT_EQ(still->getLocalZOrder(), 1);
    EXPECT_EQ(animated->getLocalZOrder(), 2);
    EXPECT_EQ(still->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(animated->getNumberOfRunningActions(), 1u);

    platform().advance(6.0);
    // The second shield comes at 6 s. The check 9.9 s later is 15.9 s after the first pick-up, so
    // the shield is still up only if its time was restarted. The last 0.15 s goes past the new
    // end.
    plane->gainItem(2, 10);
    // The same node is found again: a second shield reuses the images instead of stacking new ones
    // on the body.
    EXPECT_EQ(plane->m_pSprite->getChildByTag(0), still);
    platform().advance(9.9);
    EXPECT_TRUE(plane->m_bShield);
    platform().advance(0.15);
    EXPECT_FALSE(plane->m_bShield);
    EXPECT_EQ(plane->m_pSprite->getChildByTag(0), nullptr);
    EXPECT_EQ(plane->m_pSprite->getChildByTag(1), nullptr);
    // The muzzle flash is left alone.
    EXPECT_NE(plane->m_pSprite->getChildByTag(2), nullptr);

    // A fresh shield after the end lasts its 10 s again.
    plane->gainItem(2, 10);
    platform().advance(9.9);
    EXPECT_TRUE(plane->m_bShield);
    platform().advance(0.15);
    EXPECT_FALSE(plane->m_bShield);
}

TEST_F(CPlayerPowerUpTest, RepairHealsAThirdOfTheFullHitPointsUpToTheFull) {
    bootPlane();
    CPlayerSprite* plane = player();
    struct Case {
        int hp;
        int max;
        int healed;
    };
    // A repair adds the integer third of the maximum and stops at the maximum: 1 + 333 = 334,
    // while 900 + 333 is cut to 1000. Negative hit points are healed from where they are, -200 +
    // 333 = 133. With a maximum of 2 the third is 0, and 10 is brought down to 2.
    for (const Case& c : {Case{1, 1000, 334}, Case{1000, 1000, 1000}, Case{900, 1000, 1000},
                          Case{500, 1000, 833}, Case{-200, 1000, 133}, Case{10, 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.hp << " of " << c.max);
        plane->m_iHp = c.hp;
        plane->m_iMaxHp = c.max;
        plane->gainItem(3, 30);
        EXPECT_EQ(plane->m_iHp, c.healed);
    }
}

TEST_F(CPlayerPowerUpTest, MissilesFireElevenVolleysOfSixASecondApart) {
    bootPlane();
    CPlayerSprite* plane = player();
    plane->gainItem(4, 50);
    EXPECT_EQ(plane->m_iScore, 50);
    // Twelve seconds are recorded although the last volley is due at 10.1 s, so a twelfth volley
    // at 11.1 s would be noticed.
    const std::vector<Shot> shots = recordShots(12.0);
    const std::vector<double> times = volleyTimes(shots, 13);
    ASSERT_EQ(times.size(), 11u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], 0.1 + static_cast<double>(i), 1e-9);
    }
    // This counts shots of all types: 11 volleys of 6 make 66, so nothing but missiles was fired
    // in that time.
    ASSERT_EQ(shots.size(), 66u);
    const float half = static_cast<float>(plane->m_iWidth) / 2;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].kind, 9);
        // The first three missiles of a volley leave from the left edge of the body, the other
        // three from the right edge.
        EXPECT_FLOAT_EQ(shots[i].at.x, kW / 2 + (i < 3 ? -half : half));
        EXPECT_FLOAT_EQ(shots[i].at.y, kH / 5 - 40);
    }
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::shootMissile));
}

TEST_F(CPlayerPowerUpTest, RapidFireFires101VolleysAt01sThenNormalFireResumes) {
    bootPlane();
    CPlayerSprite* plane = player();
    plane->gainItem(5, 50);
    EXPECT_EQ(plane->m_iScore, 50);
    const std::vector<double> times = volleyTimes(recordShots(11.0), plane->m_iBulletType);
    // The checks below read up to index 103: 101 rapid volleys and the first three normal ones.
    ASSERT_GE(times.size(), 104u);
    for (std::size_t i = 0; i < 101; ++i) {
        // The volleys run from 0.1 s to 10.1 s, which makes 101 and not 100. Normal fire then
        // needs a full 0.2 s interval before its first volley at 10.3 s.
        EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i + 1), 1e-6);
    }
    // Normal fire every 0.2 s from 10.1 s on.
    EXPECT_NEAR(times[101], 10.3, 1e-6);
    EXPECT_NEAR(times[102], 10.5, 1e-6);
    EXPECT_NEAR(times[103], 10.7, 1e-6);
    EXPECT_TRUE(plane->isScheduled(&CPlayerSprite::shoot));
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::setSpeed));
}

TEST_F(CPlayerPowerUpTest, PickUpSoundsPlayOnlyWithAudioOnAndEffectsApplyEither) {
    struct Case {
        int kind;
        std::vector<std::string> sounds;
    };
    // Kind 5 has no sound of its own, and 9 is a kind without an effect; both still add to the
    // score.
    const std::vector<Case> cases = {
        {0, {"Music/GainGold.mp3"}},    {1, {"Music/GainJewel.mp3"}},
        {2, {"Music/GainJewel.mp3"}},   {3, {"Music/GainJewel.mp3"}},
        {4, {"Music/GainMissile.mp3"}}, {5, {}},
        {6, {"Music/GainGold.mp3"}},    {9, {}},
    };
    for (bool audioOn : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " audio " << audioOn);
            bootPlane();
            Config::sharedConfig()->updateAudioState(audioOn);
            GameData* data = GameData::shareGameData();
            const int money = data->m_iMoney;
            const int coin = data->m_iCoin;
            // Clears what booting the battle played, so that only the pick-up's sounds remain to
            // be compared.
            audio().clearCalls();
            // The score 7 belongs to none of the items, which shows that gainItem adds the number
            // it is given whatever the kind.
            player()->gainItem(c.kind, 7);

            std::vector<std::string> played;
            for (const auto& call : audio().takeEffectsStarted()) played.push_back(call.file);
            EXPECT_EQ(played, audioOn ? c.sounds : std::vector<std::string>{});
            EXPECT_EQ(player()->m_iScore, 7);
            EXPECT_EQ(data->m_iCoin, coin + (c.kind == 0 ? 2 : 0));
            EXPECT_EQ(data->m_iMoney, money + (c.kind == 6 ? 2 : 0));
            EXPECT_EQ(player()->m_bShield, c.kind == 2);
            EXPECT_EQ(player()->isScheduled(&CPlayerSprite::shootMissile), c.kind == 4);
            EXPECT_EQ(player()->isScheduled(&CPlayerSprite::setSpeed), c.kind == 5);
            engine::Director::getInstance().reset();
        }
    }
}

TEST_F(CPlayerPowerUpTest, ASecondPickUpOfARunningPowerUpRunsItsFullTimeFromThen) {
    struct Case {
        int kind;
        const char* name;
        // Seconds the power-up runs after its pick-up.
        double seconds;
        // Tells from the plane's state alone whether the effect is on, so that one loop can check
        // effects kept in counts, a flag or a timer.
        std::function<bool(const CPlayerSprite&)> running;
    };
    // Missiles and rapid fire last 10.1 s and not 10, as their last volley is fired at 10.1 s.
    const std::vector<Case> cases = {
        {CItemSprite::kWeapon, "double fire", 10.0,
         [](const CPlayerSprite& p) { return p.m_iBulletCount > 3 || p.m_iWingBulletCount > 2; }},
        {CItemSprite::kShield, "shield", 10.0, [](const CPlayerSprite& p) { return p.m_bShield; }},
        {CItemSprite::kMissiles, "missiles", 10.1,
         [](const CPlayerSprite& p) { return p.isScheduled(&CPlayerSprite::shootMissile); }},
        {CItemSprite::kRapidFire, "rapid fire", 10.1,
         [](const CPlayerSprite& p) { return p.isScheduled(&CPlayerSprite::setSpeed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootPlane();
        CPlayerSprite* plane = player();
        // Picked up as a player picks it up: the item flies into the plane.
        auto pickUp = [&] {
            // The item is made where the plane is now, so the one step that follows collects it.
            const Vec2 at = plane->m_pSprite->getPosition();
            items()->createItem(c.kind, at.x, at.y);
            step();
        };
        pickUp();
        platform().advance(5.0);
        pickUp();
        ASSERT_TRUE(c.running(*plane));
        // This is 5 + 9.75 = 14.75 s after the first pick-up for double fire, well past its own
        // end. The 0.5 s added below then ends 0.25 s after the second pick-up's time.
        platform().advance(c.seconds - 0.25);
        EXPECT_TRUE(c.running(*plane)) << "ended with the first pick-up's time";
        platform().advance(0.5);
        EXPECT_FALSE(c.running(*plane)) << "still running after the second pick-up's time";
        // Plane 1 flies its own counts again.
        EXPECT_EQ(plane->m_iBulletCount, 3);
        EXPECT_EQ(plane->m_iWingBulletCount, 2);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CPlayerPowerUpTest, DeathEndsEveryPowerUpAndARevivedPlaneFliesWithItsOwnCounts) {
    bootPlane();
    CPlayerSprite* plane = player();
    plane->gainItem(1, 10);
    plane->gainItem(1, 10);
    plane->gainItem(2, 10);
    plane->gainItem(4, 50);
    // Two double fires in a row add up, 3 to 5 to 7, so the plane dies with counts far from its
    // own.
    ASSERT_EQ(plane->m_iBulletCount, 7);
    // Damage equal to all its hit points kills the plane, and the power-up timers must be gone at
    // once, before the explosion has finished.
    plane->hurt(plane->m_iHp);
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::changShootType));
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::clearShield));
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::shootMissile));
    // Called directly in place of waiting for the explosion to end; this is the point after which
    // the shield flag must be off.
    plane->destroy(nullptr);
    EXPECT_FALSE(plane->m_bShield);
    plane->initAttrWithDie();
    EXPECT_EQ(plane->m_iBulletCount, 3);
    EXPECT_EQ(plane->m_iWingBulletCount, 2);
    // The result layer raised by the death paused the game; the revival resumes it.
    engine::Director::getInstance().resume();
    // A later double fire still starts from and returns to the plane's own counts.
    plane->gainItem(1, 10);
    EXPECT_EQ(plane->m_iBulletCount, 5);
    // Just past the 10 s of the new double fire. Had the revival kept raised counts, the plane
    // would not come back to 3 and 2 here.
    platform().advance(10.1);
    EXPECT_EQ(plane->m_iBulletCount, 3);
    EXPECT_EQ(plane->m_iWingBulletCount, 2);
}

}  // namespace
}  // namespace game::test

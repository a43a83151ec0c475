/*
 * Checks the player's plane by itself and in battle: its figures from the plane table, where each
 * volley starts, which bullet layer receives it, and what death and revival change. A plane
 * outside a battle stands in a plain scene and builds a bullet layer of its own at its first
 * volley; a battle's plane uses the battle's layer. Death runs in two stages: hurt hides the body
 * and stops the fire, and after the explosion a life is taken and the result layer appears.
 * Revival through initAttrWithDie then restores hit points, position and fire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "data/Config.h"
#include "game/battle/BattleTestSupport.h"
#include "kit/CGameEvents.h"

namespace game::test {
namespace {

using engine::Vec2;

class CPlayerSpriteTest : public BattleTest {
protected:
    /// A plane as the hangar shows it: outside a battle, on the stage of a plain scene.
    CPlayerSprite* hangarPlane(int type) {
        launch({kW, kH});
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance().replaceScene(scene);
        // The step lets the new scene take the stage before the plane is added, so the plane
        // enters a running scene and its fire timer counts from then.
        step();
        CPlayerSprite* plane = CPlayerSprite::create(type);
        scene->addChild(plane);
        return plane;
    }

    /// The start x of every bullet of one volley, sorted, relative to the body.
    static std::vector<float> volleyOffsets(CPlayerSprite* plane) {
        std::vector<float> xs;
        for (CBulletSprite* bullet : liveBullets(plane->m_pBulletLayer.get())) {
            // Subtracting the body's position leaves offsets that do not depend on where the plane
            // stands.
            xs.push_back(bullet->m_pSprite->getPositionX() - plane->m_pSprite->getPositionX());
        }
        // Sorted, so the comparison does not depend on the order in which the bullets were made.
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

TEST_F(CPlayerSpriteTest, TakesItsFiguresFromThePlaneTable) {
    launch({kW, kH});
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    // The table has planes 1 to 6, and each is checked against its own row, so a change of figures
    // in the table does not break the test.
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        CPlayerSprite* plane = CPlayerSprite::create(type);
        ASSERT_NE(plane, nullptr);
        const PlaneType& row = table.at(type);
        EXPECT_EQ(plane->m_plane, row);
        EXPECT_EQ(plane->m_iType, type);
        EXPECT_EQ(plane->m_iHp, row.hp);
        EXPECT_EQ(plane->m_iMaxHp, row.hp);
        EXPECT_EQ(plane->m_iAttack, row.ap);
        EXPECT_FLOAT_EQ(plane->m_fShootInterval, row.shootspace);
        EXPECT_EQ(plane->m_iBulletType, row.bullettype);
        EXPECT_EQ(plane->m_iBulletCount, row.bulletnum);
        EXPECT_EQ(plane->m_iWingBulletType, row.wingbullettype);
        EXPECT_EQ(plane->m_iWingBulletCount, row.wingbulletnum);
        EXPECT_STREQ(plane->m_szImage, row.picture.c_str());
        EXPECT_EQ(plane->m_iLives, 3);
        EXPECT_EQ(plane->m_iScore, 0);
        EXPECT_EQ(plane->m_iDirection, 1);
        EXPECT_FALSE(plane->m_bShield);
        EXPECT_FALSE(plane->m_bWin);

        ASSERT_NE(plane->m_pSprite, nullptr);
        EXPECT_EQ(plane->m_pSprite->getParent(), plane);
        EXPECT_EQ(plane->m_pSprite->getLocalZOrder(), 1);
        EXPECT_EQ(plane->m_pSprite->getPictureName(), row.picture);
        EXPECT_EQ(plane->m_iWidth, static_cast<int>(plane->m_pSprite->getContentSize().width));
        EXPECT_GT(plane->m_iHeight, 0);
        EXPECT_EQ(plane->m_pSprite->getPosition(), Vec2(kW / 2, kH / 5));

        // Types 1 to 3 carry two wingman images beside the body.
        if (type <= 3) {
            ASSERT_NE(plane->m_pLeftWing, nullptr);
            ASSERT_NE(plane->m_pRightWing, nullptr);
            const float w = plane->m_pLeftWing->getContentSize().width;
            EXPECT_GT(w, 0);
            EXPECT_EQ(plane->m_pLeftWing->getParent(), plane->m_pSprite);
            // Positions are relative to the body's lower left corner. Half a wing's width to the
            // left of it, or to the right of the far side, places the images beside the body
            // without overlap.
            EXPECT_EQ(plane->m_pLeftWing->getPosition(), Vec2(-w / 2, 0));
            EXPECT_EQ(plane->m_pRightWing->getPosition(),
                      Vec2(static_cast<float>(plane->m_iWidth) + w / 2, 0));
        } else {
            EXPECT_EQ(plane->m_pLeftWing, nullptr);
            EXPECT_EQ(plane->m_pRightWing, nullptr);
        }

        // The muzzle flash sits behind the body at its top centre.
        engine::Node* flash = plane->m_pSprite->getChildByTag(2);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getLocalZOrder(), -2);
        // The top centre uses the integer half of the width, as the shield images do.
        EXPECT_EQ(flash->getPosition(), Vec2(static_cast<float>(plane->m_iWidth / 2),
                                             static_cast<float>(plane->m_iHeight)));
        EXPECT_EQ(flash->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(CPlayerSpriteTest, AnUnknownTypeGetsAnEmptyBodyAndNoBullets) {
    CPlayerSprite* plane = hangarPlane(42);
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(plane->m_pSprite, nullptr);
    EXPECT_EQ(plane->m_iWidth, 0);
    step(30);
    // The layer exists only because a volley was fired, so its being empty shows that the plane
    // did shoot but had no bullets to make.
    ASSERT_NE(plane->m_pBulletLayer, nullptr);
    EXPECT_TRUE(liveBullets(plane->m_pBulletLayer.get()).empty());
}

TEST_F(CPlayerSpriteTest, AHangarPlaneFiresIntoABulletLayerOfItsOwn) {
    CPlayerSprite* plane = hangarPlane(1);
    ASSERT_EQ(plane->m_pBulletLayer, nullptr);
    // The first volley comes one interval (0.2 s) after the plane enters.
    step(11);
    EXPECT_EQ(plane->m_pBulletLayer, nullptr);
    // Eleven frames are 11/60 s, just under the interval; the twelfth completes 0.2 s. The layer
    // is therefore built by the first volley and not with the plane.
    step(1);
    CBulletManager* own = plane->m_pBulletLayer.get();
    ASSERT_NE(own, nullptr);
    // Tag 2 among the plane's own children is the bullet layer; the muzzle flash also has tag 2,
    // but as a child of the body.
    EXPECT_EQ(plane->getChildByTag(2), own);
    EXPECT_EQ(own->getLocalZOrder(), 0);
    // Plane 1: three main bullets, then two side guns of two.
    EXPECT_EQ(liveBullets(own).size(), 7u);
    step(12);
    EXPECT_EQ(plane->m_pBulletLayer, own);
    EXPECT_EQ(liveBullets(own).size(), 14u);
    // The body and one layer: the second volley used the existing layer and did not add another.
    EXPECT_EQ(plane->getChildrenCount(), 2u);
}

TEST_F(CPlayerSpriteTest, VolleyPositionsFollowThePlaneType) {
    struct Case {
        int type;
        int count;
        std::vector<float> offsets;
    };
    // Offsets are x distances from the body's centre and need not be symmetric: type 2 with two
    // bullets starts them at -30 and 10. The count is not the number of bullets for every type
    // either, as type 3 with a count of 3 fires two. Types 1 and 5 fire all theirs from the
    // centre.
    const std::vector<Case> cases = {
        {2, 4, {-60, -20, 20, 60}},
        {2, 2, {-30, 10}},
        {2, 1, {0}},
        {6, 2, {-30, -10}},
        {6, 4, {-30, -10, 10, 30}},
        {6, 1, {10}},
        {3, 3, {-40, 40}},
        {3, 4, {-40, -40, 40, 40}},
        {1, 3, {0, 0, 0}},
        {5, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " count " << c.count);
        engine::Director::getInstance().reset();
        CPlayerSprite* plane = hangarPlane(c.type);
        // With the timer off and shoot called by hand, the layer holds exactly one volley. No
        // frame passes before the check, so the bullets are still at their start.
        plane->unschedule(&CPlayerSprite::shoot);
        plane->m_iBulletCount = c.count;
        // Without side guns the offsets are those of the main gun alone.
        plane->m_iWingBulletCount = 0;
        plane->m_pSprite->setPosition(300, 200);
        plane->shoot(0);
        EXPECT_EQ(volleyOffsets(plane), c.offsets);
        for (CBulletSprite* bullet : liveBullets(plane->m_pBulletLayer.get())) {
            EXPECT_EQ(bullet->m_iTrackKind, 4);
            EXPECT_EQ(bullet->m_iBulletType, plane->m_iBulletType);
            EXPECT_FLOAT_EQ(bullet->m_pSprite->getPositionY(), 200);
        }
    }
}

TEST_F(CPlayerSpriteTest, SideGunsFireFromTheWingmanImagesOrAThirdOfTheBody) {
    // Type 2 stands for planes with wingman images, type 5 for those without, which fire from a
    // third of the body's width to either side.
    for (int type : {2, 5}) {
        SCOPED_TRACE(type);
        engine::Director::getInstance().reset();
        CPlayerSprite* plane = hangarPlane(type);
        plane->unschedule(&CPlayerSprite::shoot);
        plane->m_iBulletCount = 0;
        plane->m_pSprite->setPosition(300, 200);
        plane->shoot(0);

        const float body = plane->m_pSprite->getContentSize().width;
        float left = -body / 3;
        float right = body / 3;
        if (type <= 3) {
            // The centre of a wing image lies half the body plus half the wing away from the
            // body's centre.
            left = -body / 2 - plane->m_pLeftWing->getContentSize().width / 2;
            right = body / 2 + plane->m_pRightWing->getContentSize().width / 2;
        }
        const std::vector<CBulletSprite*> shots = liveBullets(plane->m_pBulletLayer.get());
        ASSERT_EQ(shots.size(), static_cast<std::size_t>(2 * plane->m_iWingBulletCount));
        // The left gun's bullets are made first, so the first half of the list is the left side.
        const std::size_t half = shots.size() / 2;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE(i);
            const bool isLeft = i < half;
            EXPECT_EQ(shots[i]->m_iTrackKind,
                      isLeft ? plane->m_plane.leftwingshoot : plane->m_plane.rightwingshoot);
            EXPECT_EQ(shots[i]->m_iBulletType, plane->m_iWingBulletType);
            EXPECT_FLOAT_EQ(shots[i]->m_pSprite->getPositionX(), 300 + (isLeft ? left : right));
            // Side guns start 20 below the body's centre: 200 - 20 = 180.
            EXPECT_FLOAT_EQ(shots[i]->m_pSprite->getPositionY(), 180);
        }
    }
}

TEST_F(CPlayerSpriteTest, TheBattlePlaneFiresIntoTheBattlesBulletLayer) {
    bootBattle(0, 4);
    EXPECT_EQ(player()->m_pBulletLayer, bullets());
    step(12);
    // No layer under tag 2 means that the plane did not build its own beside the battle's.
    EXPECT_EQ(player()->getChildByTag(2), nullptr);
    // Plane 4: four main bullets and two side guns of three.
    EXPECT_EQ(liveBullets(bullets()).size(), 10u);
}

TEST_F(CPlayerSpriteTest, APlaneBuiltWhileABattleIsShownFiresIntoItsOwnLayerOnceItIsGone) {
    // The hangar is built while the battle is still on the stage, then the battle is freed.
    bootBattle();
    step();
    // Kept only to compare addresses; the battle and its layer are gone by then, so it must not be
    // dereferenced.
    const CBulletManager* battleBullets = bullets();
    CGameEvents::startFlipInterface(3);
    platform().advance(1.0);
    // The global pointer has to be cleared with the battle, or planes that are still alive could
    // go on firing into a freed layer.
    ASSERT_EQ(CGameManager::m_pBulletManager, nullptr);

    std::vector<CPlayerSprite*> planes;
    // Planes may sit at any depth of the scene, so the whole tree is walked. The lambda calls
    // itself, which is why it is held in a std::function.
    std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
        if (auto* plane = dynamic_cast<CPlayerSprite*>(node)) planes.push_back(plane);
        for (engine::Node* child : node->getChildren()) collect(child);
    };
    collect(engine::Director::getInstance().getRunningScene());
    ASSERT_FALSE(planes.empty());
    platform().advance(0.5);
    for (CPlayerSprite* plane : planes) {
        SCOPED_TRACE(plane->m_iType);
        ASSERT_TRUE(plane->m_pBulletLayer);
        EXPECT_NE(plane->m_pBulletLayer.get(), battleBullets);
        EXPECT_EQ(plane->m_pBulletLayer->getParent(), plane);
        EXPECT_FALSE(liveBullets(plane->m_pBulletLayer.get()).empty());
    }
}

TEST_F(CPlayerSpriteTest, DeathTakesALifeAndRaisesTheResultLayer) {
    bootBattle();
    CPlayerSprite* plane = player();
    plane->m_bShield = true;
    plane->m_iHp = 30;
    // The damage kills the plane although its shield flag is set, so hurt itself does not take the
    // shield into account.
    plane->hurt(30);
    EXPECT_FALSE(plane->m_pSprite->isVisible());
    EXPECT_FALSE(plane->isScheduled(&CPlayerSprite::shoot));
    // Right after the hit there is no result layer yet; it comes only when the explosion has
    // ended, within the 1.4 s below.
    EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());

    platform().advance(1.4);
    EXPECT_TRUE(plane->m_bRemoved);
    EXPECT_FALSE(plane->m_bShield);
    // A plane starts with 3 lives, so one death leaves 2, and with lives left the defeat music
    // stays silent.
    EXPECT_EQ(plane->m_iLives, 2);
    EXPECT_EQ(plane->m_pExplosion, nullptr);
    EXPECT_EQ(plane->getChildrenCount(), 1u);  // the body alone
    EXPECT_EQ(plane->m_pSprite->getChildByTag(2), nullptr);
    EXPECT_NE(audio().getMusicFile(), "Music/GameOver.mp3");
    const std::vector<CGameOver*> results = childrenOf<CGameOver>(battle());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->getLocalZOrder(), 20);

    // Revival: visible, full hit points, back at the start and firing.
    plane->m_pSprite->setPosition(10, 10);
    plane->initAttrWithDie();
    EXPECT_TRUE(plane->m_pSprite->isVisible());
    EXPECT_FALSE(plane->m_bRemoved);
    EXPECT_EQ(plane->m_iHp, plane->m_iMaxHp);
    EXPECT_EQ(plane->m_pSprite->getPosition(), Vec2(kW / 2, kH / 5));
    EXPECT_TRUE(plane->isScheduled(&CPlayerSprite::shoot));
    EXPECT_NE(plane->m_pSprite->getChildByTag(2), nullptr);
}

TEST_F(CPlayerSpriteTest, TheLastLifePlaysTheDefeatMusicEvenWithSoundOff) {
    bootBattle();
    Config::sharedConfig()->updateAudioState(false);
    CPlayerSprite* plane = player();
    // With one life left this death brings the count to 0, the case in which the defeat music
    // plays.
    plane->m_iLives = 1;
    plane->hurt(plane->m_iHp);
    platform().advance(1.4);
    EXPECT_EQ(plane->m_iLives, 0);
    EXPECT_EQ(audio().getMusicFile(), "Music/GameOver.mp3");
    EXPECT_FALSE(audio().isMusicLooping());
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
}

TEST_F(CPlayerSpriteTest, ScoreAddsUpAndSoundsFollowTheAudioSetting) {
    bootBattle();
    player()->addScore(30);
    player()->addScore(12);
    EXPECT_EQ(player()->m_iScore, 42);

    // Drops the sounds played while booting, so the list below holds only what these two calls
    // started.
    audio().clearCalls();
    player()->playSound("Music/GainGold.mp3");
    Config::sharedConfig()->updateAudioState(false);
    player()->playSound("Music/GainJewel.mp3");
    // Only the first sound is listed: the second call came after audio was switched off and
    // started nothing.
    EXPECT_EQ(audio().takeEffectsStarted(),
              (std::vector<engine::RecordingAudio::Call>{{"playEffect", "Music/GainGold.mp3"}}));
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameMessage.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/core/Clock.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"

namespace game::test {
namespace {

// The money paid on the upgrade screen shows in the hangar and flies in the battle: the battle
// plane takes the figures of the owned record exactly as the hangar shows them.
class UpgradedPlaneTest : public MenuTest {
protected:
    /// The six figures the hangar's page of `type` shows: hp, ap, defend, wingman, missile and
    /// speed.
    std::array<int, 6> hangarFigures(int type) {
        engine::Layout* page = screen<PlaneLayer>()->getPageView()->getPage(type - 1);
        std::array<int, 6> shown{};
        for (int k = 0; k < 6; ++k) {
            const float y = kH / 2 - 40 - 80.0f * static_cast<float>(k % 3);
            const engine::Vec2 at(k < 3 ? kW / 2 - 80 : kW / 2 + 120, y);
            shown[static_cast<std::size_t>(k)] = -1;
            for (engine::LabelTTF* label : childrenOf<engine::LabelTTF>(page)) {
                if (near(label->getPosition(), at))
                    shown[static_cast<std::size_t>(k)] = std::stoi(label->getString());
            }
        }
        return shown;
    }

    /// From the hangar on the page of `type`, its start button, then level 0 on the map.
    void flyFromTheHangar(int type) {
        PlaneLayer* hangar = screen<PlaneLayer>();
        for (int page = 1; page < type; ++page) {
            tap(itemOf(hangar->getPageView()->getPage(page - 1), "nextplane_1.png"));
            platform().advance(0.3);
        }
        auto* menu =
            hangar->getPageView()->getPage(type - 1)->getChildByTag(PlaneLayer::kButtonMenuTag);
        tap(childrenOf<engine::MenuItemImage>(menu).front());
        waitForScreen();
        ASSERT_NE(screen<GameMapLayer>(), nullptr);
        platform().advance(1.0);  // the map's own scroll on entry
        tap(screen<GameMapLayer>()->getMapView()->getChildByTag(0));
        waitForScreen();
        ASSERT_NE(CGameManager::m_pPlayer, nullptr);
    }
};

TEST_F(UpgradedPlaneTest, TheBattlePlaneFliesTheFiguresTheHangarShows) {
    struct Case {
        const char* name;
        const char* save;  // null: a new profile
        int type;
        int hp, ap, defend;
    };
    const std::vector<Case> cases = {
        // 588,500 money of raises: hp, ap and defend at level 10.
        {"plane 1 at 10, 10, 10",
         R"([{"index":0,"index0":10,"index1":10,"index2":10,"index3":0,"index4":3,"index5":2,)"
         R"("level":1,"pos":1,"type":1}])",
         1, 2000, 20, 10},
        {"plane 3 at 3, 2",
         R"([{"index":0,"type":1},{"index":1,"index0":3,"index1":2,"index5":4,"type":3}])", 3, 1950,
         18, 0},
        // A new profile flies the table's figures, as before.
        {"new profile", nullptr, 1, 1000, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Director::getInstance().reset();
        // A battle seeded from the wall clock drops different items each run; a picked-up
        // shield or a stray hit would move the figures checked below.
        engine::Clock::setManual(1700000000);
        restartProcess();
        std::filesystem::remove(writablePath("myplane.json"));
        if (c.save != nullptr) writeFile(writablePath("myplane.json"), c.save);
        bootTo(3);
        const std::array<int, 6> shown = hangarFigures(c.type);
        EXPECT_EQ(shown[0], c.hp);
        EXPECT_EQ(shown[1], c.ap);
        EXPECT_EQ(shown[2], c.defend);

        flyFromTheHangar(c.type);
        CPlayerSprite* plane = CGameManager::m_pPlayer;
        EXPECT_EQ(plane->m_iType, c.type);
        EXPECT_EQ(plane->m_iMaxHp, shown[0]);
        EXPECT_EQ(plane->m_iHp, shown[0]);
        EXPECT_EQ(plane->m_iAttack, shown[1]);
        EXPECT_EQ(plane->m_plane.index2, shown[2]);
        EXPECT_EQ(plane->m_plane.index3, shown[3]);
        EXPECT_EQ(plane->m_plane.index4, shown[4]);
        EXPECT_EQ(plane->m_plane.index5, shown[5]);

        // A 50-point hit takes its share of the upgraded bar.
        plane->hurt(50);
        platform().step();
        EXPECT_FLOAT_EQ(CGameManager::m_pGameMessage->m_pHpBar->getPercentage(),
                        100.0f - 5000.0f / static_cast<float>(c.hp));
        // The shield lasts its upgrade level plus 10 seconds.
        plane->gainItem(2, 0);
        platform().advance(c.defend + 9.9);
        EXPECT_TRUE(plane->m_bShield);
        platform().advance(0.2);
        EXPECT_FALSE(plane->m_bShield);
    }
}

}  // namespace
}  // namespace game::test

/*
 * Scrolls an endless battle background from two copies of one picture. Each frame moves both down,
 * and a tile whose partner has slipped below zero is set one tile height above it. The step reads
 * the published player, so the scroll also holds while there is none.
 */
#include "battle/CGameMap.h"

#include <cstdlib>

#include "battle/CGameManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "kit/Backdrop.h"

namespace {
constexpr float kStep = 4.0f;
}

CGameMap* CGameMap::create() { return engine::createAutoreleased<CGameMap>(); }

bool CGameMap::init() {
    if (!Layer::init()) return false;
    removeAllChildrenWithCleanup(true);

    // Reseeds the generator for the whole process, so battles built within the same second start
    // from the same draws.
    engine::random::seed(static_cast<unsigned>(engine::Clock::nowSeconds()));
    const char* image = engine::random::next() % 2 == 0 ? "bg1.png" : "bg2.png";
    m_pTile1 = engine::Sprite::create(image);
    m_pTile2 = engine::Sprite::create(image);

    // The pictures are drawn 640 wide; only the width follows the window.
    const float scaleX = engine::Director::getInstance().getWinSize().width / Backdrop::kDrawnWidth;
    for (engine::Sprite* tile : {m_pTile1, m_pTile2}) {
        tile->setScaleX(scaleX);
        tile->setAnchorPoint({0, 0});
    }
    m_pTile1->setPosition(0, 0);
    m_pTile2->setPosition(0, kTileHeight);
    addChild(m_pTile1, 0, 1);
    addChild(m_pTile2, 0, 2);
    scheduleUpdate();
    return true;
}

void CGameMap::update(float /*dt*/) {
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player == nullptr || !player->m_pSprite->isVisible()) return;

    // Starting from 0 and 1920, frame 481 leaves the tiles at -1924 and -4. Frame 482 puts the
    // first at -4 - 4 + 1920 = 1912 and the second at -8, still 1920 apart.
    const float y1 = m_pTile1->getPositionY();
    const float y2 = m_pTile2->getPositionY();
    m_pTile1->setPositionY(y1 - kStep);
    m_pTile2->setPositionY(y2 - kStep);
    // Both checks use the positions from before the move, the upper tile's first.
    if (y2 < 0) m_pTile1->setPositionY(y2 - kStep + kTileHeight);
    if (y1 < 0) m_pTile2->setPositionY(y1 - kStep + kTileHeight);
}

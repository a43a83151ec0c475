#include "battle/actors/CEnemyManager.h"

#include "engine/scene/SpriteFrameCache.h"

CEnemyManager* CEnemyManager::create() { return engine::createAutoreleased<CEnemyManager>(); }

bool CEnemyManager::init() {
    if (!Layer::init()) return false;
    m_fSpawnCount = 0.0f;
    m_iTagCount = 0;
    m_pBatch = engine::SpriteBatchNode::create("enemy.png", 29);
    addChild(m_pBatch);
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("enemy.plist");
    return true;
}

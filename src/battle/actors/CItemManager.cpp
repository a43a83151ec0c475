#include "battle/actors/CItemManager.h"

#include "engine/scene/SpriteFrameCache.h"

CItemManager* CItemManager::create() { return engine::createAutoreleased<CItemManager>(); }

bool CItemManager::init() {
    if (!Layer::init()) return false;
    m_iTagCount = 0;
    m_pBatch = engine::SpriteBatchNode::create("item.png", 29);
    addChild(m_pBatch);
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("item.plist", "item.png");
    return true;
}

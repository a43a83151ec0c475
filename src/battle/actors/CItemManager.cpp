/*
 * Pairs each item with a body held in a separate batch node under the same tag, so that either can
 * be found from the other. Once a body is hidden, update() drops both nodes, and getFreeTag() can
 * hand the tag to a later createItem().
 */
#include "battle/actors/CItemManager.h"

#include "battle/actors/CItemSprite.h"
#include "engine/scene/SpriteFrameCache.h"

CItemManager* CItemManager::create() { return engine::createAutoreleased<CItemManager>(); }

bool CItemManager::init() {
    if (!Layer::init()) return false;
    m_iTagCount = 0;
    m_pBatch = engine::SpriteBatchNode::create("item.png", 29);
    addChild(m_pBatch);
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("item.plist", "item.png");
    scheduleUpdate();
    return true;
}

void CItemManager::createItem(int kind, float x, float y) {
    CItemSprite* item = CItemSprite::create(kind, x, y);
    if (item == nullptr) return;
    const int tag = getFreeTag();
    m_pBatch->addChild(item->m_pSprite, 1, tag);
    addChild(item, 1, tag);
}

int CItemManager::getFreeTag() {
    for (int tag = 0; tag < m_iTagCount; ++tag) {
        if (m_pBatch->getChildByTag(tag) == nullptr) return tag;
    }
    // With tags 0 to 2 all held and the mark at 3, this returns 3 and raises the mark to 4.
    return m_iTagCount++;
}

void CItemManager::update(float /*dt*/) {
    for (int tag = 0; tag < m_iTagCount; ++tag) {
        engine::Node* body = m_pBatch->getChildByTag(tag);
        if (body == nullptr || body->isVisible()) continue;
        m_pBatch->removeChild(body, true);
        removeChildByTag(tag, true);
    }
}

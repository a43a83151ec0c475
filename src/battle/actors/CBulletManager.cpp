#include "battle/actors/CBulletManager.h"

#include <algorithm>

#include "battle/actors/CBulletSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CRoleSprite.h"
#include "engine/app/Director.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {
// The boss is the enemy layer's child under this tag.
constexpr int kBossTag = 100;
}  // namespace

CBulletManager* CBulletManager::create() { return engine::createAutoreleased<CBulletManager>(); }

bool CBulletManager::init() {
    if (!Layer::init()) return false;
    m_iTagCount = 0;
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bullet.plist");
    m_pBatch = engine::SpriteBatchNode::create("bullet.png", 29);
    addChild(m_pBatch);
    scheduleUpdate();
    return true;
}

void CBulletManager::createBullet(int kind, int type, int count, float x, float y) {
    if (m_pBatch == nullptr) return;
    // Volley sizes come from level files; an absurd one must not stall the frame for ever.
    count = std::min(count, kMaxVolley);
    for (int i = 1; i <= count; ++i) {
        float startX = x;
        float startY = y;
        if (kind == 11 && count % 2 == 0) {
            startX = x + 40.0f * static_cast<float>((i - 1) % 2);
            startY = y + 80.0f * static_cast<float>((i - 1) / 2);
        }
        CBulletSprite* bullet = CBulletSprite::create(kind, type, count, i, startX, startY);
        if (bullet == nullptr) continue;
        bullet->m_pOwner = this;
        const int tag = getFreeTag();
        m_pBatch->addChild(bullet->m_pSprite, 1, tag);
        addChild(bullet, 1, tag);
        m_batchChildren = m_pBatch->getChildrenCount();
    }
}

int CBulletManager::getFreeTag() {
    if (m_pBatch != nullptr) {
        // Every tag below m_iFirstMaybeFree is held, so the search starts there instead of at 0,
        // which with thousands of bullets in the air made each new one cost thousands of
        // lookups. Only this layer adds and removes bodies; should anything else have changed
        // the batch node's child count, the search starts from 0 again.
        if (m_pBatch->getChildrenCount() != m_batchChildren) m_iFirstMaybeFree = 0;
        for (int tag = m_iFirstMaybeFree; tag < m_iTagCount; ++tag) {
            if (m_pBatch->getChildByTag(tag) == nullptr) {
                m_iFirstMaybeFree = tag;
                return tag;
            }
        }
    }
    m_iFirstMaybeFree = m_iTagCount;
    return m_iTagCount++;
}

void CBulletManager::update(float /*dt*/) {
    if (m_pBatch == nullptr) return;
    // The spent bodies are found in one walk over the batch node's children instead of a
    // lookup of every tag, and swept in tag order as before; with thousands of bullets in the
    // air the lookups cost more than the rest of the sweep.
    // A change of the batch node that this layer did not make, before its own, still counts.
    if (m_pBatch->getChildrenCount() != m_batchChildren) m_iFirstMaybeFree = 0;
    m_spentTags.clear();
    for (const engine::Node* body : m_pBatch->getChildren()) {
        if (!body->isVisible() && body->getTag() >= 0 && body->getTag() < m_iTagCount) {
            m_spentTags.push_back(body->getTag());
        }
    }
    std::sort(m_spentTags.begin(), m_spentTags.end());
    m_spentTags.erase(std::unique(m_spentTags.begin(), m_spentTags.end()), m_spentTags.end());
    for (int tag : m_spentTags) {
        engine::Node* body = m_pBatch->getChildByTag(tag);
        if (body == nullptr || body->isVisible()) continue;
        m_pBatch->removeChild(body, true);
        removeChildByTag(tag, true);
        m_iFirstMaybeFree = std::min(m_iFirstMaybeFree, tag);
    }
    m_batchChildren = m_pBatch->getChildrenCount();
}

void CBulletManager::onExit() {
    Layer::onExit();
    // The bullets go with their bodies, so that no bullet is left holding a body that the
    // batch node took with it.
    removeAllChildrenWithCleanup(true);
    m_pBatch = nullptr;
    m_targets.clear();
    m_pTargetsLayer = nullptr;
}

const std::vector<engine::RefPtr<CRoleSprite>>& CBulletManager::getEnemyTargets(
    const CEnemyManager* enemies) {
    // Each player bullet tests every enemy every frame; looking the enemies up once a frame
    // instead of once a bullet keeps a screen full of bullets cheap. Enemies are spawned by
    // timers and swept by the enemy layer's own step, both outside the bullets' steps, and any
    // change of the children or the tag count starts a new gathering in any case.
    const std::uint64_t frame = engine::Director::getInstance().getTotalFrames();
    if (enemies == m_pTargetsLayer && frame == m_targetsFrame &&
        enemies->m_iTagCount == m_targetsTagCount &&
        enemies->getChildrenCount() == m_targetsChildCount) {
        return m_targets;
    }
    m_targets.clear();
    auto gather = [&](int tag) {
        if (auto* role = dynamic_cast<CRoleSprite*>(enemies->getChildByTag(tag))) {
            m_targets.emplace_back(role);
        }
    };
    for (int tag = 0; tag < enemies->m_iTagCount; ++tag) gather(tag);
    // A layer with more than 100 enemy tags has already gathered the boss's tag in the loop.
    if (enemies->m_iTagCount <= kBossTag) gather(kBossTag);
    // The enemies move in the frame's actions, before any bullet's step, and are added only by
    // timers, after them; what changes during the steps (a hidden body, a role taken off the
    // layer) the exact test still sees, so one grid serves the whole frame.
    m_grid.build(m_targets, engine::Director::getInstance().getWinSize());
    m_pTargetsLayer = enemies;
    m_targetsFrame = frame;
    m_targetsTagCount = enemies->m_iTagCount;
    m_targetsChildCount = enemies->getChildrenCount();
    return m_targets;
}

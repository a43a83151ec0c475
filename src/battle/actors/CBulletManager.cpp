#include "battle/actors/CBulletManager.h"

#include <algorithm>

#include "battle/actors/CBulletSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CRoleSprite.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Prefetch.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {
// The boss is the enemy layer's child under this tag.
constexpr int kBossTag = 100;

engine::ActionManager& actionManager() {
    return engine::Director::getInstance().getActionManager();
}

// Steps the flights of the bullet layer it runs on, in the frame's actions; never done.
class FlightStep final : public engine::Action {
public:
    bool init() { return true; }
    void step(float dt) override {
        if (auto* layer = static_cast<CBulletManager*>(getTarget())) layer->flyBullets(dt);
    }
    [[nodiscard]] bool isDone() const override { return false; }
};
}  // namespace

CBulletManager* CBulletManager::create() { return engine::createAutoreleased<CBulletManager>(); }

bool CBulletManager::init() {
    if (!Layer::init()) return false;
    m_iTagCount = 0;
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bullet.plist");
    m_pBatch = engine::SpriteBatchNode::create("bullet.png", 29);
    addChild(m_pBatch);
    scheduleUpdate();
    runAction(engine::createAutoreleased<FlightStep>());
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
        if (bullet->m_pSprite->getParent() == m_pBatch) {
            m_tagHeld[static_cast<std::size_t>(tag)] = 1;
            fly(bullet);
        }
        m_batchChildren = m_pBatch->getChildrenCount();
    }
}

void CBulletManager::fly(CBulletSprite* bullet) {
    Flight flight;
    flight.bullet = bullet;
    flight.body = bullet->m_pSprite;
    flight.delta = bullet->m_flightMove;
    flight.duration = std::max(0.0f, bullet->m_flightSeconds);
    flight.addedInTick = actionManager().getTickIndex();
    m_flights.push_back(std::move(flight));
}

void CBulletManager::flyBullets(float dt) {
    const std::uint64_t tick = actionManager().getTickIndex();
    // Each flight moves its own body alone, so their order does not matter: one that ends
    // gives its place to the last, which has yet to move in this pass.
    std::size_t i = 0;
    while (i < m_flights.size()) {
        // The bodies lie all over the heap: ask for one a few flights ahead.
        if (i + 4 < m_flights.size()) {
            const engine::Sprite* ahead = m_flights[i + 4].body.get();
            engine::prefetch(ahead);
            engine::prefetch(&ahead->getPosition());
        }
        Flight& flight = m_flights[i];
        engine::Sprite* body = flight.body.get();
        // A body taken out of the batch node (swept, or by anything else) has lost its
        // flight, as a node removed loses its actions; one off the stage stands still.
        bool ended = body->getParent() != m_pBatch;
        if (!ended && flight.addedInTick != tick && body->isRunning()) {
            if (!flight.started) {
                flight.start = body->getPosition();
                flight.started = true;
            }
            // As a move-then-call sequence steps: the clock in double precision, the progress
            // rounded to float, and the end reached within the rounding allowance.
            flight.elapsed += dt;
            const double duration = flight.duration;
            const bool reaches = engine::hasReached(flight.elapsed, duration);
            const float t =
                reaches ? 1.0f : std::max(0.0f, static_cast<float>(flight.elapsed / duration));
            body->setPosition(flight.start + flight.delta * t);
            if (reaches) {
                flight.bullet->setDelFunc(body);
                ended = true;
            }
        }
        if (!ended) {
            ++i;
            continue;
        }
        if (i + 1 != m_flights.size()) flight = std::move(m_flights.back());
        m_flights.pop_back();
    }
}

void CBulletManager::noteHeldTags() {
    const auto tagCount = static_cast<std::size_t>(std::max(0, m_iTagCount));
    if (m_pBatch->getChildrenCount() == m_batchChildren && m_tagHeld.size() == tagCount) return;
    // The batch node changed behind this layer's back: every tag may be free again, and a body
    // of someone else's may share a tag with a bullet's.
    if (m_pBatch->getChildrenCount() != m_batchChildren) m_foreignBodies = true;
    m_tagHeld.assign(tagCount, 0);
    for (const engine::Node* body : m_pBatch->getChildren()) {
        if (body->getTag() >= 0 && body->getTag() < m_iTagCount) {
            m_tagHeld[static_cast<std::size_t>(body->getTag())] = 1;
        }
    }
    m_iFirstMaybeFree = 0;
    m_batchChildren = m_pBatch->getChildrenCount();
}

int CBulletManager::getFreeTag() {
    if (m_pBatch != nullptr) {
        // Every tag below m_iFirstMaybeFree is held, so the search starts there instead of at 0,
        // and which tags are held is kept beside the batch node instead of looked up in it.
        noteHeldTags();
        for (int tag = m_iFirstMaybeFree; tag < m_iTagCount; ++tag) {
            if (m_tagHeld[static_cast<std::size_t>(tag)] == 0) {
                m_iFirstMaybeFree = tag;
                return tag;
            }
        }
    }
    m_iFirstMaybeFree = m_iTagCount;
    m_tagHeld.resize(static_cast<std::size_t>(m_iTagCount) + 1, 0);
    return m_iTagCount++;
}

void CBulletManager::update(float /*dt*/) {
    if (m_pBatch == nullptr) return;
    noteHeldTags();
    // The spent tags: those of the hidden bodies, found in one walk over the batch node.
    const auto tagCount = static_cast<std::size_t>(std::max(0, m_iTagCount));
    m_tagSpent.assign(tagCount, 0);
    int lowest = m_iTagCount;
    for (const engine::Node* body : m_pBatch->getChildren()) {
        if (!body->isVisible() && body->getTag() >= 0 && body->getTag() < m_iTagCount) {
            m_tagSpent[static_cast<std::size_t>(body->getTag())] = 1;
            lowest = std::min(lowest, body->getTag());
        }
    }
    if (lowest == m_iTagCount) return;
    // In tag order, the body under each spent tag and its bullet. They leave their child lists
    // in one pass each: with thousands of bullets in the air, one removal at a time moved the
    // rest of the list for each.
    m_spentBodies.clear();
    m_spentBullets.clear();
    for (int tag = lowest; tag < m_iTagCount; ++tag) {
        if (m_tagSpent[static_cast<std::size_t>(tag)] == 0) continue;
        engine::Node* body = m_pBatch->getChildByTag(tag);
        if (body == nullptr || body->isVisible()) continue;
        m_spentBodies.push_back(body);
        if (engine::Node* bullet = getChildByTag(tag)) m_spentBullets.push_back(bullet);
        m_tagHeld[static_cast<std::size_t>(tag)] = 0;
    }
    m_pBatch->removeChildren(m_spentBodies, true);
    removeChildren(m_spentBullets, true);
    for (int tag = lowest; tag < m_iTagCount && m_foreignBodies; ++tag) {
        // Only a body another layer put in the batch node could still hold a spent tag.
        const auto at = static_cast<std::size_t>(tag);
        if (m_tagSpent[at] != 0 && m_tagHeld[at] == 0 && m_pBatch->getChildByTag(tag) != nullptr) {
            m_tagHeld[at] = 1;
        }
    }
    m_spentBodies.clear();
    m_spentBullets.clear();
    m_iFirstMaybeFree = std::min(m_iFirstMaybeFree, lowest);
    m_batchChildren = m_pBatch->getChildrenCount();
    // The flights of the bodies swept end in the next pass, which sees them gone.
}

void CBulletManager::onExit() {
    Layer::onExit();
    // The bullets go with their bodies, so that no bullet is left holding a body that the
    // batch node took with it.
    removeAllChildrenWithCleanup(true);
    m_pBatch = nullptr;
    m_flights.clear();
    m_tagHeld.clear();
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

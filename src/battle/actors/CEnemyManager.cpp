/*
 * Runs the enemy side of a battle as timers feeding one spawner. The wave timers ask addEnemy()
 * for a kind; unless the level's cap is reached, it puts the enemy on the live list, its body in
 * the batch node and the enemy itself on this layer under one shared tag. An enemy that is
 * finished sets m_bRemoved and calls removeEnemy(), which frees its place under the cap at once;
 * the next update() takes both nodes out and so frees the tag. The boss is kept off the live list
 * and does not count against the cap.
 */
#include "battle/actors/CEnemyManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/actors/CBossSprite.h"
#include "battle/actors/CEnemySprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

constexpr float kSmallWaveSeconds = 1.0f;
constexpr float kBigWaveSeconds = 5.0f;
// Boss mode: the game mode in which the battle is the boss alone.
constexpr int kBossMode = 2;

// Spawn numbers whose kind is fixed, so that the waves now and then bring a formation of one
// small kind.
struct Formation {
    int first;
    int last;
    int kind;
};
constexpr Formation kFormations[] = {{20, 25, 1}, {50, 55, 2}, {75, 80, 3}};

// The boss and the warning arrive in the middle of the fight; their pictures are decoded on the
// texture cache's workers while the battle runs, rather than in the frame in which they appear.
void preloadBossPictures(int level) {
    char boss[32];
    std::snprintf(boss, sizeof boss, "boss%d-1.png", level);
    engine::TextureCache::getInstance().preloadImages(
        {boss, "bosshpbg.png", "bossblood.png", "warning.png"});
}

}  // namespace

CEnemyManager* CEnemyManager::create() { return engine::createAutoreleased<CEnemyManager>(); }

bool CEnemyManager::init() {
    if (!Layer::init()) return false;
    m_fSpawnCount = 0.0f;
    m_pEnemies.clear();
    m_iTagCount = 0;
    m_pBatch = engine::SpriteBatchNode::create("enemy.png", 29);
    addChild(m_pBatch);
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("enemy.plist");
    scheduleUpdate();
    preloadBossPictures(GameData::shareGameData()->m_iCurLevel);

    if (GameData::shareGameData()->m_iGameMode == kBossMode) {
        scheduleOnce(&CEnemyManager::createBoss, kBossModeBossSeconds);
        scheduleOnce(&CEnemyManager::Warning, kBossModeWarningSeconds);
    } else {
        schedule(&CEnemyManager::createNewEnemys, kSmallWaveSeconds);
        schedule(&CEnemyManager::createBigEnemys, kBigWaveSeconds);
        scheduleOnce(&CEnemyManager::createBoss, kBossSeconds);
        scheduleOnce(&CEnemyManager::Warning, kBossSeconds);
    }
    return true;
}

void CEnemyManager::onExit() {
    Layer::onExit();
    m_pEnemies.clear();
}

void CEnemyManager::createNewEnemys(float /*dt*/) { addEnemy(1 + engine::random::next() % 4); }

void CEnemyManager::createBigEnemys(float /*dt*/) { addEnemy(4 + engine::random::next() % 2); }

void CEnemyManager::createBoss(float /*dt*/) {
    if (CBossSprite* boss = CBossSprite::create(GameData::shareGameData()->m_iCurLevel)) {
        addChild(boss, 1, kBossTag);
    }
    unschedule(&CEnemyManager::createNewEnemys);
    unschedule(&CEnemyManager::createBigEnemys);
}

void CEnemyManager::Warning(float /*dt*/) {
    if (Config::sharedConfig()->getAudioState()) {
        engine::Audio::getInstance().playEffect("Music/warning.wav", false, 1.0f, 0.0f, 1.0f);
    }
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* warning = engine::Sprite::create("warning.png");
    warning->setPosition(win.width / 2, win.height / 2 + 200);
    addChild(warning, 1);
    // Three seconds of blinking and one of fading: in boss mode it starts at 2 s and is gone from
    // view at 6 s, one second after the boss is added.
    warning->runAction(
        engine::Sequence::create({engine::Blink::create(3.0f, 5), engine::FadeOut::create(1.0f)}));
}

bool CEnemyManager::isBossDestroyed() const {
    // Before the boss arrives the lookup finds nothing and the cast gives null, so an absent boss
    // counts as not destroyed.
    const auto* boss = dynamic_cast<const CBossSprite*>(getChildByTag(kBossTag));
    return boss != nullptr && boss->m_pSprite != nullptr && !boss->m_pSprite->isVisible();
}

int CEnemyManager::getEnemyCap(int level) {
    if (level <= 2) return 5;
    if (level <= 4) return 6;
    if (level <= 6) return 7;
    if (level <= 9) return 8;
    if (level <= 11) return 9;
    return 10;
}

void CEnemyManager::addEnemy(int kind) {
    const int cap = getEnemyCap(GameData::shareGameData()->m_iCurLevel);
    if (static_cast<int>(m_pEnemies.size()) >= cap) return;

    // A request refused at the cap uses up no number: with five enemies alive on level 1, a
    // counter at 19 stays there and the first formation waits for a free place. Its fixed kind
    // then overrides even a big one.
    m_fSpawnCount += 1;
    const int spawn = static_cast<int>(m_fSpawnCount);
    for (const Formation& formation : kFormations) {
        if (spawn >= formation.first && spawn <= formation.last) kind = formation.kind;
    }

    CEnemySprite* enemy = CEnemySprite::create(kind);
    if (enemy == nullptr) return;
    // getFreeTag() judges by the bodies in the batch, so the tag has to be put to use before it is
    // asked again; two calls in a row could return the same one.
    const int tag = getFreeTag();
    m_pEnemies.emplace_back(enemy);
    m_pBatch->addChild(enemy->m_pSprite, 1, tag);
    addChild(enemy, 1, tag);
}

void CEnemyManager::removeEnemy(CEnemySprite* enemy) {
    auto found =
        std::find_if(m_pEnemies.begin(), m_pEnemies.end(),
                     [enemy](const engine::RefPtr<CEnemySprite>& e) { return e.get() == enemy; });
    // Erasing drops only the list's reference. The layer still holds the enemy as a child until
    // the sweep, so an enemy can call this from its own methods.
    if (found != m_pEnemies.end()) m_pEnemies.erase(found);
}

int CEnemyManager::getFreeTag() {
    for (int tag = 0; tag < m_iTagCount; ++tag) {
        if (m_pBatch->getChildByTag(tag) == nullptr) return tag;
    }
    return m_iTagCount++;
}

void CEnemyManager::update(float /*dt*/) {
    for (int tag = 0; tag < m_iTagCount; ++tag) {
        auto* role = dynamic_cast<CRoleSprite*>(getChildByTag(tag));
        if (role == nullptr || !role->m_bRemoved) continue;
        // Body and enemy go in the same step because getFreeTag() looks only at the batch: with
        // the body gone alone, a new enemy could take a tag the old one still holds on the layer.
        m_pBatch->removeChildByTag(tag, true);
        removeChildByTag(tag, true);
    }
}

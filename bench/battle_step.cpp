// The battle's frame step in the headless backend with 400 live bullets and 10 enemies: the
// scheduler with every bullet's flight and hit test, the bullet layer's sweep, the background,
// and the visit of the scene. Target: at most 0.25 ms a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/GameApplication.h"
#include "battle/CGameManager.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "battle/actors/CRoleSprite.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kBullets = 400;
constexpr int kEnemies = 10;

// An enemy stand-in with a body from the enemy atlas and hit points that outlast the run.
class Target : public CRoleSprite {
public:
    static Target* create(engine::Vec2 at) { return engine::createAutoreleased<Target>(at); }
    using CRoleSprite::init;
    bool init(engine::Vec2 at) {
        if (!Layer::init()) return false;
        m_pSprite = engine::Sprite::createWithSpriteFrameName("enemy1-1.png");
        if (m_pSprite->getContentSize().width == 0) m_pSprite->setContentSize({80, 80});
        m_pSprite->setPosition(at);
        addChild(m_pSprite);
        m_iMaxHp = m_iHp = 1 << 30;
        return true;
    }
    void shoot(float /*dt*/) override {}
    void destroy(engine::Node* /*sender*/) override {}
};

// The game booted on the asset pack with a battle on the stage, its own fire stopped so that
// the bullet count is the benchmark's.
class Battle {
public:
    Battle() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wingfire-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_writable = pattern;
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(WINGFIRE_ASSET_DIR);
        files.setWritablePath(m_writable);
        m_platform.launch(m_application);

        engine::Director::getInstance().replaceScene(CGameManager::scene());
        m_platform.step();
        CGameManager::m_pPlayer->unschedule(&CPlayerSprite::shoot);
        // The enemy layer's own waves, warning and boss would change the population as the run
        // goes on; the benchmark measures the steady state of its own targets.
        CEnemyManager* waves = CGameManager::m_pEnemyManager;
        waves->unschedule(&CEnemyManager::createNewEnemys);
        waves->unschedule(&CEnemyManager::createBigEnemys);
        waves->unschedule(&CEnemyManager::createBoss);
        waves->unschedule(&CEnemyManager::Warning);

        // The enemies line both edges, out of the way of the bullets, so that every bullet
        // runs its whole hit test every frame.
        CEnemyManager* enemies = CGameManager::m_pEnemyManager;
        for (int i = 0; i < kEnemies; ++i) {
            const float x = i % 2 == 0 ? 40.0f : 600.0f;
            enemies->addChild(Target::create({x, 300.0f + 60.0f * static_cast<float>(i)}), 1, i);
        }
        enemies->m_iTagCount = kEnemies;
        topUp();
        m_platform.step();
    }
    ~Battle() {
        engine::Director::getInstance().reset();
        std::error_code error;
        if (!m_writable.empty()) std::filesystem::remove_all(m_writable, error);
    }
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Fires until 400 bullets live: three in four are the player's (up the middle), the rest
    // the enemies' (down to the right of the player, missing it).
    void topUp() {
        CBulletManager* bullets = CGameManager::m_pBulletManager;
        while (live() < kBullets) {
            const int n = m_fired++;
            if (n % 4 == 3) {
                bullets->createBullet(11, 2, 1, 460.0f + static_cast<float>(n % 90), 900.0f);
            } else {
                bullets->createBullet(5, 1, 1, 200.0f + static_cast<float>(n % 240), 100.0f);
            }
        }
    }

    [[nodiscard]] static int live() {
        const CBulletManager* bullets = CGameManager::m_pBulletManager;
        return static_cast<int>(bullets->getChildrenCount()) - 1;  // less the batch node
    }

    void step() { m_platform.step(); }

private:
    std::string m_writable;
    engine::HeadlessPlatform m_platform{engine::Size(640, 960)};
    GameApplication m_application;
    int m_fired = 0;
};

void BM_BattleFrameStep(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) {
        state.PauseTiming();
        battle.topUp();
        state.ResumeTiming();
        battle.step();
    }
    state.counters["bullets"] = static_cast<double>(Battle::live());
}
BENCHMARK(BM_BattleFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

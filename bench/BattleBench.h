// What the game's benchmarks share: a scratch writable directory, the game booted on a backend
// with the generated asset pack, a battle opened the way the level map opens it, the busiest
// battle the game can show, a scripted finger, percentiles and the process's resident memory.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApplication.h"
#include "app/ScreenRegistry.h"
#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/actors/CBossSprite.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CItemSprite.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/BatchPlanner.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "kit/CGameEvents.h"

namespace bench {

/// A fresh directory under the system's temporary directory, removed with its content.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wingfire-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// The directory; empty when it could not be made.
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// Order statistics of a set of samples.
struct Summary {
    /// Microseconds, milliseconds or whatever unit the samples are in.
    double p50 = 0, p99 = 0, max = 0, mean = 0;
};

/// The nearest-rank percentiles, the maximum and the mean of `samples`.
inline Summary summarize(std::vector<double> samples) {
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    auto rank = [&](double q) {
        const auto n = static_cast<double>(samples.size());
        const auto index = static_cast<std::size_t>(std::max(0.0, std::ceil(q * n) - 1));
        return samples[std::min(index, samples.size() - 1)];
    };
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    s.max = samples.back();
    double total = 0;
    for (double v : samples) total += v;
    s.mean = total / static_cast<double>(samples.size());
    return s;
}

/// A field of /proc/self/status in kB ("VmRSS" now, "VmHWM" the peak); 0 when unreadable.
inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return 0;
}

/// The machine the figures were taken on: CPU model, online CPUs and the load average.
inline std::string machineLine() {
    std::string model = "unknown CPU";
    std::ifstream cpu("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpu, line)) {
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    std::string load;
    std::ifstream loadavg("/proc/loadavg");
    std::getline(loadavg, load);
    char text[256];
    std::snprintf(text, sizeof text, "%s, %u CPUs online, load %s", model.c_str(),
                  std::thread::hardware_concurrency(), load.substr(0, 14).c_str());
    return text;
}

/// Puts every singleton of the engine and the game back at its start, as a new process has it.
inline void resetProcessState() {
    engine::Director::getInstance().reset();
    // A fixed clock: the background seeds the generator from it, so every run plays alike.
    engine::Clock::setManual(1.7e9);
    GameData::purge();
    Config::purge();
    engine::KeyValueStore::getInstance().close();
    ScreenRegistry::resetFactories();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setSearchPaths({});
    files.purgeCachedEntries();
    engine::TextureKey::reset();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::AnimationCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Audio::setInstance(std::make_unique<engine::RecordingAudio>());
}

/// The game launched on a backend (HeadlessPlatform or SdlPlatform, owned by the caller) with
/// the generated asset pack and a writable directory of its own; the logo is on the stage.
/// Tearing it down ends the running scene and closes the store.
/// The asset pack the benchmarks run on: this build's, or the one WINGFIRE_BENCH_ASSETS names
/// (to compare packs made another way).
inline std::string assetDir() {
    const char* other = std::getenv("WINGFIRE_BENCH_ASSETS");
    return other != nullptr && *other != '\0' ? other : WINGFIRE_ASSET_DIR;
}

/// Whether a Game starts by putting the process's state back at its start (it then does the
/// same when it ends), or takes it as the caller left it.
enum class KeepState { No, Yes };

template <class Platform>
class Game {
public:
    explicit Game(Platform& platform, KeepState keep = KeepState::No) : m_platform(platform) {
        if (keep == KeepState::No) resetProcessState();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(assetDir());
        files.setWritablePath(m_writable.path());
        m_launched = m_platform.launch(m_application);
    }
    ~Game() {
        resetProcessState();
        engine::FileUtils::getInstance().setWritablePath("");
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Whether the application's launch succeeded.
    [[nodiscard]] bool isLaunched() const { return m_launched; }
    /// The backend the game runs on; not owned.
    [[nodiscard]] Platform& platform() { return m_platform; }

    /// Opens a battle of `level` in game `mode` (1 normal, 2 boss mode) with `plane` as the
    /// level map does (the level file read, the plane stored), and runs its first frame. False
    /// when the battle did not come up.
    bool openBattle(int level, int plane, int mode = 1) {
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = level;
        data->m_iGameMode = mode;
        data->setSelcetPlane(plane);
        Config::sharedConfig()->readJson(("level_" + std::to_string(level) + ".json").c_str());
        engine::Scene* scene = CGameManager::scene();
        if (scene == nullptr) return false;
        engine::Director::getInstance().replaceScene(scene);
        m_platform.step();
        return CGameManager::m_pPlayer != nullptr && CGameManager::m_pEnemyManager != nullptr;
    }

    /// Starts a normal battle of `level` with `plane` the way the level map's button does: the
    /// level file read, the cross-fade to scene 5 begun, the level stored as the last played.
    /// The battle is built at once; the cross-fade runs with the next frames.
    static void flipToBattle(int level, int plane) {
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = level;
        data->m_iGameMode = 1;
        data->setSelcetPlane(plane);
        Config::sharedConfig()->readJson(("level_" + std::to_string(level) + ".json").c_str());
        CGameEvents::startFlipInterface(5);
        data->setMapLevel(level);
    }

private:
    Platform& m_platform;
    ScratchDir m_writable;
    GameApplication m_application;
    bool m_launched = false;
};

/// Finger input delivered straight to the director's dispatcher, the way every backend hands
/// its touches on at the start of a frame.
class Finger {
public:
    /// A finger with the touch id `id`.
    explicit Finger(int id = 0) : m_id(id) {}

    /// Puts the finger down at `at`, or drags it there when it is down.
    void moveTo(engine::Vec2 at) {
        engine::EventDispatcher& input = engine::Director::getInstance().getEventDispatcher();
        if (!m_down) {
            input.dispatchTouchBegan(m_id, at);
            m_down = true;
        } else {
            input.dispatchTouchMoved(m_id, at);
        }
        m_at = at;
    }
    /// Lifts the finger where it is, if it is down.
    void lift() {
        if (!m_down) return;
        engine::Director::getInstance().getEventDispatcher().dispatchTouchEnded(m_id, m_at);
        m_down = false;
    }
    /// A press and release at one point.
    void tap(engine::Vec2 at) {
        lift();
        moveTo(at);
        lift();
    }
    /// Whether the finger is down.
    [[nodiscard]] bool isDown() const { return m_down; }

private:
    int m_id;
    bool m_down = false;
    engine::Vec2 m_at;
};

/// The result layer over the running battle, or null.
inline CGameOver* resultLayer() {
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    const engine::Node* battle = player != nullptr ? player->getParent() : nullptr;
    if (battle == nullptr) return nullptr;
    for (engine::Node* child : battle->getChildren()) {
        if (auto* result = dynamic_cast<CGameOver*>(child)) return result;
    }
    return nullptr;
}

/// A finger that plays a normal battle by a fixed script: it weaves the plane across the lower
/// part of the screen, stays under the boss once it has come, calls the wingmen against the
/// boss, and buys a lost life back with the relive button. It reads nothing but where the boss
/// is and which result layer shows.
class ScriptedPilot {
public:
    /// How the battle stands for the pilot.
    enum class Outcome { Playing, Won, Lost };

    /// Delivers the inputs of the coming frame; `frame` counts the battle's frames from 0.
    void act(int frame) {
        const engine::Size win = engine::Director::getInstance().getWinSize();
        CPlayerSprite* player = CGameManager::m_pPlayer;
        if (player == nullptr) {
            m_outcome = Outcome::Lost;
            return;
        }
        if (resultLayer() != nullptr) {
            m_plane.lift();
            if (player->m_bWin) {
                m_outcome = Outcome::Won;
            } else if (player->m_iLives >= 1 && m_revivals < kMaxRevivals) {
                ++m_revivals;
                m_button.tap({win.width / 2 + 120, win.height / 2 - 50});
            } else {
                m_outcome = Outcome::Lost;
            }
            return;
        }
        const double t = frame / 60.0;
        const double tau = 2 * 3.14159265358979;
        float x = static_cast<float>(win.width / 2 + win.width * 0.38 * std::sin(tau * t / 6.0));
        const float y = static_cast<float>(win.height / 6 + 50 * std::sin(tau * t / 2.5));
        const CEnemyManager* enemies = CGameManager::m_pEnemyManager;
        const auto* boss =
            enemies != nullptr
                ? dynamic_cast<const CBossSprite*>(enemies->getChildByTag(CEnemyManager::kBossTag))
                : nullptr;
        if (boss != nullptr && boss->m_pSprite != nullptr) {
            x = boss->m_pSprite->getPositionX() + static_cast<float>(60 * std::sin(tau * t / 1.5));
            auto* battle = dynamic_cast<CGameManager*>(player->getParent());
            if (battle != nullptr && battle->isWingmanReady() &&
                GameData::shareGameData()->m_iSmallPlane > 0) {
                if (const engine::Node* menu =
                        battle->getChildByTag(CGameManager::kWingmanMenuTag)) {
                    if (const engine::Node* item =
                            menu->getChildByTag(CGameManager::kWingmanButtonTag)) {
                        m_button.tap(item->getPosition());
                    }
                }
            }
        }
        m_plane.moveTo({x, y});
    }

    /// Whether the battle is still on, won, or lost (no life left to buy back).
    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    /// Lives bought back so far.
    [[nodiscard]] int revivals() const { return m_revivals; }

private:
    static constexpr int kMaxRevivals = 5;
    Finger m_plane{0};
    Finger m_button{1};
    Outcome m_outcome = Outcome::Playing;
    int m_revivals = 0;
};

/// A renderer that hands everything on to another and notes the draw calls a batching backend
/// makes of the frame (as engine::BatchPlanner sorts the quads), with each call's texture name
/// and quad count.
class BatchLog final : public engine::Renderer {
public:
    /// One draw call: its texture's file name and its quads.
    struct Batch {
        std::string texture;
        std::size_t quads = 0;
    };

    /// Logs the frames drawn through `next` (not owned; null only logs).
    explicit BatchLog(engine::Renderer* next) : m_next(next) {}

    void beginFrame(engine::Size size) override {
        m_current.clear();
        m_planner.clear();
        if (m_next != nullptr) m_next->beginFrame(size);
    }
    void submitQuads(engine::Texture* texture, const engine::Quad* quads,
                     std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            const engine::Quad& q = quads[i];
            const std::size_t call = m_planner.place(
                texture, engine::BatchPlanner::boundsOf(q.bl.position, q.br.position, q.tl.position,
                                                        q.tr.position));
            if (call == m_current.size()) {
                std::string name = texture != nullptr ? texture->getKey() : "(untextured)";
                m_current.push_back({name.substr(name.rfind('/') + 1), 0});
            }
            ++m_current[call].quads;
        }
        if (m_next != nullptr) m_next->submitQuads(texture, quads, count);
    }
    void endFrame() override {
        m_batches = m_current;
        if (m_next != nullptr) m_next->endFrame();
    }
    [[nodiscard]] int getDrawCalls() const override { return static_cast<int>(m_batches.size()); }
    [[nodiscard]] std::size_t getQuadCount() const override {
        std::size_t quads = 0;
        for (const Batch& batch : m_batches) quads += batch.quads;
        return quads;
    }
    /// The draw calls of the last finished frame, in drawing order.
    [[nodiscard]] const std::vector<Batch>& batches() const { return m_batches; }

private:
    engine::Renderer* m_next;
    engine::BatchPlanner m_planner;
    std::vector<Batch> m_current;
    std::vector<Batch> m_batches;
};

/// What a battle holds at a moment.
struct BattleCensus {
    int enemies = 0;
    bool boss = false;
    int bullets = 0;
    int items = 0;
};

/// What the running battle holds now; all zero outside a battle.
inline BattleCensus census() {
    BattleCensus c;
    if (const CEnemyManager* enemies = CGameManager::m_pEnemyManager) {
        c.enemies = static_cast<int>(enemies->getEnemies().size());
        c.boss = enemies->getChildByTag(CEnemyManager::kBossTag) != nullptr;
    }
    if (const CBulletManager* bullets = CGameManager::m_pBulletManager) {
        c.bullets = static_cast<int>(bullets->getChildrenCount()) - 1;  // less the batch node
    }
    if (const CItemManager* items = CGameManager::m_pItemManager) {
        c.items = static_cast<int>(items->getChildrenCount()) - 1;
    }
    return c;
}

/// The busiest battle the game shows: the last level, whose enemy cap is the highest, with the
/// enemies at the cap, the boss (which cannot die here), the best plane with every power-up
/// running (double fire, shield, missiles, rapid fire) and the five wingmen firing, a screen
/// full of items falling and drifting, and the finger sweeping the plane under the enemies.
/// Enemies that die are replaced and power-ups renewed between frames (prepare()), so every
/// measured frame is at the peak; what dies, explodes, drops or is picked up in a frame does so
/// inside it, as in play.
class BusiestBattle {
public:
    static constexpr int kLevel = 14;
    static constexpr int kPlane = 6;
    /// Items kept on the screen.
    static constexpr int kItems = 40;
    /// Power-ups and wingmen last 10 s; they are all renewed this often, once all have ended.
    static constexpr int kRenewFrames = 620;

    /// Sets the battle up on a game that has just been launched; false when the battle did not
    /// come up.
    template <class Platform>
    bool open(Game<Platform>& game) {
        GameData::shareGameData()->setSmallPlane(1 << 20);
        if (!game.openBattle(kLevel, kPlane)) return false;
        // After the background has seeded the generator from the clock.
        engine::random::seed(20240611);
        CEnemyManager* enemies = CGameManager::m_pEnemyManager;
        // The waves would stop at the boss's arrival, and a second boss would come at 100 s:
        // the peak is held by hand instead.
        enemies->unschedule(&CEnemyManager::createNewEnemys);
        enemies->unschedule(&CEnemyManager::createBigEnemys);
        enemies->unschedule(&CEnemyManager::createBoss);
        enemies->unschedule(&CEnemyManager::Warning);
        if (CBossSprite* boss = CBossSprite::create(kLevel)) {
            boss->m_iMaxHp = boss->m_iHp = 1 << 30;
            enemies->addChild(boss, 1, CEnemyManager::kBossTag);
        }
        CPlayerSprite* player = CGameManager::m_pPlayer;
        player->m_iMaxHp = player->m_iHp = 1 << 30;
        m_frame = 0;
        return true;
    }

    /// Tops the bullets up to at least `count` before every frame, beyond what the guns keep
    /// in the air (0: only theirs): three in four more of the player's, flying up through the
    /// enemies, and one in four of the enemies', flying down.
    void setMinimumBullets(int count) { m_minBullets = count; }

    /// Brings the battle back to its peak before the next frame; call it outside the timing.
    void prepare() {
        CEnemyManager* enemies = CGameManager::m_pEnemyManager;
        const int cap = CEnemyManager::getEnemyCap(kLevel);
        for (int i = 0; i < cap && static_cast<int>(enemies->getEnemies().size()) < cap; ++i) {
            enemies->addEnemy(1 + (m_frame + i) % 5);
        }
        CPlayerSprite* player = CGameManager::m_pPlayer;
        if (m_frame % kRenewFrames == 0) {
            // Double fire picked up while it runs only ever lowers the counts when it ends,
            // so the guns go back to the plane's own before it is given again.
            player->unschedule(&CPlayerSprite::changShootType);
            player->m_iBulletCount = player->m_plane.bulletnum;
            player->m_iWingBulletCount = player->m_plane.wingbulletnum;
            for (int kind : {CItemSprite::kWeapon, CItemSprite::kShield, CItemSprite::kMissiles,
                             CItemSprite::kRapidFire}) {
                player->gainItem(kind, 0);
            }
            if (auto* battle = dynamic_cast<CGameManager*>(player->getParent())) {
                battle->shoot(nullptr);
            }
        }
        const engine::Size win = engine::Director::getInstance().getWinSize();
        CBulletManager* bullets = CGameManager::m_pBulletManager;
        for (int n = census().bullets; n < m_minBullets; ++n) {
            const float x = 40.0f + static_cast<float>((m_fired * 37) % 560);
            if (m_fired++ % 4 == 3) {
                bullets->createBullet(11, 14, 1, x, win.height);
            } else {
                bullets->createBullet(5, 1, 1, x, static_cast<float>((m_fired * 53) % 300));
            }
        }
        CItemManager* items = CGameManager::m_pItemManager;
        for (int n = census().items; n < kItems; ++n) {
            // Mostly gold coins (the boss's shower, the enemies' drops), some crystals and
            // drifting power-ups, spread over the upper half so that they cross the screen.
            int kind = CItemSprite::kGoldCoin;
            if (m_dropped % 4 == 1) kind = CItemSprite::kCrystal;
            if (m_dropped % 4 == 3) kind = CItemSprite::kShield + (m_dropped / 4) % 4;
            const float x = 40.0f + static_cast<float>((m_dropped * 97) % 560);
            const float y = win.height * 0.5f + static_cast<float>((m_dropped * 61) % 400);
            items->createItem(kind, x, y);
            ++m_dropped;
        }
    }

    /// The finger's place for the coming frame: a sweep across the lower third every 4 s.
    [[nodiscard]] engine::Vec2 fingerAt() const {
        const engine::Size win = engine::Director::getInstance().getWinSize();
        const double phase = static_cast<double>(m_frame) / 240.0 * 2.0 * 3.14159265358979;
        return {static_cast<float>(win.width / 2 + win.width * 0.4 * std::sin(phase)),
                win.height / 5};
    }

    /// Counts the frame just run.
    void advance() { ++m_frame; }

private:
    int m_frame = 0;
    int m_dropped = 0;
    int m_fired = 0;
    int m_minBullets = 0;
};

}  // namespace bench

// Frame costs of the engine core: the scheduler with its actions and timers, and the visit of a
// large scene. Targets: at most 1 ms each for 10,000 actions + 10,000 timers, and for 10,000
// sprites.
#include <benchmark/benchmark.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// A running scene on a headless platform, torn down with the benchmark.
class Stage {
public:
    Stage() {
        Director::getInstance().reset();
        m_platform.install();
        m_scene = Scene::create();
        Director::getInstance().runWithScene(m_scene);
        AutoreleasePool::getInstance().drain();
    }
    ~Stage() { Director::getInstance().reset(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    [[nodiscard]] Scene* scene() const { return m_scene; }
    [[nodiscard]] NullRenderer& renderer() { return m_platform.getRenderer(); }

private:
    HeadlessPlatform m_platform{Size(640, 960)};
    Scene* m_scene = nullptr;
};

// One frame of timers and actions: `count` nodes, each with a never-ending move and a timer of
// the given interval (0 fires every frame, the worst case).
void BM_SchedulerAndActionsFrame(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const float interval = static_cast<float>(state.range(1)) / 1000.0f;
    Stage stage;
    long fired = 0;
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        node->setPosition(static_cast<float>(i % 640), static_cast<float>(i / 640));
        stage.scene()->addChild(node);
        node->runAction(RepeatForever::create(MoveBy::create(1.0f, {10, 0})));
        node->scheduleCallback([&fired](float) { ++fired; }, "tick", interval);
    }
    AutoreleasePool::getInstance().drain();
    Scheduler& scheduler = Director::getInstance().getScheduler();
    for (auto _ : state) {
        scheduler.update(kFrame);
    }
    benchmark::DoNotOptimize(fired);
    state.counters["actions"] =
        static_cast<double>(Director::getInstance().getActionManager().getActionCount());
    state.counters["timers"] = static_cast<double>(scheduler.getTimerCount());
    state.counters["calls/frame"] =
        benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SchedulerAndActionsFrame)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 250})
    ->Unit(benchmark::kMicrosecond);

// A visit of a scene of sprites of one atlas through the null renderer.
void BM_VisitSprites(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Stage stage;
    Image image;
    image.width = 64;
    image.height = 64;
    image.rgba.assign(64 * 64 * 4, 255);
    RefPtr<Texture> texture = Texture::createWithImage(std::move(image), "bench-atlas");
    // Sprites in a few layers, as a battle has them (background, planes, bullets).
    Node* layers[3];
    for (Node*& layer : layers) {
        layer = Node::create();
        stage.scene()->addChild(layer);
    }
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrame(
            SpriteFrame::create(texture.get(), {static_cast<float>(i % 4) * 16, 0, 16, 16}));
        sprite->setPosition(static_cast<float>(i % 640), static_cast<float>((i * 7) % 960));
        if (i % 5 == 0) sprite->setRotation(static_cast<float>(i % 360));
        layers[i % 3]->addChild(sprite, i % 7);
    }
    AutoreleasePool::getInstance().drain();
    NullRenderer& renderer = stage.renderer();
    for (auto _ : state) {
        renderer.beginFrame({640, 960});
        stage.scene()->visit(renderer, AffineTransform::identity(), 255, Color3B::WHITE);
        renderer.endFrame();
    }
    state.counters["quads"] = static_cast<double>(renderer.getQuadCount());
    state.counters["drawCalls"] = renderer.getDrawCalls();
}
BENCHMARK(BM_VisitSprites)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

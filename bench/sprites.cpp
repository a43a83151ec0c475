// Sprite throughput: N moving, slightly turning sprites of one atlas through one batch node at
// a 640x1136 design size.
//
//   bench_sprites [--renderer gl|sdl|cpu] [--sprites N] [--frames F] [--warmup W] [--window]
//                 [--texture FILE]
//
// gl draws with the engine's GL renderer, sdl (the default) with SDL's renderer; both offscreen
// unless --window asks for a window (which needs a display) that every frame is presented in.
// With sdl the same quads are also written straight to SDL in one SDL_RenderGeometry call, on
// the same SDL renderer, frame by frame in turn, so the ratio of their frame times is the
// engine's overhead over its own backend. cpu runs headless and times only the engine's own
// work of a frame: the visit of the scene and the writing of every vertex into the frame's
// vertex array (what the GL renderer then uploads), reported per sprite. Every sprite shows a
// 32x32 cell of an atlas drawn in code, or with --texture the whole of that PNG picture.

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/QuadStream.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace {

constexpr float kDesignW = 640;
constexpr float kDesignH = 1136;
constexpr int kAtlasSide = 256;
constexpr int kCell = 32;  // 8 x 8 cells of 32 pixels
constexpr int kCellsPerRow = kAtlasSide / kCell;
constexpr float kDt = 1.0f / 60.0f;

// One sprite's motion; both workloads start from the same table and move it the same way.
struct Mover {
    float x, y, vx, vy, rotation, spin;
    int cell;
};

std::vector<Mover> makeMovers(int count) {
    std::vector<Mover> movers;
    movers.reserve(static_cast<std::size_t>(count));
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        movers.push_back({next() * kDesignW, next() * kDesignH, (next() - 0.5f) * 240,
                          (next() - 0.5f) * 240, next() * 360, (next() - 0.5f) * 60,
                          static_cast<int>(next() * kCellsPerRow * kCellsPerRow)});
    }
    return movers;
}

void move(Mover& m) {
    m.x += m.vx * kDt;
    m.y += m.vy * kDt;
    if (m.x < 0 || m.x > kDesignW) m.vx = -m.vx;
    if (m.y < 0 || m.y > kDesignH) m.vy = -m.vy;
    m.rotation += m.spin * kDt;
}

// An atlas drawn in code, so the benchmark needs no asset pack: 64 cells, each a coloured disc
// with soft (partly transparent) edges, as sprites of a shooter are.
engine::Image makeAtlas() {
    engine::Image image;
    image.width = image.height = kAtlasSide;
    image.rgba.resize(static_cast<std::size_t>(kAtlasSide * kAtlasSide * 4));
    for (int y = 0; y < kAtlasSide; ++y) {
        for (int x = 0; x < kAtlasSide; ++x) {
            int cell = (y / kCell) * kCellsPerRow + x / kCell;
            float dx = static_cast<float>(x % kCell) - kCell / 2.0f + 0.5f;
            float dy = static_cast<float>(y % kCell) - kCell / 2.0f + 0.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            float alpha = std::clamp(kCell / 2.0f - 1 - d, 0.0f, 1.0f);
            std::size_t i = static_cast<std::size_t>((y * kAtlasSide + x) * 4);
            image.rgba[i] = static_cast<std::uint8_t>(80 + (cell * 37) % 176);
            image.rgba[i + 1] = static_cast<std::uint8_t>(80 + (cell * 71) % 176);
            image.rgba[i + 2] = static_cast<std::uint8_t>(80 + (cell * 113) % 176);
            image.rgba[i + 3] = static_cast<std::uint8_t>(alpha * 255);
        }
    }
    return image;
}

// With --texture every sprite shows that whole picture (of this size) instead of a cell of the
// atlas, as the sprite-stress programs of other frameworks do.
bool g_onePicture = false;
int g_pictureW = kCell, g_pictureH = kCell;

engine::Rect cellRect(int cell) {
    if (g_onePicture) return {0, 0, static_cast<float>(g_pictureW), static_cast<float>(g_pictureH)};
    return {static_cast<float>((cell % kCellsPerRow) * kCell),
            static_cast<float>((cell / kCellsPerRow) * kCell), static_cast<float>(kCell),
            static_cast<float>(kCell)};
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
    return values[index];
}

// The same frame written straight against SDL: update, transform every corner, one
// SDL_RenderGeometry call, into a frame texture like the engine's.
class DirectSdl {
public:
    DirectSdl(SDL_Renderer* renderer, const engine::Image& atlas, std::vector<Mover> movers,
              bool present)
        : m_renderer(renderer), m_movers(std::move(movers)), m_present(present) {
        m_target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     static_cast<int>(kDesignW), static_cast<int>(kDesignH));
        m_atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                    atlas.width, atlas.height);
        SDL_UpdateTexture(m_atlas, nullptr, atlas.rgba.data(), atlas.width * 4);
        SDL_SetTextureBlendMode(m_atlas, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m_atlas, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(m_target, SDL_BLENDMODE_NONE);
        m_vertices.resize(m_movers.size() * 4);
        m_indices.resize(m_movers.size() * 6);
        engine::writeQuadIndices(m_indices.data(), 0, m_movers.size());
    }
    ~DirectSdl() {
        SDL_DestroyTexture(m_atlas);
        SDL_DestroyTexture(m_target);
    }
    DirectSdl(const DirectSdl&) = delete;
    DirectSdl& operator=(const DirectSdl&) = delete;

    [[nodiscard]] bool isReady() const { return m_target && m_atlas; }

    /// The last frame's pixels, RGBA rows from the top.
    [[nodiscard]] std::vector<std::uint8_t> readFrame() const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kDesignW * kDesignH * 4));
        SDL_SetRenderTarget(m_renderer, m_target);
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                             static_cast<int>(kDesignW) * 4);
        SDL_SetRenderTarget(m_renderer, nullptr);
        return pixels;
    }

    void frame() {
        const float halfW = g_onePicture ? static_cast<float>(g_pictureW) / 2 : kCell / 2.0f;
        const float halfH = g_onePicture ? static_cast<float>(g_pictureH) / 2 : kCell / 2.0f;
        const float texelU = 1.0f / (g_onePicture ? static_cast<float>(g_pictureW) : kAtlasSide);
        const float texelV = 1.0f / (g_onePicture ? static_cast<float>(g_pictureH) : kAtlasSide);
        for (std::size_t i = 0; i < m_movers.size(); ++i) {
            Mover& m = m_movers[i];
            move(m);
            float radians = m.rotation * std::numbers::pi_v<float> / 180.0f;
            float c = std::cos(radians), s = std::sin(radians);
            engine::Rect r = cellRect(m.cell);
            float u0 = r.origin.x * texelU, u1 = (r.origin.x + r.size.width) * texelU;
            float v0 = r.origin.y * texelV, v1 = (r.origin.y + r.size.height) * texelV;
            // Corners bl, br, tl, tr in design units (y up), turned clockwise, then y flipped.
            const float corners[4][4] = {{-halfW, -halfH, u0, v1},
                                         {halfW, -halfH, u1, v1},
                                         {-halfW, halfH, u0, v0},
                                         {halfW, halfH, u1, v0}};
            SDL_Vertex* out = &m_vertices[i * 4];
            for (int k = 0; k < 4; ++k) {
                float dx = corners[k][0], dy = corners[k][1];
                float x = m.x + dx * c + dy * s;
                float y = m.y - dx * s + dy * c;
                out[k].position = {x, kDesignH - y};
                out[k].color = {255, 255, 255, 255};
                out[k].tex_coord = {corners[k][2], corners[k][3]};
            }
        }
        SDL_SetRenderTarget(m_renderer, m_target);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderGeometry(m_renderer, m_atlas, m_vertices.data(),
                           static_cast<int>(m_vertices.size()), m_indices.data(),
                           static_cast<int>(m_indices.size()));
        SDL_SetRenderTarget(m_renderer, nullptr);
        if (m_present) {
            SDL_RenderClear(m_renderer);
            SDL_RenderCopy(m_renderer, m_target, nullptr, nullptr);
            SDL_RenderPresent(m_renderer);
        } else {
            SDL_RenderFlush(m_renderer);
        }
    }

private:
    SDL_Renderer* m_renderer;
    std::vector<Mover> m_movers;
    bool m_present;
    SDL_Texture* m_target = nullptr;
    SDL_Texture* m_atlas = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

int argument(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i]) return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

std::string textArgument(int argc, char** argv, const std::string& name,
                         const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i]) return argv[i + 1];
    }
    return fallback;
}

// The GL renderer's own work without a GPU: the frame's quads written into a QuadStream, each
// frame's visit and writing timed from its start to its end.
class CpuRenderer final : public engine::Renderer {
public:
    void beginFrame(engine::Size) override {
        m_start = std::chrono::steady_clock::now();
        m_stream.begin({0, 0, kDesignW, kDesignH}, 1.0f);
    }
    void submitQuads(engine::Texture* texture, const engine::Quad* quads,
                     std::size_t count) override {
        m_stream.add(texture, quads, count);
    }
    void submitTransformedQuad(engine::Texture* texture, const engine::SpriteQuad& local,
                               const engine::AffineTransform& toWorld, engine::Color3B color,
                               std::uint8_t opacity) override {
        m_stream.addTransformed(texture, local, toWorld, color, opacity);
    }
    [[nodiscard]] engine::QuadStream* getQuadStream() override { return &m_stream; }
    void endFrame() override {
        m_stream.finish();
        m_lastMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start)
                .count();
    }
    [[nodiscard]] int getDrawCalls() const override {
        return static_cast<int>(m_stream.calls().size());
    }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_stream.quadCount(); }
    [[nodiscard]] double lastMs() const { return m_lastMs; }

private:
    engine::QuadStream m_stream;
    std::chrono::steady_clock::time_point m_start;
    double m_lastMs = 0;
};

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        if (name == argv[i]) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int spriteCount = argument(argc, argv, "--sprites", 20000);
    const int frames = argument(argc, argv, "--frames", 60);
    const int warmup = argument(argc, argv, "--warmup", 5);
    const bool window = flag(argc, argv, "--window");
    const std::string rendererName = textArgument(argc, argv, "--renderer", "sdl");
    if (rendererName != "gl" && rendererName != "sdl" && rendererName != "cpu") {
        std::fprintf(stderr, "bench_sprites: --renderer is gl, sdl or cpu\n");
        return 2;
    }
    const bool cpu = rendererName == "cpu";

    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<engine::HeadlessPlatform> headless;
    CpuRenderer cpuRenderer;
    engine::Director& director = engine::Director::getInstance();
    if (cpu) {
        headless = std::make_unique<engine::HeadlessPlatform>(engine::Size(kDesignW, kDesignH));
        headless->install();
        director.setRenderer(&cpuRenderer);
    } else {
        engine::SdlPlatformOptions options;
        options.frameSize = {kDesignW, kDesignH};
        options.offscreen = !window;
        options.installAudio = false;
        options.realTime = false;
        options.renderer =
            rendererName == "gl" ? engine::RendererKind::Gl : engine::RendererKind::Sdl;
        platform = std::make_unique<engine::SdlPlatform>(options);
        if (!platform->install()) {
            std::fprintf(stderr, "bench_sprites: %s\n", platform->getError().c_str());
            return 1;
        }
        if (rendererName == "gl" && !platform->isDrawingWithGl()) {
            std::fprintf(stderr, "bench_sprites: no GL context opens here\n");
            return 1;
        }
        platform->getRenderer()->setPresenting(window);
    }
    director.getOpenGLView()->setDesignResolutionSize(kDesignW, kDesignH,
                                                      engine::ResolutionPolicy::ShowAll);
    // The batch node takes its texture from a file, as the game's do.
    engine::Image atlas;
    std::filesystem::path atlasPath;
    const std::string pictureFile = textArgument(argc, argv, "--texture", "");
    if (!pictureFile.empty()) {
        const std::string bytes = readWholeFile(pictureFile);
        std::optional<engine::Image> picture =
            engine::decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (!picture) {
            std::fprintf(stderr, "bench_sprites: cannot read the picture %s\n",
                         pictureFile.c_str());
            return 1;
        }
        atlas = std::move(*picture);
        g_onePicture = true;
        g_pictureW = atlas.width;
        g_pictureH = atlas.height;
    } else {
        atlas = makeAtlas();
    }
    // The batch node reads its texture from a file, as the game's do: a copy in the temporary
    // directory.
    atlasPath = std::filesystem::temp_directory_path() /
                ("wingfire-bench-atlas-" + std::to_string(::getpid()) + ".png");
    if (!engine::encodePng(atlas, atlasPath.string())) {
        std::fprintf(stderr, "bench_sprites: cannot write %s\n", atlasPath.c_str());
        return 1;
    }

    std::vector<Mover> movers = makeMovers(spriteCount);
    engine::Scene* scene = engine::Scene::create();
    // Files are read only from known directories: the temporary one becomes the resource root.
    engine::FileUtils::getInstance().setResourceRoot(atlasPath.parent_path().string());
    engine::SpriteBatchNode* batch =
        engine::SpriteBatchNode::create(atlasPath.filename().string(), movers.size());
    std::filesystem::remove(atlasPath);
    if (!batch->getTexture()) {
        std::fprintf(stderr, "bench_sprites: cannot load the atlas\n");
        return 1;
    }
    scene->addChild(batch);
    std::vector<engine::Sprite*> sprites;  // children of the batch
    std::vector<engine::SpriteFrame*> cellFrames;
    for (int cell = 0; cell < kCellsPerRow * kCellsPerRow; ++cell) {
        engine::SpriteFrame* frame =
            engine::SpriteFrame::create(batch->getTexture(), cellRect(cell));
        frame->retain();
        cellFrames.push_back(frame);
    }
    for (const Mover& m : movers) {
        engine::Sprite* sprite =
            engine::Sprite::createWithSpriteFrame(cellFrames[static_cast<std::size_t>(m.cell)]);
        sprite->setPosition(m.x, m.y);
        sprite->setRotation(m.rotation);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    // The engine's sprites move in a per-frame update, as the game's actors do.
    std::vector<Mover> engineMovers = movers;
    batch->scheduleCallback(
        [&](float) {
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                move(engineMovers[i]);
                sprites[i]->setPosition(engineMovers[i].x, engineMovers[i].y);
                sprites[i]->setRotation(engineMovers[i].rotation);
            }
        },
        "move", 0.0f);
    director.runWithScene(scene);

    // The direct path only where SDL's renderer draws.
    std::unique_ptr<DirectSdl> direct;
    if (platform && platform->getSdlRenderer()) {
        direct = std::make_unique<DirectSdl>(platform->getSdlRenderer(), atlas, movers, window);
        if (!direct->isReady()) {
            std::fprintf(stderr, "bench_sprites: cannot make the direct path's textures: %s\n",
                         SDL_GetError());
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> engineTimes, directTimes, cpuTimes;
    engineTimes.reserve(static_cast<std::size_t>(frames));
    directTimes.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < warmup + frames; ++i) {
        // One of each in turn, so drift in the machine's speed touches both alike.
        auto t0 = Clock::now();
        director.mainLoop(kDt);
        auto t1 = Clock::now();
        if (direct) direct->frame();
        auto t2 = Clock::now();
        if (platform) SDL_PumpEvents();
        if (i < warmup) continue;
        engineTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        directTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        cpuTimes.push_back(cpuRenderer.lastMs());
    }

    if (cpu) {
        const double c50 = percentile(cpuTimes, 0.50), c99 = percentile(cpuTimes, 0.99);
        const double f50 = percentile(engineTimes, 0.50);
        std::printf(
            "renderer: cpu (headless: visit and vertex writing), frame %.0fx%.0f, %d sprites, %d "
            "frames after %d "
            "warm-up\n",
            kDesignW, kDesignH, spriteCount, frames, warmup);
        std::printf(
            "visit + vertex writing:  p50 %8.3f ms   p99 %8.3f ms   %.1f ns a sprite (p50)   draw "
            "calls %d\n",
            c50, c99, c50 * 1e6 / spriteCount, cpuRenderer.getDrawCalls());
        std::printf("whole frame (with the sprites' own moves): p50 %8.3f ms   %.1f ns a sprite\n",
                    f50, f50 * 1e6 / spriteCount);
        const int calls = cpuRenderer.getDrawCalls();
        director.reset();
        for (engine::SpriteFrame* frame : cellFrames) frame->release();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AutoreleasePool::getInstance().drain();
        return calls == 1 ? 0 : 1;
    }

    // Both paths drew the same sprites in the same places; a large share of differing pixels
    // would mean the comparison is not like for like.
    std::size_t differing = 0;
    std::optional<engine::Image> engineFrame = platform->readFrame();
    std::vector<std::uint8_t> directFrame =
        direct ? direct->readFrame() : std::vector<std::uint8_t>{};
    if (engineFrame && engineFrame->rgba.size() == directFrame.size()) {
        for (std::size_t i = 0; i < directFrame.size(); i += 4) {
            int d = 0;
            for (std::size_t c = 0; c < 3; ++c)
                d = std::max(d, std::abs(engineFrame->rgba[i + c] - directFrame[i + c]));
            if (d > 8) ++differing;
        }
    }
    const double differingShare = 100.0 * static_cast<double>(differing) / (kDesignW * kDesignH);

    const int drawCalls = platform->getRenderer()->getDrawCalls();
    const double e50 = percentile(engineTimes, 0.50), e99 = percentile(engineTimes, 0.99);
    const double d50 = percentile(directTimes, 0.50), d99 = percentile(directTimes, 0.99);
    std::printf(
        "renderer: %s (%s video), frame %.0fx%.0f, %d sprites, %d frames after %d warm-up\n",
        platform->getRenderer()->getRendererName().c_str(), platform->getVideoDriver().c_str(),
        kDesignW, kDesignH, spriteCount, frames, warmup);
    std::printf("engine (one batch node): p50 %8.3f ms   p99 %8.3f ms   draw calls %d\n", e50, e99,
                drawCalls);
    if (direct) {
        std::printf("direct SDL (one call):   p50 %8.3f ms   p99 %8.3f ms\n", d50, d99);
        std::printf("ratio engine/direct:     p50 %8.3f      p99 %8.3f\n",
                    d50 > 0 ? e50 / d50 : 0.0, d99 > 0 ? e99 / d99 : 0.0);
        std::printf("last frames differ in %.2f %% of pixels\n", differingShare);
    }

    direct.reset();
    director.reset();
    for (engine::SpriteFrame* frame : cellFrames) frame->release();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().drain();
    return drawCalls == 1 ? 0 : 1;
}

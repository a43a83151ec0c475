#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine::test {

/// An RGB colour read from a frame.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

/// A picture of `size` pixels in four quadrants: top-left red, top-right green, bottom-left
/// blue, bottom-right white, so that every turn and mirror lands each colour somewhere else.
inline Image quadrantImage(int size) {
    Image image;
    image.width = image.height = size;
    image.rgba.resize(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool right = x >= size / 2;
            bool bottom = y >= size / 2;
            Rgb c = !bottom ? (right ? kGreen : kRed) : (right ? kWhite : kBlue);
            std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
            image.rgba[i] = static_cast<std::uint8_t>(c.r);
            image.rgba[i + 1] = static_cast<std::uint8_t>(c.g);
            image.rgba[i + 2] = static_cast<std::uint8_t>(c.b);
            image.rgba[i + 3] = 255;
        }
    }
    return image;
}

/// A picture of one colour and alpha.
inline Image solid(int w, int h, Rgb c, int alpha = 255) {
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<std::uint8_t>(c.r);
        image.rgba[i + 1] = static_cast<std::uint8_t>(c.g);
        image.rgba[i + 2] = static_cast<std::uint8_t>(c.b);
        image.rgba[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return image;
}

/// The colour of a frame pixel (x from the left, y from the top); -1s outside the image.
inline Rgb pixel(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

/// A sprite showing the whole of `texture`; auto-released.
inline Sprite* spriteOf(Texture* texture) {
    return Sprite::createWithSpriteFrame(
        SpriteFrame::create(texture, {0, 0, static_cast<float>(texture->getPixelsWide()),
                                      static_cast<float>(texture->getPixelsHigh())}));
}

/// What draws the frames of a render test: each such test runs once with SDL's software
/// renderer and once with the engine's GL renderer on a desktop and on a GL ES 2.0 context.
enum class TestRenderer { Sdl, Gl, GlEs };

inline std::string rendererName(const testing::TestParamInfo<TestRenderer>& info) {
    switch (info.param) {
        case TestRenderer::Sdl:
            return "Sdl";
        case TestRenderer::Gl:
            return "Gl";
        case TestRenderer::GlEs:
            return "GlEs";
    }
    return "Unknown";
}

/// Every renderer a render test runs with.
inline auto allRenderers() {
    return testing::Values(TestRenderer::Sdl, TestRenderer::Gl, TestRenderer::GlEs);
}

/// The offscreen platform options that draw with `renderer`.
inline SdlPlatformOptions offscreenOptions(TestRenderer renderer, Size frame) {
    SdlPlatformOptions options;
    options.frameSize = frame;
    options.offscreen = true;
    options.installAudio = false;
    options.renderer = renderer == TestRenderer::Sdl ? RendererKind::Sdl : RendererKind::Gl;
    options.glEs = renderer == TestRenderer::GlEs;
    return options;
}

/// Keeps every library loaded now mapped until the process ends. The GL driver keeps some memory
/// for the process's life and is unloaded with the last GL window; mapped, the leak checker of
/// the sanitized build can name it (tests/lsan.supp lets the driver's own allocations pass)
/// instead of showing them from unknown modules, which no suppression can match.
inline void keepLoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

/// Why `platform`, installed for `renderer`, cannot run a test of that renderer: GL was asked
/// for and no GL context opens here (such as on a machine without Mesa's EGL). Empty when it can.
inline std::string missingRenderer(const SdlPlatform& platform, TestRenderer renderer) {
    if (platform.isDrawingWithGl()) keepLoadedLibraries();
    if (renderer == TestRenderer::Sdl || platform.isDrawingWithGl()) return {};
    return "no GL context opens offscreen on this machine (it needs Mesa's EGL and llvmpipe, or a "
           "GPU); "
           "the GL renderer is not tested here";
}

/// An offscreen SDL engine: a `frame` of pixels showing a `design` resolution (show-all), an
/// empty running scene, and the director reset before and after each test. Drawn with SDL's
/// software renderer, or with the renderer of the test's parameter (see RenderFixture).
class SdlFixture : public ::testing::Test {
protected:
    explicit SdlFixture(Size frame = {200, 300}, Size design = {100, 150}, Size window = {})
        : m_frame(frame), m_design(design), m_window(window) {}

    /// What draws; SDL's software renderer unless a parameter says otherwise.
    [[nodiscard]] virtual TestRenderer renderer() const { return TestRenderer::Sdl; }

    void SetUp() override {
        Director::getInstance().reset();
        SdlPlatformOptions options = offscreenOptions(renderer(), m_frame);
        options.windowSize = m_window;
        m_platform = std::make_unique<SdlPlatform>(options);
        ASSERT_TRUE(m_platform->install()) << m_platform->getError();
        if (std::string why = missingRenderer(*m_platform, renderer()); !why.empty())
            GTEST_SKIP() << why;
        Director::getInstance().getOpenGLView()->setDesignResolutionSize(
            m_design.width, m_design.height, ResolutionPolicy::ShowAll);
        m_scene = Scene::create();
        Director::getInstance().runWithScene(m_scene);
    }

    void TearDown() override {
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        m_platform.reset();
    }

    /// Draws one frame and returns it.
    Image drawFrame() {
        m_platform->step();
        std::optional<Image> image = m_platform->readFrame();
        EXPECT_TRUE(image.has_value());
        return image.value_or(Image{});
    }

    /// The colour of the frame's pixel under a design point.
    [[nodiscard]] Rgb at(const Image& image, Vec2 design) const {
        const View* view = Director::getInstance().getOpenGLView();
        Rect viewport = view->getViewportRect();
        int x = static_cast<int>(viewport.origin.x + design.x * view->getScaleX());
        int y =
            static_cast<int>(m_frame.height - (viewport.origin.y + design.y * view->getScaleY()));
        return pixel(image, x, y);
    }

    [[nodiscard]] Scene* scene() const { return m_scene; }
    [[nodiscard]] SdlPlatform& platform() const { return *m_platform; }

    Size m_frame, m_design, m_window;
    std::unique_ptr<SdlPlatform> m_platform;
    Scene* m_scene = nullptr;
};

/// An SdlFixture drawn by each renderer in turn: TEST_P tests instantiated with allRenderers().
class RenderFixture : public SdlFixture, public testing::WithParamInterface<TestRenderer> {
protected:
    using SdlFixture::SdlFixture;
    [[nodiscard]] TestRenderer renderer() const override { return GetParam(); }
};

}  // namespace engine::test

/*
 * Draws two small images in code, turns them into textures and runs a scene with them, so that
 * window, drawing and touch can be tried without asset files. At launch the application fixes the
 * design resolution first, because the layer reads the window size while it builds its children.
 * After that the layer works from two callbacks: each update places the drifting sprites from the
 * elapsed time, and touches move, show or hide the ring.
 */
#include "DemoApplication.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/app/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/View.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace wingfire {

namespace {

constexpr int kCell = 64;
constexpr int kDriftingSprites = 48;

// A two-cell atlas drawn in code: an arrow pointing up (so rotation and flips can be seen) and a
// ring for the finger.
engine::Texture* makeAtlas() {
    // The image is 128 by 64 pixels and starts all zero, so pixels that put() does not touch stay
    // fully transparent.
    engine::Image image;
    image.width = kCell * 2;
    image.height = kCell;
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 0);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::size_t i = static_cast<std::size_t>((y * image.width + x) * 4);
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = 255;
    };
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            // Arrow: a triangle widening downwards from the top centre, with a red tip.
            int half = y / 2;
            // The width grows by one pixel to each side every two rows: row 0 has only x = 32, and
            // row 55, the last one, spans x = 5 to 59. The arrow therefore stays inside its own
            // cell.
            if (std::abs(x - kCell / 2) <= half && y < kCell - 8) {
                if (y < 16)
                    put(x, y, 230, 60, 50);
                else
                    put(x, y, 90, 170, 240);
            }
            // The half pixel puts the ring's centre between pixels 31 and 32, the true middle of
            // the cell. With radii between 22 and 30 the ring ends short of the cell's edge.
            float dx = static_cast<float>(x) - kCell / 2.0f + 0.5f;
            float dy = static_cast<float>(y) - kCell / 2.0f + 0.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > 22 && d < 30) put(kCell + x, y, 255, 230, 90);
        }
    }
    return engine::Texture::createWithImage(std::move(image), "demo-atlas");
}

// Makes a vertical gradient that the layer stretches over the window. From row 0 to row 63 red
// runs 10 to 41, green 20 to 83 and blue 60 to 186, so no channel overflows its byte.
engine::Texture* makeBackground() {
    engine::Image image;
    image.width = 8;
    image.height = 64;
    image.rgba.resize(static_cast<std::size_t>(image.width * image.height * 4));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::size_t i = static_cast<std::size_t>((y * image.width + x) * 4);
            image.rgba[i] = static_cast<std::uint8_t>(10 + y / 2);
            image.rgba[i + 1] = static_cast<std::uint8_t>(20 + y);
            image.rgba[i + 2] = static_cast<std::uint8_t>(60 + y * 2);
            image.rgba[i + 3] = 255;
        }
    }
    return engine::Texture::createWithImage(std::move(image), "demo-background");
}

class DemoLayer final : public engine::Layer {
public:
    static DemoLayer* create() { return engine::createAutoreleased<DemoLayer>(); }

    // Returns false when the base layer or either texture fails, before any child is added. The z
    // orders -1, 0 and 1 put the sky behind the arrows and the ring in front.
    bool init() override {
        if (!Layer::init()) return false;
        engine::Size win = engine::Director::getInstance().getWinSize();
        engine::Texture* background = makeBackground();
        engine::Texture* atlas = makeAtlas();
        if (!background || !atlas) return false;

        auto* sky = engine::Sprite::createWithSpriteFrame(
            engine::SpriteFrame::create(background, {0, 0, 8, 64}));
        sky->setAnchorPoint({0, 0});
        // The texture is 8 by 64, so these factors stretch it to exactly the window size.
        sky->setScaleX(win.width / 8);
        sky->setScaleY(win.height / 64);
        addChild(sky, -1);

        engine::SpriteFrame* arrow = engine::SpriteFrame::create(atlas, {0, 0, kCell, kCell});
        for (int i = 0; i < kDriftingSprites; ++i) {
            auto* sprite = engine::Sprite::createWithSpriteFrame(arrow);
            // Scales cycle through 0.5, 0.75 and 1. Opacity stays within 140 to 254; sprite 4, for
            // example, gets 140 + 148 % 115 = 173.
            sprite->setScale(0.5f + 0.25f * static_cast<float>(i % 3));
            sprite->setOpacity(static_cast<std::uint8_t>(140 + (i * 37) % 115));
            sprite->setFlippedY(i % 7 == 0);
            addChild(sprite, 0);
            m_sprites.push_back(sprite);
        }
        m_finger = engine::Sprite::createWithSpriteFrame(
            engine::SpriteFrame::create(atlas, {kCell, 0, kCell, kCell}));
        m_finger->setVisible(false);
        addChild(m_finger, 1);

        setTouchEnabled(true);
        scheduleUpdate();
        return true;
    }

    // Positions are computed afresh from the total time, not added up per frame, so the path does
    // not depend on the frame rate.
    void update(float dt) override {
        m_time += dt;
        engine::Size win = engine::Director::getInstance().getWinSize();
        for (std::size_t i = 0; i < m_sprites.size(); ++i) {
            float k = static_cast<float>(i);
            // The remainder runs from 0 to the width plus 80, and subtracting 40 makes a sprite
            // wrap 40 units outside the edges. In a 640-wide window sprite 10 starts at 970 mod
            // 720 - 40 = 210.
            float x = std::fmod(k * 97.0f + m_time * (20 + k), win.width + 80) - 40;
            float y = std::fmod(k * 131.0f + m_time * (60 + 3 * k), win.height + 80) - 40;
            m_sprites[i]->setPosition(x, y);
            m_sprites[i]->setRotation(std::sin(m_time + k) * 30 + k * 15);
        }
    }

    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        m_finger->setPosition(touch->getLocation());
        m_finger->setVisible(true);
        return true;
    }
    void onTouchMoved(engine::Touch* touch, engine::Event*) override {
        m_finger->setPosition(touch->getLocation());
    }
    void onTouchEnded(engine::Touch*, engine::Event*) override { m_finger->setVisible(false); }

private:
    std::vector<engine::Sprite*> m_sprites;  // children of this layer
    engine::Sprite* m_finger = nullptr;      // child of this layer
    float m_time = 0;
};

}  // namespace

void DemoApplication::initGLContextAttrs() {
    engine::View::setGLContextAttrs(engine::GLContextAttrs{});
}

bool DemoApplication::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    engine::View* view = director.getOpenGLView();
    if (!view) return false;
    director.setAnimationInterval(1.0 / 60.0);
    engine::Size frame = view->getFrameSize();
    // The design height follows the frame's shape, so ShowAll has no bars to add: a 1080 by 1920
    // frame gives 640 by about 1138.
    view->setDesignResolutionSize(640, 640 * frame.height / frame.width,
                                  engine::ResolutionPolicy::ShowAll);
    engine::Scene* scene = engine::Scene::create();
    if (DemoLayer* layer = DemoLayer::create()) scene->addChild(layer);
    director.runWithScene(scene);
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
}

}  // namespace wingfire

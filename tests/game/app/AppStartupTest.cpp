/*
 * Boots the game on frames of chosen sizes and checks what start-up leaves behind: design size,
 * frame rate, texture key, resource search order, logo screen and the cross fade to the next
 * scene. The tests work through process-wide singletons such as the director, file utilities and
 * screen registry. Whatever start-up reads, such as the resource root or the sound setting, is
 * therefore put in place before launch(). After that no time passes by itself: platform().step()
 * runs frames and platform().advance() runs seconds, so each timer can be checked on the exact
 * frame where it fires.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CLoadLogo.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/GameTestSupport.h"
#include "kit/CGameEvents.h"

namespace game::test {
namespace {

using engine::Director;

// A device frame and the design height it should lead to. The design width is not stored because
// it is 640 in every case.
struct FrameCase {
    engine::Size frame;
    float expectedHeight;
};

class AppStartupTest : public GameTest {};

TEST_F(AppStartupTest, DesignWidthIs640AndHeightFollowsTheFrame) {
    // With the width fixed at 640, the height is 640 * frame height / frame width: 1080 x 2400
    // gives about 1422.2 and 600 x 900 gives exactly 960. Every frame here is at least 1.5 times
    // as high as it is wide; squarer ones follow another rule, tested below.
    const std::vector<FrameCase> cases = {
        {{540, 960}, 640.0f * 16 / 9},
        {{720, 1280}, 640.0f * 16 / 9},
        {{1080, 1920}, 640.0f * 16 / 9},
        {{1440, 2560}, 640.0f * 16 / 9},
        {{1080, 2400}, 640.0f * 20 / 9},
        {{720, 1600}, 640.0f * 20 / 9},
        {{640, 960}, 960.0f},
        {{600, 900}, 960.0f},
        {{800, 1280}, 1024.0f},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height));
        // All cases run in one process and share the director, so it is reset before each launch
        // to keep the previous frame's set-up out of the next case.
        Director::getInstance().reset();
        launch(c.frame);
        engine::Size win = Director::getInstance().getWinSize();
        EXPECT_FLOAT_EQ(win.width, 640.0f);
        EXPECT_NEAR(win.height, c.expectedHeight, 1e-3);
        engine::View* view = Director::getInstance().getOpenGLView();
        // ShowAll keeps the aspect ratio and leaves bars when design and frame differ in shape.
        // The viewport can fill the frame only because the design height was derived from that
        // same frame.
        EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ShowAll);
        // Nothing cropped and nothing letter-boxed: the design rectangle covers the frame.
        EXPECT_NEAR(view->getViewportRect().size.width, c.frame.width, 0.5);
        EXPECT_NEAR(view->getViewportRect().size.height, c.frame.height, 0.5);
    }
}

// Tablets' frames are wider than the screens' layouts hold: they get the 2:3 design with bars
// at the sides, centred, and a touch lands where the picture shows it.
TEST_F(AppStartupTest, FramesWiderThanTwoByThreeAreLetterboxedAtTheSides) {
    // All of these are less than 1.5 times as high as wide. Following the frame would make 768 x
    // 1024 only about 853 design units high, so the height is held at 960 instead.
    const std::vector<engine::Size> frames = {{768, 1024}, {820, 1180}, {1536, 2048}, {1200, 1600}};
    for (const engine::Size& frame : frames) {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        Director::getInstance().reset();
        launch(frame);
        EXPECT_EQ(Director::getInstance().getWinSize(), engine::Size(640, 960));
        const engine::View* view = Director::getInstance().getOpenGLView();
        const engine::Rect viewport = view->getViewportRect();
        // The height decides the scale. For 768 x 1024 it is 1024 / 960, about 1.067, which makes
        // the picture about 682.7 wide and leaves a bar of about 42.7 on either side.
        const float scale = frame.height / 960.0f;
        EXPECT_NEAR(viewport.size.height, frame.height, 0.5);
        EXPECT_NEAR(viewport.size.width, 640.0f * scale, 0.5);
        EXPECT_NEAR(viewport.origin.x, (frame.width - 640.0f * scale) / 2, 0.5);
        EXPECT_NEAR(viewport.origin.y, 0, 0.5);
        // The frame's centre is the design's; the left edge of the picture is design x 0.
        const engine::Vec2 centre =
            view->convertFramePointToDesign({frame.width / 2, frame.height / 2});
        EXPECT_NEAR(centre.x, 320, 1e-3);
        EXPECT_NEAR(centre.y, 480, 1e-3);
        EXPECT_NEAR(view->convertFramePointToDesign({viewport.origin.x, 0}).x, 0, 1e-3);
    }
}

TEST_F(AppStartupTest, LaunchSetsFrameRateContextAndTextureKeyBeforeAnyTexture) {
    launch();
    EXPECT_DOUBLE_EQ(Director::getInstance().getAnimationInterval(), 1.0 / 60.0);
    engine::GLContextAttrs attrs = engine::View::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);

    // Compared with the application's own configured key, so the test needs no copy of it.
    EXPECT_EQ(engine::TextureKey::getKey(), GameApplication::configuredTextureKey());
    // The logo picture is the first texture; the key must already be complete then.
    EXPECT_TRUE(engine::TextureKey::wasSetBeforeFirstLoad());
}

TEST_F(AppStartupTest, LaunchWithoutAViewMakesOne) {
    // With no view registered, start-up has to create one itself. The width of 640 checked below
    // shows that the design size is applied to that view too.
    Director::getInstance().setOpenGLView(nullptr);
    GameApplication application;
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    ASSERT_NE(Director::getInstance().getOpenGLView(), nullptr);
    EXPECT_FLOAT_EQ(Director::getInstance().getWinSize().width, 640.0f);
    EXPECT_NE(Director::getInstance().getRunningScene(), nullptr);
}

// Each file's content names the folder it lies in, so the text read back tells which copy won the
// lookup.
TEST_F(AppStartupTest, MusicFolderTakesPrecedenceOverJsonAndImage) {
    TempDir root;
    writeFile(root / "Image/both.txt", "image");
    writeFile(root / "Music/both.txt", "music");
    writeFile(root / "Image/pair.txt", "image");
    writeFile(root / "json/pair.txt", "json");
    writeFile(root / "Image/only.txt", "image");
    // The same name lies in the root and in Image; reading "image" back shows that the search
    // paths are tried before the bare root.
    writeFile(root / "root.txt", "root");
    writeFile(root / "Image/root.txt", "image");
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Set before launch(). This root holds no logo picture, which the lookups do not depend on.
    files.setResourceRoot(root.path());
    launch();

    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"Music", "json", "Image"}));
    EXPECT_EQ(files.getStringFromFile("both.txt"), "music");
    EXPECT_EQ(files.getStringFromFile("pair.txt"), "json");
    EXPECT_EQ(files.getStringFromFile("only.txt"), "image");
    EXPECT_EQ(files.getStringFromFile("root.txt"), "image");
}

// The first layer child of the running scene (the scene itself when a transition shows it).
engine::Node* screenOf(engine::Scene* scene) {
    // Returns null for a missing or childless scene. A dynamic_cast of null is null again, so the
    // callers' ASSERT_NE covers this case as well as a child of the wrong type.
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

TEST_F(AppStartupTest, LogoFillsTheWindowAndLoadsThePlaneAtlas) {
    launch({1080, 1920});
    auto* logo = dynamic_cast<CLoadLogo*>(screenOf(Director::getInstance().getRunningScene()));
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->getChildrenCount(), 1u);
    auto* picture = dynamic_cast<engine::Sprite*>(logo->getChildren().front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPictureName(), "Default.png");
    ASSERT_NE(picture->getTexture(), nullptr);
    engine::Size win = Director::getInstance().getWinSize();
    EXPECT_FLOAT_EQ(picture->getPositionX(), win.width / 2);
    EXPECT_FLOAT_EQ(picture->getPositionY(), win.height / 2);
    EXPECT_FLOAT_EQ(picture->getScaleX(), win.width / 640.0f);
    // The picture is stretched by the design size over 640 x 960. On this 1080 x 1920 frame the
    // design is about 1137.8 high, so the vertical scale is about 1.185 while the horizontal one
    // stays 1.
    EXPECT_FLOAT_EQ(picture->getScaleY(), win.height / 960.0f);
    EXPECT_EQ(picture->getLocalZOrder(), 0);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isPlistLoaded("plane.plist"));
}

TEST_F(AppStartupTest, LogoStartsTitleMusicEvenWithSoundOffAndFadesToSceneOneAfterOneSecond) {
    int builds = 0;
    // A stub takes the place of scene 1: the counter shows when and how often it is built, and the
    // name identifies it after the fade.
    ScreenRegistry::setFactory(1, [&builds] {
        ++builds;
        engine::Layer* layer = engine::Layer::create();
        layer->setName("scene 1");
        return layer;
    });
    Config::sharedConfig()->updateAudioState(false);
    launch();
    engine::Scene* logoScene = Director::getInstance().getRunningScene();

    // Stops one frame short of the full second, so that the next single step is the one on which
    // the timer fires.
    platform().advance(1.0 - 1.0 / 60.0);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Stopped);
    EXPECT_EQ(Director::getInstance().getRunningScene(), logoScene);

    platform().step();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);
    EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
    // While the fade runs, the running scene is the transition itself, and the scene it leads to
    // is reached through getInScene().
    auto* fade =
        dynamic_cast<engine::TransitionCrossFade*>(Director::getInstance().getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    // Fetched during the fade, because afterwards the transition is no longer the running scene to
    // ask.
    engine::Scene* menuScene = fade->getInScene();

    platform().advance(0.5);
    ASSERT_EQ(Director::getInstance().getRunningScene(), menuScene);
    ASSERT_NE(screenOf(menuScene), nullptr);
    EXPECT_EQ(screenOf(menuScene)->getName(), "scene 1");
    EXPECT_EQ(builds, 1);
}

TEST_F(AppStartupTest, MissingLogoPictureShowsTheLayerButNeitherLoadsTheAtlasNorSwitches) {
    TempDir emptyRoot;
    engine::FileUtils::getInstance().setResourceRoot(emptyRoot.path());
    launch();
    engine::Scene* logoScene = Director::getInstance().getRunningScene();
    auto* logo = dynamic_cast<CLoadLogo*>(screenOf(logoScene));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getChildrenCount(), 0u);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance().isPlistLoaded("plane.plist"));
    // Three times the logo's usual delay, so a timer that had been started would have fired by
    // now.
    platform().advance(3.0);
    EXPECT_EQ(Director::getInstance().getRunningScene(), logoScene);
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Stopped);
}

TEST_F(AppStartupTest, BackgroundOnlyStopsTheFrameLoopAndForegroundRestartsIt) {
    launch();
    engine::Scene* logoScene = Director::getInstance().getRunningScene();
    platform().advance(0.5);
    // The logo starts its music only after a full second, so it is started by hand here. Clearing
    // the recorded calls then makes an empty list mean that the switch to the background touched
    // no audio.
    audio().playBackgroundMusic("Music/Title.mp3", true);
    audio().clearCalls();

    platform().enterBackground();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    std::uint64_t frames = Director::getInstance().getTotalFrames();
    // Long enough for the logo's remaining half second to run out several times over if frames
    // were still counted.
    platform().advance(5.0);
    EXPECT_EQ(Director::getInstance().getTotalFrames(), frames);
    EXPECT_EQ(Director::getInstance().getRunningScene(), logoScene);
    // Music and effects are left alone.
    EXPECT_TRUE(audio().getCalls().empty());
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);

    platform().enterForeground();
    EXPECT_TRUE(Director::getInstance().isAnimating());
    EXPECT_TRUE(audio().getCalls().empty());
    // The logo's timer kept its half second and needs only the other half.
    platform().advance(0.5);
    EXPECT_NE(dynamic_cast<engine::TransitionCrossFade*>(Director::getInstance().getRunningScene()),
              nullptr);
}

TEST_F(AppStartupTest, SceneNumbersOutsideOneToFiveChangeNothing) {
    int builds = 0;
    // Every valid number gets a counting factory, so a wrong number mapped onto any of them would
    // show in builds.
    for (int scene = 1; scene <= 5; ++scene) {
        ScreenRegistry::setFactory(scene, [&builds] {
            ++builds;
            return engine::Layer::create();
        });
    }
    launch();
    engine::Scene* logoScene = Director::getInstance().getRunningScene();
    for (int scene : {0, 7, -1, 6, 100}) {
        SCOPED_TRACE(scene);
        CGameEvents::startFlipInterface(scene);
        // A scene change takes effect on the next frame, so one has to run before the comparison.
        // Five steps in all stay far below the logo's one second, which rules out its own switch.
        platform().step();
        EXPECT_EQ(Director::getInstance().getRunningScene(), logoScene);
    }
    EXPECT_EQ(builds, 0);
}

TEST_F(AppStartupTest, EverySceneNumberIsBuiltCompletelyBeforeTheCrossFade) {
    launch();
    for (int scene = 1; scene <= 5; ++scene) {
        SCOPED_TRACE(scene);
        engine::Layer* built = nullptr;
        // The layer gets a child tagged with the scene number, which proves later that the content
        // was there and not just an empty layer.
        ScreenRegistry::setFactory(scene, [&built, scene] {
            built = engine::Layer::create();
            built->addChild(engine::Node::create(), 0, scene);
            return built;
        });
        engine::Scene* before = Director::getInstance().getRunningScene();
        CGameEvents::startFlipInterface(scene);
        // Built inside the call, with its content, before a single frame has run.
        ASSERT_NE(built, nullptr);
        EXPECT_NE(built->getChildByTag(scene), nullptr);
        ASSERT_NE(built->getParent(), nullptr);
        // The new scene already exists as the layer's parent, but it replaces the running one only
        // when the next frame starts.
        EXPECT_EQ(Director::getInstance().getRunningScene(), before);

        platform().step();
        auto* fade =
            dynamic_cast<engine::TransitionCrossFade*>(Director::getInstance().getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        EXPECT_EQ(fade->getInScene(), built->getParent());
        // Lets the fade finish, so that the next round starts from a plain scene and not from a
        // transition.
        platform().advance(0.5);
        EXPECT_EQ(Director::getInstance().getRunningScene(), built->getParent());
    }
}

TEST_F(AppStartupTest, AScreenThatCannotBeBuiltGivesAnEmptyScene) {
    // A null layer stands for a failed build. The switch still goes through, and the scene it
    // leads to simply has no children.
    ScreenRegistry::setFactory(3, []() -> engine::Layer* { return nullptr; });
    launch();
    CGameEvents::startFlipInterface(3);
    platform().step();
    auto* fade =
        dynamic_cast<engine::TransitionCrossFade*>(Director::getInstance().getRunningScene());
    ASSERT_NE(fade, nullptr);
    engine::Scene* next = fade->getInScene();
    platform().advance(0.5);
    EXPECT_EQ(Director::getInstance().getRunningScene(), next);
    EXPECT_EQ(next->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace game::test

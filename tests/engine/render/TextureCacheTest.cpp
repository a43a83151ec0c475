/*
 * Exercises the process-wide texture cache with small PNG files that the tests write into a
 * temporary directory and read back through the search paths. A load goes from name to full path
 * to decoded texture, either at once through addImage or ahead of time through preloadImages,
 * whose results stay hidden until addImage asks for them. The cache, the search paths, the
 * autorelease pool and the texture key state are shared by the whole process, so the fixture and
 * the tests put them back. The fork tests check that a child process neither waits for its
 * parent's decoding threads nor disturbs them. Two last tests cover the texture itself: when its
 * backend handle is destroyed, and which images it refuses.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "RenderTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SearchPathScope.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so the saved list is taken while m_readable is
    // already in force, and TearDown puts it back before m_readable is destroyed.
    void SetUp() override { m_savedPaths = FileUtils::getInstance().getSearchPaths(); }
    void TearDown() override {
        // The cache gives up its references first and the pool is drained last, so a texture made
        // in one test does not live on into the next.
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setSearchPaths(m_savedPaths);
        AutoreleasePool::getInstance().drain();
    }

    test::TempDir m_dir;
    // Declared after m_dir because it is built from its path. Destruction runs the other way
    // round, so this scope ends while the directory object still exists.
    test::SearchPathScope m_readable{m_dir.path()};
    std::vector<std::string> m_savedPaths;
};

TEST_F(TextureCacheTest, LoadsThroughSearchPathsOnceAndSharesTheTexture) {
    std::filesystem::create_directories(m_dir / "Image");
    ASSERT_TRUE(encodePng(test::solidImage(48, 20, 9, 9, 9), m_dir / "Image/ship.png"));
    FileUtils::getInstance().addSearchPath(m_dir / "Image", true);

    TextureCache& cache = TextureCache::getInstance();
    Texture* texture = cache.addImage("ship.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 48);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    EXPECT_EQ(texture->getContentSize(), Size(48, 20));
    // The key is the resolved full path, not the name asked for, which is how a short name and a
    // path can lead to one entry.
    EXPECT_EQ(texture->getKey(), m_dir / "Image/ship.png");

    // The same file by another name resolves to the same full path and the same texture.
    EXPECT_EQ(cache.addImage("ship.png"), texture);
    EXPECT_EQ(cache.addImage(m_dir / "Image/ship.png"), texture);
    EXPECT_EQ(cache.getTextureForKey("ship.png"), texture);
    EXPECT_EQ(cache.getTextureForKey(m_dir / "Image/ship.png"), texture);
    EXPECT_EQ(cache.getTextureCount(), 1u);

    // The cache alone keeps the texture alive once the frame's pool is drained.
    AutoreleasePool::getInstance().drain();
    // The pool's reference is gone and the cache's remains. The raw pointer stays usable here just
    // because the cache still owns the texture.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("ship.png"), texture);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesGiveNull) {
    // Starts with the eight bytes of the PNG signature, so a look at the signature alone would
    // accept it and the decoder has to refuse it. The other file lacks even that.
    test::writeFile(m_dir / "broken.png", "\x89PNG\r\n\x1a\n not really");
    test::writeFile(m_dir / "text.png", "hello");
    TextureCache& cache = TextureCache::getInstance();
    EXPECT_EQ(cache.addImage(""), nullptr);
    EXPECT_EQ(cache.addImage("no-such-image.png"), nullptr);
    EXPECT_EQ(cache.addImage(m_dir / "absent.png"), nullptr);
    EXPECT_EQ(cache.addImage(m_dir / "broken.png"), nullptr);
    EXPECT_EQ(cache.addImage(m_dir / "text.png"), nullptr);
    EXPECT_EQ(cache.addImage(m_dir.path()), nullptr);  // a directory
    EXPECT_EQ(cache.getTextureForKey("no-such-image.png"), nullptr);
    // A failed load leaves no entry behind, not even an empty one.
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, ReportsEachLoadToTheTextureKey) {
    ASSERT_TRUE(encodePng(test::solidImage(2, 2, 0, 0, 0), m_dir / "a.png"));
    ASSERT_TRUE(encodePng(test::solidImage(2, 2, 0, 0, 0), m_dir / "b.png"));

    TextureKey::reset();
    ASSERT_NE(TextureCache::getInstance().addImage(m_dir / "a.png"), nullptr);
    for (int part = 0; part < 4; ++part) TextureKey::setKeyPart(1, part);
    // The key is complete by now, but a.png was loaded without it, and a later load does not
    // change that answer.
    ASSERT_NE(TextureCache::getInstance().addImage(m_dir / "b.png"), nullptr);
    EXPECT_FALSE(TextureKey::wasSetBeforeFirstLoad());  // the first load came before the key

    // With a.png still cached, the next addImage would find it there instead of loading it, so the
    // cache is emptied along with the key state.
    TextureCache::getInstance().removeAllTextures();
    TextureKey::reset();
    for (int part = 0; part < 4; ++part) TextureKey::setKeyPart(1, part);
    ASSERT_NE(TextureCache::getInstance().addImage(m_dir / "a.png"), nullptr);
    EXPECT_TRUE(TextureKey::wasSetBeforeFirstLoad());
    TextureKey::reset();
}

TEST_F(TextureCacheTest, RemovingTexturesKeepsThoseStillInUse) {
    ASSERT_TRUE(encodePng(test::solidImage(4, 4, 0, 0, 0), m_dir / "kept.png"));
    TextureCache& cache = TextureCache::getInstance();
    // Besides keeping the pixels alive, this reference keeps the old texture's address from being
    // used again, so the pointer comparison at the end really tells two textures apart.
    RefPtr<Texture> held = cache.addImage(m_dir / "kept.png");
    ASSERT_TRUE(held);
    cache.removeAllTextures();
    // Drops the pool's references too. Without this the pool could be what keeps the texture
    // alive, and the test would say nothing about held.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(cache.getTextureForKey(m_dir / "kept.png"), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 4);
    // Loading again makes a fresh texture, since the cache forgot the old one.
    EXPECT_NE(cache.addImage(m_dir / "kept.png"), held.get());
}

TEST_F(TextureCacheTest, PreloadedFilesGiveTheSamePixelsAndShowOnlyWhenAskedFor) {
    std::filesystem::create_directories(m_dir / "Image");
    // Four different channel values and a half-transparent alpha make swapped channels or
    // multiplied-in alpha show up in the byte comparison below.
    Image picture = test::solidImage(37, 23, 200, 10, 30, 128);
    // Byte 5 is the green of the second pixel (4 + 1), so the picture is not one flat colour and a
    // shifted pixel would be noticed.
    picture.rgba[5] = 77;
    ASSERT_TRUE(encodePng(picture, m_dir / "Image/ship.png"));
    ASSERT_TRUE(encodePng(test::solidImage(3, 3, 0, 0, 0), m_dir / "Image/other.png"));
    test::writeFile(m_dir / "Image/broken.png", "\x89PNG\r\n\x1a\n not really");
    FileUtils::getInstance().addSearchPath(m_dir / "Image", true);

    TextureCache& cache = TextureCache::getInstance();
    Texture* other = cache.addImage("other.png");
    ASSERT_NE(other, nullptr);
    // Five names make two preloads: ship.png counts once though listed twice, and broken.png
    // counts because its file exists, its contents being found bad when decoded.
    cache.preloadImages({"ship.png", "broken.png", "missing.png", "other.png", "ship.png"});
    // Only the files that exist and are not loaded yet are on their way; the cache shows none.
    EXPECT_EQ(cache.getPreloadCount(), 2u);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("ship.png"), nullptr);

    Texture* ship = cache.addImage("ship.png");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getImage().rgba, picture.rgba);
    EXPECT_EQ(ship->getKey(), m_dir / "Image/ship.png");
    EXPECT_EQ(cache.addImage("ship.png"), ship);
    // A preload that failed to decode gives null like a direct load, and asking for it also takes
    // it off the count checked below.
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_EQ(cache.addImage("other.png"), other);
    EXPECT_EQ(cache.getPreloadCount(), 0u);
    // These are other.png and ship.png; the broken file adds nothing.
    EXPECT_EQ(cache.getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, ClearingForgetsPreloadsSoAChangedFileIsReadAgain) {
    ASSERT_TRUE(encodePng(test::solidImage(8, 8, 255, 0, 0), m_dir / "a.png"));
    ASSERT_TRUE(encodePng(test::solidImage(8, 8, 255, 0, 0), m_dir / "b.png"));
    TextureCache& cache = TextureCache::getInstance();
    const std::vector<std::uint8_t> blue = test::solidImage(8, 8, 0, 0, 255).rgba;

    cache.preloadImages({m_dir / "a.png"});
    cache.removeAllTextures();
    // Preloaded after the clearing above, which would have dropped it as well, so that
    // removeTextureForKey is tested on a pending preload of its own.
    cache.preloadImages({m_dir / "b.png"});
    cache.removeTextureForKey(m_dir / "b.png");
    EXPECT_EQ(cache.getPreloadCount(), 0u);
    // The files change from red to blue after their preloads were forgotten, so a red result below
    // would mean that an old decode had survived.
    ASSERT_TRUE(encodePng(test::solidImage(8, 8, 0, 0, 255), m_dir / "a.png"));
    ASSERT_TRUE(encodePng(test::solidImage(8, 8, 0, 0, 255), m_dir / "b.png"));
    ASSERT_NE(cache.addImage(m_dir / "a.png"), nullptr);
    ASSERT_NE(cache.addImage(m_dir / "b.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey(m_dir / "a.png")->getImage().rgba, blue);
    EXPECT_EQ(cache.getTextureForKey(m_dir / "b.png")->getImage().rgba, blue);

    // Clearing while many decodes are queued or under way leaves nothing behind to wait for.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(m_dir / (std::to_string(i) + "-many.png"));
        ASSERT_TRUE(encodePng(test::solidImage(64, 64, 1, 2, 3), many.back()));
    }
    for (int round = 0; round < 20; ++round) {
        cache.preloadImages(many);
        // Even rounds also take one file, number 0, 2 and so on up to 18, so that clearing meets a
        // finished texture next to preloads that may still be running.
        if (round % 2 == 0) {
            ASSERT_NE(cache.addImage(many[static_cast<std::size_t>(round)]), nullptr);
        }
        cache.removeAllTextures();
    }
    EXPECT_EQ(cache.getPreloadCount(), 0u);
}

// The child's exit status, or -1 when it has not ended within a minute: it hung, and is
// killed so that the test fails instead of waiting for ever.
int statusOfChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child is still running, which lets the loop watch
    // the deadline instead of blocking.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // After the kill, a blocking waitpid collects the child, so no zombie process is left
        // behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Death by a signal becomes 128 plus its number, as shells report it: SIGSEGV, 11 on Linux,
    // gives 139, which cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(TextureCacheTest, AForkedProcessDecodesWhatItsParentHadPreloaded) {
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        // Appended, not "f" + std::to_string(i): that form trips a false -Wrestrict of g++ 12 at
        // -O3.
        std::string name = "f";
        name += std::to_string(i);
        files.push_back(m_dir / (name + ".png"));
        ASSERT_TRUE(encodePng(test::solidImage(256, 256, 9, 9, static_cast<std::uint8_t>(i)),
                              files.back()));
    }
    TextureCache& cache = TextureCache::getInstance();
    // Forks at different moments of the workers' lives: while they start, decode, free what a
    // job held or wait for the next; a child that inherits a lock one of them held never ends.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        cache.removeAllTextures();
        cache.preloadImages(files);
        // Rounds 1, 4, 7 and 10 wait 300, 1200, 2100 and 3000 microseconds before forking; the
        // others fork right after queuing the files.
        if (round % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The parent's workers are not here; waiting for them would hang.
            bool ok = true;
            for (const std::string& file : files) ok = ok && cache.addImage(file) != nullptr;
            cache.preloadImages({m_dir / "late.png"});
            // A failed expectation in the child would not reach the parent's test run, so the
            // result travels in the exit status. _exit skips static destructors and does not flush
            // output buffers copied from the parent; the next test covers the way out through
            // exit.
            _exit(ok ? 0 : 1);
        }
        ASSERT_EQ(statusOfChild(child), 0) << "-1: the child hung";
    }
    // The last round's preloads have not been cleared, so this shows that the parent can still
    // collect them after twelve forks.
    for (const std::string& file : files) EXPECT_NE(cache.addImage(file), nullptr);
}

TEST_F(TextureCacheTest, AForkedProcessThatEndsThroughExitLeavesItsParentsWorkersAlone) {
    ASSERT_TRUE(encodePng(test::solidImage(64, 64, 1, 2, 3), m_dir / "a.png"));
    TextureCache& cache = TextureCache::getInstance();
    cache.preloadImages({m_dir / "a.png"});
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // Static destructors run, the cache's among them: stopping workers whose threads are not
    // here would wait for them for ever.
    if (child == 0) std::exit(0);
    EXPECT_EQ(statusOfChild(child), 0) << "-1: the child hung";
    EXPECT_NE(cache.addImage(m_dir / "a.png"), nullptr);
}

TEST_F(TextureCacheTest, APreloadCountsAsTheFirstLoadForTheTextureKey) {
    ASSERT_TRUE(encodePng(test::solidImage(2, 2, 0, 0, 0), m_dir / "a.png"));
    TextureKey::reset();
    TextureCache::getInstance().preloadImages({m_dir / "a.png"});
    // The key is set between the preload and addImage. If the load were counted when addImage
    // collects it, the answer below would be true.
    for (int part = 0; part < 4; ++part) TextureKey::setKeyPart(1, part);
    ASSERT_NE(TextureCache::getInstance().addImage(m_dir / "a.png"), nullptr);
    EXPECT_FALSE(TextureKey::wasSetBeforeFirstLoad());
    TextureKey::reset();
}

TEST(Texture, BackendHandleIsDestroyedOnReplacementAndWithTheTexture) {
    // Static so that the lambda can reach it without a capture. It is cleared first because it
    // would keep its contents if the test were repeated in one process.
    static std::vector<int> destroyed;
    destroyed.clear();
    int first = 1;
    int second = 2;
    auto destroy = [](void* handle) { destroyed.push_back(*static_cast<int*>(handle)); };

    Texture* texture = Texture::createWithImage(test::solidImage(1, 1, 0, 0, 0), "t");
    ASSERT_NE(texture, nullptr);
    // The test's own reference, which has to outlast the drain below.
    texture->retain();
    texture->setBackendHandle(&first, destroy);
    EXPECT_EQ(texture->getBackendHandle(), &first);
    texture->setBackendHandle(&second, destroy);
    // Replacing a handle destroys the old one at once and leaves the new one alone.
    EXPECT_EQ(destroyed, std::vector<int>{1});
    // Takes away the reference left in the pool at creation, so that the release after it is the
    // last one and destroys the second handle with the texture.
    AutoreleasePool::getInstance().drain();
    texture->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(Texture, EmptyImageMakesNoTexture) {
    EXPECT_EQ(Texture::createWithImage(Image{}, "empty"), nullptr);
    Image mismatched = test::solidImage(2, 2, 0, 0, 0);
    // A 2 by 2 RGBA image needs 16 bytes. With 3 left, the sides and the pixel data disagree, and
    // the image is refused rather than read past its end.
    mismatched.rgba.resize(3);
    EXPECT_EQ(Texture::createWithImage(mismatched, "short"), nullptr);
}

}  // namespace
}  // namespace engine

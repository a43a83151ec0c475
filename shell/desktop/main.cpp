// The desktop program: plays the part of the phone's shell. It makes the application object,
// the window (or the headless or offscreen stand-in), forwards input and life-cycle events, and
// flushes the store on the way out.

#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "AssetPack.h"
#include "BalanceRunner.h"
#include "CommandLine.h"
#include "ControlSession.h"
#include "DemoApplication.h"
#include "DrivenRun.h"
#include "EffectLogAudio.h"
#include "GameSnapshot.h"
#include "PlainRun.h"
#include "ProfileLock.h"
#include "Recording.h"
#include "ScreenKeys.h"
#include "SdlInputCapture.h"
#include "SoundSettings.h"
#include "WindowControls.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#if __has_include("app/GameApplication.h")
#include "app/GameApplication.h"
#include "battle/CFirstBattleHint.h"
#include "battle/VisualEffects.h"
#include "data/GameText.h"
#define WINGFIRE_HAVE_GAME 1
#else
#define WINGFIRE_HAVE_GAME 0
#endif

namespace {

namespace fs = std::filesystem;

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::unique_ptr<engine::Application> makeApplication(bool demo) {
#if WINGFIRE_HAVE_GAME
    if (!demo) return std::make_unique<GameApplication>();
#else
    (void)demo;
#endif
    return std::make_unique<wingfire::DemoApplication>();
}

// Ends the running scene (its leave hooks may still write to the store), then makes every write
// durable.
void shutDownGame() {
    engine::Director::getInstance().reset();
    engine::KeyValueStore::getInstance().flush();
}

// Whether the shell drives the inputs itself: the autopilot's, a recording's, or a person's
// being recorded.
bool isDriven(const wingfire::CommandLine& line) {
    return line.autoplay || line.recordFile || line.replayFile;
}

struct DrivenSetup {
    std::optional<wingfire::autopilot::RecordingStart> recordStart;
    std::optional<wingfire::autopilot::Recording> replay;
};

// What draws: --renderer, else the WINGFIRE_RENDERER variable, else "renderer" in
// settings.json, else the platform's choice (GL in a window when a context opens).
engine::RendererKind chooseRenderer(const wingfire::CommandLine& line) {
    if (line.renderer)
        return *line.renderer == "gl" ? engine::RendererKind::Gl : engine::RendererKind::Sdl;
    std::string name;
    std::string source;
    if (const char* variable = std::getenv("WINGFIRE_RENDERER"); variable && *variable) {
        name = variable;
        source = "WINGFIRE_RENDERER";
    } else {
        const std::string file = wingfire::settingsFile();
        name = wingfire::readRendererSetting(file);
        source = "\"renderer\" in ";
        source += file;
    }
    if (name == "gl") return engine::RendererKind::Gl;
    if (name == "sdl") return engine::RendererKind::Sdl;
    if (!name.empty()) {
        std::fprintf(stderr, "wingfire: %s is gl or sdl, not '%s'; choosing by itself\n",
                     source.c_str(), name.c_str());
    }
    return engine::RendererKind::Automatic;
}

// The language of the texts: --lang, else "lang" in settings.json, else the system's; and the
// shake and flashes: off with --no-shake or "shake": false. The hint of a first battle names
// the mouse, the keys and gamepads, which steer here (but not through the control channel).
void chooseTextsAndEffects(const wingfire::CommandLine& line) {
#if WINGFIRE_HAVE_GAME
    const std::string file = wingfire::settingsFile();
    std::optional<Language> language;
    if (line.language) language = GameText::parseLanguage(*line.language);
    if (!language) {
        const std::string saved = wingfire::readLanguageSetting(file);
        language = GameText::parseLanguage(saved);
        if (!saved.empty() && !language) {
            std::fprintf(stderr,
                         "wingfire: \"lang\" in %s is en or zh, not '%s'; using the system's\n",
                         file.c_str(), saved.c_str());
        }
    }
    if (!language)
        language = GameText::fromEnvironment([](const char* name) { return std::getenv(name); });
    GameText::setLanguage(*language);
    VisualEffects::setEnabled(!line.noShake && wingfire::readShakeSetting(file).value_or(true));
    // The control channel steers by touches alone, in the browser as here.
    CFirstBattleHint::setDesktopControls(!line.control);
#else
    (void)line;
#endif
}

// The platform the command line asks for. What only the window has (a person's mouse to
// record, drawing that can be switched off offscreen) is reached through `window`.
struct Backend {
    std::unique_ptr<engine::Platform> platform;
    engine::SdlPlatform* window = nullptr;
};

// Makes the platform and launches the application on it; nothing when either fails (the
// reason is printed).
std::optional<Backend> startBackend(const wingfire::CommandLine& line, engine::Application& app) {
    Backend backend;
    if (line.headless) {
        backend.platform = std::make_unique<engine::HeadlessPlatform>(line.frame);
        // SDL turns an interrupt into a quit of its own; here nothing else would. The control
        // channel waits on its input, which the interrupt ends as well.
        engine::Platform::quitOnInterrupt(line.control);
        // Without a frame count nobody is waiting for the run to end, so it keeps real time;
        // with one, or with the autopilot or a replay to finish, it runs as fast as it can.
        backend.platform->setRealTime(line.frames == 0 && !line.autoplay && !line.replayFile);
    } else {
        engine::SdlPlatformOptions options;
        options.frameSize = line.frame;
        options.offscreen = line.offscreen;
        options.renderer = chooseRenderer(line);
        // The control channel lists the effects started, which the mixer does not keep.
        options.installAudio = !line.control;
        auto window = std::make_unique<engine::SdlPlatform>(options);
        if (!window->open()) {
            if (window->hasNoDisplay()) {
                std::fprintf(
                    stderr,
                    "wingfire: there is no display to open a window on (%s).\n"
                    "Use --headless to run the game without a window, or --offscreen to render it\n"
                    "without a display (with --screenshot FRAME:FILE to see it).\n",
                    window->getError().c_str());
            } else {
                std::fprintf(stderr, "wingfire: cannot start the video: %s\n",
                             window->getError().c_str());
            }
            return std::nullopt;
        }
        window->setShutdownHook([] { engine::KeyValueStore::getInstance().flush(); });
        // SDL's own handler only queues a quit, which a channel waiting on its input never sees.
        if (line.control) engine::Platform::quitOnInterrupt(true);
        if (line.control) {
            engine::Audio::setInstance(std::make_unique<wingfire::control::EffectLogAudio>(
                std::make_unique<engine::SdlAudio>()));
        }
        backend.window = window.get();
        backend.platform = std::move(window);
    }
    if (!backend.platform->launch(app)) {
        const std::string& why = backend.platform->getError();
        std::fprintf(stderr, "wingfire: the game did not start%s%s\n", why.empty() ? "" : ": ",
                     why.c_str());
        shutDownGame();
        if (line.control && backend.window) engine::Audio::setInstance(nullptr);
        return std::nullopt;
    }
    if (backend.window) {
        wingfire::setUpWindowControls(*backend.window, line);
        // The pack's icon, the one the desktop menu shows.
        engine::FileUtils& files = engine::FileUtils::getInstance();
        const std::vector<unsigned char> png =
            files.getDataFromFile(files.fullPathForFilename("Image/icon.png"));
        if (std::optional<engine::Image> icon = engine::decodePng(png.data(), png.size()))
            backend.window->setWindowIcon(*icon);
        std::fprintf(stderr, "wingfire: %s video, %s renderer, frame %.0fx%.0f\n",
                     backend.window->getVideoDriver().c_str(),
                     backend.window->getRenderer()->getRendererName().c_str(), line.frame.width,
                     line.frame.height);
    }
    return backend;
}

// The game's inputs in the shell's hands: the autopilot's, a recording's, a person's recorded.
int runDrivenMode(const wingfire::CommandLine& line, engine::Application& app, Backend& backend,
                  const DrivenSetup& setup) {
    wingfire::DrivenHost host{*backend.platform, {}, {}, false};
    std::optional<wingfire::SdlInputCapture> capture;
    // Offscreen nobody watches: only the frames that are saved are drawn; the others go to a
    // renderer that draws nothing, over the same visit of the scene.
    engine::NullRenderer undrawn;
    if (backend.window) {
        capture.emplace(*backend.window);
        capture->setSteeringOrigin(&wingfire::steerablePlane);
        host.takeUserInput = [&capture] { return capture->take(); };
        host.interactive = !line.offscreen;
        if (line.offscreen) {
            engine::SdlPlatform* window = backend.window;
            host.setDrawing = [window, &undrawn](bool draw) {
                engine::Director::getInstance().setRenderer(
                    draw ? static_cast<engine::Renderer*>(window->getRenderer()) : &undrawn);
            };
        }
    }
    return wingfire::runDriven(line, app, host, setup.recordStart, setup.replay);
}

// Commands on standard input, answers on standard output.
int runControlMode(engine::Platform& platform) {
    wingfire::control::ControlSession(platform, wingfire::autopilot::readSaveFile)
        .run(std::cin, std::cout);
    return 0;
}

int runGame(const wingfire::CommandLine& line, engine::Application& app, const DrivenSetup& setup) {
    std::optional<Backend> backend = startBackend(line, app);
    if (!backend) return 1;
    int status = 0;
    if (isDriven(line)) {
        status = runDrivenMode(line, app, *backend, setup);
    } else if (line.control) {
        status = runControlMode(*backend->platform);
    } else {
        // A sound notice fades with the frames as the game runs them.
        status = wingfire::runPlain(line, *backend->platform, [] {
            wingfire::fadeSoundNotice(engine::Director::getInstance().getAnimationInterval());
        });
    }
    shutDownGame();
    if (line.control && backend->window) engine::Audio::setInstance(nullptr);
    backend->platform.reset();
    return status;
}

// Takes the profile for this process, for the rest of its life (the store may still write on
// the way out); false, with the reason told, when another copy plays on it. A profile that
// cannot hold a lock file (a read-only directory) can take no writes either, so the run goes on.
bool holdProfile(const wingfire::CommandLine& line) {
    static wingfire::ProfileLock* held = new wingfire::ProfileLock();
    const std::string dir = engine::FileUtils::getInstance().getWritablePath();
    if (held->acquire(dir) != wingfire::ProfileLock::Outcome::Busy) return true;
    const std::string message = wingfire::profileBusyMessage(dir);
    std::fprintf(stderr, "wingfire: %s\n", message.c_str());
    if (!line.headless && !line.offscreen) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Wingfire",
                                 wingfire::profileBusyBoxText(dir).c_str(), nullptr);
    }
    return false;
}

// A directory of its own for a replay, so that it never touches the player's progress.
std::optional<std::string> makeTemporaryDataDir() {
    std::string pattern = (fs::temp_directory_path() / "wingfire-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    wingfire::ParseResult parsed = wingfire::parseCommandLine(args);
    if (!parsed.commandLine) {
        std::fprintf(stderr, "wingfire: %s (see wingfire --help)\n", parsed.error.c_str());
        return 2;
    }
    wingfire::CommandLine line = *parsed.commandLine;
    if (line.help || line.version) {
        std::fputs((line.help ? wingfire::usageText() : wingfire::versionText()).c_str(), stdout);
        return 0;
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string self = wingfire::programPath(argv[0]);
    std::string assets = wingfire::findAssetPack(line.assetsDir, self);
    if (line.assetsDir && !isDirectory(assets)) {
        std::fprintf(stderr, "wingfire: the asset directory %s does not exist\n", assets.c_str());
        return 2;
    }
    if (line.balance) return wingfire::runBalance(line, self, assets);
    if (assets.empty()) {
        std::fprintf(
            stderr,
            "wingfire: no asset pack found beside the program (build the 'assetpack' target, "
            "install the game or pass --assets DIR); "
            "the screens will be empty\n");
    } else {
        files.setResourceRoot(assets);
    }

    DrivenSetup setup;
    std::optional<std::string> temporaryDataDir;
    if (line.replayFile) {
        setup.replay = wingfire::loadReplay(line);
        if (!setup.replay) return 2;
        if (!line.dataDir) {
            temporaryDataDir = makeTemporaryDataDir();
            if (!temporaryDataDir) {
                std::fprintf(stderr, "wingfire: cannot make a data directory for the replay\n");
                return 1;
            }
            line.dataDir = *temporaryDataDir;
        }
    }
    if (line.recordFile) {
        // A recording pins everything the run depends on: a manual clock, a seed, the zone
        // local time is read in.
        if (!line.clock) line.clock = std::floor(engine::Clock::now());
        if (!line.seed) line.seed = std::random_device{}();
    }
    if (line.dataDir) files.setWritablePath(*line.dataDir);
    // A replay's own temporary profile is nobody else's.
    if (!temporaryDataDir && !holdProfile(line)) return 1;

    std::string error;
    if (line.unlockAll && !wingfire::writeUnlockedProfile(error)) {
        std::fprintf(stderr, "wingfire: %s\n", error.c_str());
        return 2;
    }
    if (setup.replay && !wingfire::seedDataDir(setup.replay->start, error)) {
        std::fprintf(stderr, "wingfire: %s\n", error.c_str());
        return 2;
    }
    if (line.recordFile) {
        wingfire::autopilot::RecordingStart start;
        start.seed = *line.seed;
        start.clock = *line.clock;
        start.timeZone = wingfire::pinTimeZone(*line.clock);
        start.frame = line.frame;
        start.store = engine::KeyValueStore::getInstance().entries();
        start.save = wingfire::autopilot::readSaveFile();
        setup.recordStart = std::move(start);
    }
    if (line.seed) engine::random::seed(*line.seed);
    if (line.clock) engine::Clock::setManual(*line.clock);

    chooseTextsAndEffects(line);
    std::unique_ptr<engine::Application> app = makeApplication(line.demo);
    int status = runGame(line, *app, setup);
    app.reset();
    SDL_Quit();
    if (temporaryDataDir) {
        engine::KeyValueStore::getInstance().close();
        std::error_code removeError;
        fs::remove_all(*temporaryDataDir, removeError);
    }
    return status;
}

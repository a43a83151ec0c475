// The browser's program: the same game, engine and SDL backend as the desktop, in a page. The
// page owns the loop (one call per animation frame), so main() only sets up and returns; the
// page talks to the game through the functions exported below (see shell/web/wingfire.js).

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ControlSession.h"
#include "DrivenRun.h"
#include "EffectLogAudio.h"
#include "GameSnapshot.h"
#include "Recording.h"
#include "app/GameApplication.h"
#include "battle/CFirstBattleHint.h"
#include "battle/CGameMessage.h"
#include "battle/VisualEffects.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "data/RewardClock.h"
#include "engine/app/Director.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "kit/MenuKit.h"

namespace {

// Where the page put things before main(): the pack is preloaded under /assets, and /save is the
// folder the page keeps in IndexedDB.
constexpr const char* kAssetRoot = "/assets";
constexpr const char* kSaveDir = "/save";
constexpr const char* kReplayDataDir = "/tmp/replay-data";
// Frames run at most per animation frame; after a longer stall (a hidden tab) the game goes on
// from now instead of racing to catch up.
constexpr int kMaxFramesPerCall = 4;

// The page's side: it copies /save to IndexedDB (coalescing calls while a copy is running).
EM_JS(void, wingfire_js_save, (), {
    if (Module["wingfireSave"]) Module["wingfireSave"]();
});

// The browser's languages, most wanted first, one a line, into `out` (cut at `size` bytes).
EM_JS(void, wingfire_js_languages, (char* out, int size), {
    var list = [];
    if (typeof navigator != 'undefined') {
        if (navigator.languages && navigator.languages.length) {
            list = Array.prototype.slice.call(navigator.languages);
        } else if (navigator.language) {
            list = [navigator.language];
        }
    }
    stringToUTF8(list.join(String.fromCharCode(10)), out, size);
});

// Whether the system asks for reduced motion, or the only pointer is a finger.
EM_JS(int, wingfire_js_media, (const char* query), {
    if (typeof matchMedia != 'function') return 0;
    return matchMedia(UTF8ToString(query)).matches ? 1 : 0;
});

// The language of the texts: --lang (from the page), else the browser's; the shake and flashes
// off with --no-shake and by default where the system asks for reduced motion; the first
// battle's hint names the mouse and keys unless the pointer is a finger or the control channel
// steers.
void chooseTextsAndEffects(const wingfire::CommandLine& line) {
    std::optional<Language> language;
    if (line.language) language = GameText::parseLanguage(*line.language);
    if (!language) {
        std::vector<std::string> choices;
        char text[512] = {};
        wingfire_js_languages(text, sizeof text);
        {
            const std::string rest(text);
            std::size_t start = 0;
            while (start <= rest.size()) {
                const std::size_t end = rest.find('\n', start);
                choices.push_back(rest.substr(start, end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        language = GameText::fromPreferences(choices);
    }
    GameText::setLanguage(*language);
    VisualEffects::setEnabled(!line.noShake &&
                              wingfire_js_media("(prefers-reduced-motion: reduce)") == 0);
    // The control channel steers by touches alone, as the desktop program's does.
    CFirstBattleHint::setDesktopControls(!line.control &&
                                         wingfire_js_media("(pointer: coarse)") == 0);
}

struct WebRun {
    wingfire::CommandLine line;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<wingfire::control::ControlSession> control;
    // With --control the frames run on `step` only, as in `wingfire --control`, so the answers
    // are the same as the desktop program's.
    bool framesOnCommand = false;
    double lastTime = 0;
    double carry = 0;
    std::string reply;
    // Where the frames of an animation frame that nobody sees are drawn: nowhere.
    engine::NullRenderer undrawn;
};

WebRun* g_run = nullptr;

// One frame: the platform's step moves a manual clock on, as on the desktop.
void runFrame(WebRun& run) { run.platform->step(); }

// One animation frame of the page: as many frames of the director's interval as the time that
// passed holds, so that the game keeps its speed on a 60, 90 or 120 Hz screen.
void onAnimationFrame(void* arg) {
    WebRun& run = *static_cast<WebRun*>(arg);
    if (run.framesOnCommand) return;
    const double now = emscripten_get_now() / 1000.0;
    const double interval = std::max(0.001, engine::Director::getInstance().getAnimationInterval());
    run.carry += now - run.lastTime;
    run.lastTime = now;
    if (run.carry > kMaxFramesPerCall * interval) run.carry = interval;
    // A frame of a 60 Hz screen arrives a little early or late; a quarter of an interval of
    // slack keeps one game frame per screen frame there.
    int due = 0;
    while (run.carry >= 0.75 * interval && due < kMaxFramesPerCall) {
        run.carry -= interval;
        ++due;
    }
    // Only the last frame is seen: the ones before it visit the scene without drawing it, so a
    // slow screen costs the game one picture per animation frame, not one per game frame.
    engine::Director& director = engine::Director::getInstance();
    for (int i = 0; i < due; ++i) {
        director.setRenderer(i + 1 < due ? static_cast<engine::Renderer*>(&run.undrawn)
                                         : run.platform->getRenderer());
        runFrame(run);
    }
    if (run.carry < -interval) run.carry = 0;
}

// Plays a recording made by the desktop program through to its end and prints its check, the
// way `wingfire --replay FILE` does; the page reads the printed lines.
int runReplay(WebRun& run, const wingfire::autopilot::Recording& recording) {
    wingfire::DrivenHost host{*run.platform, {}, {}, false};
    // The whole replay runs inside one call of the page: only the frames that are saved are
    // drawn, the others go to a renderer that draws nothing, over the same visit of the scene.
    engine::NullRenderer undrawn;
    host.setDrawing = [&run, &undrawn](bool draw) {
        engine::Director::getInstance().setRenderer(
            draw ? static_cast<engine::Renderer*>(run.platform->getRenderer()) : &undrawn);
    };
    const double started = emscripten_get_now();
    const int status = wingfire::runDriven(run.line, *run.app, host, std::nullopt, recording);
    std::printf("wingfire: replay took %.0f ms\n", emscripten_get_now() - started);
    engine::Director::getInstance().setRenderer(run.platform->getRenderer());
    return status;
}

int start(const std::vector<std::string>& args) {
    wingfire::ParseResult parsed = wingfire::parseCommandLine(args);
    if (!parsed.commandLine) {
        std::fprintf(stderr, "wingfire: %s\n", parsed.error.c_str());
        return 2;
    }
    auto run = std::make_unique<WebRun>();
    run->line = *parsed.commandLine;
    wingfire::CommandLine& line = run->line;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(kAssetRoot);

    std::optional<wingfire::autopilot::Recording> replay;
    if (line.replayFile) {
        replay = wingfire::loadReplay(line);
        if (!replay) return 2;
        // A replay never touches the player's progress.
        files.setWritablePath(kReplayDataDir);
        std::string error;
        if (!wingfire::seedDataDir(replay->start, error)) {
            std::fprintf(stderr, "wingfire: %s\n", error.c_str());
            return 2;
        }
    } else {
        files.setWritablePath(kSaveDir);
        files.setWrittenHook([] { wingfire_js_save(); });
    }
    if (line.seed) engine::random::seed(*line.seed);
    if (line.clock) engine::Clock::setManual(*line.clock);

    engine::SdlPlatformOptions options;
    options.frameSize = line.frame;
    options.windowSize = line.frame;
    options.resizable = false;
    options.realTime = false;
    options.installAudio = !line.control;
    // The engine's GL renderer over WebGL 1 (GL ES 2.0), unless ?renderer=sdl asks for SDL's.
    options.renderer =
        line.renderer == "sdl" ? engine::RendererKind::Sdl : engine::RendererKind::Gl;
    options.glEs = true;
    run->platform = std::make_unique<engine::SdlPlatform>(options);
    if (line.control) {
        // The control channel lists the effects started, which the mixer does not keep.
        engine::Audio::setInstance(std::make_unique<wingfire::control::EffectLogAudio>(
            std::make_unique<engine::SdlAudio>()));
    }
    chooseTextsAndEffects(line);
    run->app = std::make_unique<GameApplication>();
    if (!run->platform->launch(*run->app)) {
        std::fprintf(stderr, "wingfire: the game did not start: %s\n",
                     run->platform->getError().c_str());
        return 1;
    }
    std::fprintf(stderr, "wingfire: %s video, %s renderer, frame %.0fx%.0f\n",
                 run->platform->getVideoDriver().c_str(),
                 run->platform->getRenderer()->getRendererName().c_str(), line.frame.width,
                 line.frame.height);

    if (replay) {
        const int status = runReplay(*run, *replay);
        std::printf("wingfire: replay finished with status %d\n", status);
        std::fflush(stdout);
        g_run = run.release();
        return status;
    }

    run->control = std::make_unique<wingfire::control::ControlSession>(
        *run->platform, wingfire::autopilot::readSaveFile);
    run->framesOnCommand = line.control;
    run->lastTime = emscripten_get_now() / 1000.0;
    g_run = run.release();
    // The page's animation frames drive the loop from here on; main() returns and the runtime
    // stays.
    emscripten_set_main_loop_arg(onAnimationFrame, g_run, 0, 0);
    return 0;
}

}  // namespace

extern "C" {

/// One line of the control protocol, answered with its one line of JSON (valid until the next
/// call). Before the game has started: an error answer.
EMSCRIPTEN_KEEPALIVE const char* wingfire_control(const char* line) {
    if (g_run == nullptr || !g_run->control) {
        static std::string notRunning;
        notRunning = wingfire::control::ControlSession::errorReply("the game is not running");
        return notRunning.c_str();
    }
    g_run->reply = g_run->control->handleLine(line == nullptr ? "" : line).json;
    return g_run->reply.c_str();
}

/// The frame in pixels and where the design area lies in it, for the page to turn design units
/// into page coordinates: "frameW frameH originX originY scaleX scaleY" (origin bottom left).
EMSCRIPTEN_KEEPALIVE const char* wingfire_view() {
    static std::string text;
    engine::View* view = engine::Director::getInstance().getOpenGLView();
    if (view == nullptr) return "";
    const engine::Size frame = view->getFrameSize();
    const engine::Rect viewport = view->getViewportRect();
    const engine::Size design = view->getDesignResolutionSize();
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%g %g %g %g %g %g", frame.width, frame.height,
                  viewport.origin.x, viewport.origin.y,
                  design.width > 0 ? viewport.size.width / design.width : 1.0,
                  design.height > 0 ? viewport.size.height / design.height : 1.0);
    text = buffer;
    return text.c_str();
}

/// Handles the window events SDL has queued (the page calls this when the tab is hidden, when no
/// animation frame will come to do it), so that the game goes to the background at once.
EMSCRIPTEN_KEEPALIVE void wingfire_pump_events() {
    if (g_run != nullptr && g_run->platform) g_run->platform->pumpEvents();
}

/// Pauses a running battle as its pause button does (the page calls this when a phone is turned
/// sideways, where the game would shrink to a strip); does nothing outside a battle.
EMSCRIPTEN_KEEPALIVE void wingfire_pause() { CGameMessage::pauseRunningBattle(); }

/// The page's notice over a phone held sideways, in the game's language.
EMSCRIPTEN_KEEPALIVE const char* wingfire_turn_upright_text() {
    return GameText::get(TextId::TurnPhoneUpright);
}

/// Makes every write of the store final in its file (the page then copies the folder).
EMSCRIPTEN_KEEPALIVE void wingfire_sync() { engine::KeyValueStore::getInstance().sync(); }

/// Whether the player has progress worth keeping: a claimed reward or a won battle (a level
/// beyond the first unlocked). The page then asks the browser to keep the saves for good.
EMSCRIPTEN_KEEPALIVE int wingfire_has_progress() {
    return RewardClock::hasBeenClaimed() || GameData::shareGameData()->m_iMaxLevel > 1;
}

/// Tells the player, with the screens' own notice over whatever is shown, that the browser
/// keeps no more progress (the page calls this once, when saving failed even after opening
/// the saves anew).
EMSCRIPTEN_KEEPALIVE void wingfire_show_not_saved() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (scene == nullptr) return;
    MenuKit::showNotice(scene, GameText::get(TextId::ProgressNotKept), "Arial", 32,
                        engine::Color3B::RED);
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return start(args);
}

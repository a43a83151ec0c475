#include "engine/backends/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/Application.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Audio.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Room left for the window's title bar and frame when the window is fitted to the desktop;
// SDL only knows the real borders once the window exists.
constexpr int kWindowDecorationAllowance = 48;

// Whether a window manager runs on the window's X display: one announces itself with
// _NET_SUPPORTING_WM_CHECK on the root window. Xlib is reached through the library SDL itself
// loaded, so the program links no X library. True on every other video driver, and whenever the
// answer cannot be had.
bool hasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    static void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return true;
    using InternAtom = unsigned long (*)(Display*, const char*, int);
    using GetProperty =
        int (*)(Display*, unsigned long, unsigned long, long, long, int, unsigned long,
                unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using DefaultRoot = unsigned long (*)(Display*);
    auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
    auto getProperty = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
    auto xfree = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
    auto defaultRoot = reinterpret_cast<DefaultRoot>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
    if (!internAtom || !getProperty || !xfree || !defaultRoot) return true;
    Display* display = info.info.x11.display;
    const unsigned long check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", 1);
    if (check == 0) return false;  // never set on this server: no manager ever announced itself
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    constexpr unsigned long kAnyType = 0;  // AnyPropertyType
    const int status = getProperty(display, defaultRoot(display), check, 0, 1, 0, kAnyType, &type,
                                   &format, &count, &after, &data);
    const bool found = status == 0 && data != nullptr && count > 0;
    if (data != nullptr) xfree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

}  // namespace

SdlPlatform::SdlPlatform(SdlPlatformOptions options) : m_options(std::move(options)) {
    if (m_options.frameSize.width < 1 || m_options.frameSize.height < 1)
        m_options.frameSize = {1080, 1920};
    setRealTime(m_options.realTime.value_or(!m_options.offscreen));
}

SdlPlatform::~SdlPlatform() {
    uninstallRenderer(m_renderer.get());
    if (m_audio && &Audio::getInstance() == m_audio) Audio::setInstance(nullptr);
    m_audio = nullptr;
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_glContext) SDL_GL_DeleteContext(m_glContext);
    if (m_window) SDL_DestroyWindow(m_window);
    for (SDL_GameController* pad : m_pads) SDL_GameControllerClose(pad);
    if (m_padsOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_options.offscreen) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (m_videoOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlPlatform::getVideoDriver() const {
    const char* driver = m_videoOpen ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

bool SdlPlatform::open() {
    if (m_videoOpen) return true;
    m_noDisplay = false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool askedHeadless = asked && isHeadlessDriver(asked);
    if (m_options.offscreen && !(asked && std::strcmp(asked, "dummy") == 0)) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = SDL_GetError();
        m_noDisplay = !m_options.offscreen;
        if (m_options.offscreen) {
            // Builds of SDL without the offscreen driver still have the dummy one.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                m_error = SDL_GetError();
                return false;
            }
        } else {
            return false;
        }
    }
    m_videoOpen = true;
    // The override was for this start only; a later platform reads the environment again.
    if (m_options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // When no real display answers, SDL falls back to a driver that opens no visible window;
    // a player asking for a window must hear that there is none rather than stare at nothing.
    if (!m_options.offscreen && !askedHeadless && isHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        m_error =
            std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" video driver";
        m_noDisplay = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoOpen = false;
        return false;
    }
    // Gamepads steer only a window a person plays in. Pads already plugged in come as
    // added-device events too, so they are opened the way hot-plugged ones are. Without the
    // subsystem the keyboard still steers.
#if !defined(__EMSCRIPTEN__)
    // (A browser page is played by touch; its gamepads are not asked for.)
    if (!m_options.offscreen && !m_padsOpen)
        m_padsOpen = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
#endif
    return true;
}

bool SdlPlatform::createSurface() {
    if (m_window) return true;
    if (!open()) return false;

    m_appliedAttrs = View::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, m_appliedAttrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, m_appliedAttrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, m_appliedAttrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, m_appliedAttrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m_appliedAttrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, m_appliedAttrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    const Size frame = m_options.frameSize;
    int windowW = static_cast<int>(m_options.windowSize.width);
    int windowH = static_cast<int>(m_options.windowSize.height);
    if (windowW <= 0 || windowH <= 0) {
        float scale = 1.0f;
        SDL_Rect usable{};
        if (!m_options.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
            usable.h > 0) {
            float fitH = static_cast<float>(std::max(1, usable.h - kWindowDecorationAllowance)) /
                         frame.height;
            float fitW = static_cast<float>(usable.w) / frame.width;
            scale = std::min({1.0f, fitH, fitW});
        }
        windowW = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
        windowH = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    }

    const bool wantGl = m_options.renderer == RendererKind::Gl ||
                        (m_options.renderer == RendererKind::Automatic && !m_options.offscreen);
    if (m_options.offscreen && !wantGl) {
        // Without this SDL backs the hidden window with a GPU renderer of its own, loading the
        // GL stack (and its leaks) for a window nobody sees; offscreen stays software throughout.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    }
    Uint32 flags = 0;
    if (m_options.offscreen) {
        flags = SDL_WINDOW_HIDDEN;
    } else if (m_options.resizable) {
        flags = SDL_WINDOW_RESIZABLE;
    }
    if (wantGl) flags |= SDL_WINDOW_OPENGL;
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, windowW, windowH, flags);
    if (!m_window) {
        m_error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (wantGl && createGlRenderer()) return true;
    return createSdlRenderer();
}

bool SdlPlatform::createGlRenderer() {
    if (m_options.glEs) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // Any desktop context of 2.0 or later; the renderer uses only what GL ES 2.0 has.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    std::string reason;
    m_glContext = SDL_GL_CreateContext(m_window);
    if (m_glContext && SDL_GL_MakeCurrent(m_window, m_glContext) == 0) {
        // The platform keeps the frames to time itself; a wait for the screen's refresh in
        // every swap would be a second clock.
        SDL_GL_SetSwapInterval(0);
        SDL_Window* window = m_window;
        GlContext context;
        context.getProcAddress = &SDL_GL_GetProcAddress;
        context.drawableSize = [window] {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            return Size(static_cast<float>(w), static_cast<float>(h));
        };
        context.swapBuffers = [window] { SDL_GL_SwapWindow(window); };
        auto renderer = std::make_unique<GlRenderer>(std::move(context), m_options.frameSize);
        if (renderer->isReady()) {
            m_renderer = std::move(renderer);
            m_renderer->setPresenting(!m_options.offscreen);
            return true;
        }
        reason = renderer->getError();
    } else {
        reason = SDL_GetError();
    }
    if (m_glContext) SDL_GL_DeleteContext(m_glContext);
    m_glContext = nullptr;
    // Said only when GL was asked for by name; by default SDL's renderer simply takes over.
    if (m_options.renderer == RendererKind::Gl) {
        std::fprintf(stderr, "wingfire: no GL context (%s); drawing with SDL's renderer\n",
                     reason.c_str());
    }
    return false;
}

bool SdlPlatform::createSdlRenderer() {
    if (!m_options.offscreen) {
        m_sdlRenderer =
            SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!m_sdlRenderer) {
        m_sdlRenderer =
            SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!m_sdlRenderer) {
        m_error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    auto renderer = std::make_unique<SdlRenderer>(m_sdlRenderer, m_options.frameSize);
    if (!renderer->isReady()) {
        m_error = std::string("cannot make the frame texture: ") + SDL_GetError();
        return false;
    }
    // Offscreen there is nothing to look at; frames are only read back.
    renderer->setPresenting(!m_options.offscreen);
    m_renderer = std::move(renderer);
    return true;
}

bool SdlPlatform::install() {
    if (!createSurface()) return false;
    // The renderer is handed the view it maps through; it asks nobody for it.
    m_renderer->setView(installView(m_options.title, m_options.frameSize));
    installRenderer(m_renderer.get());
    if (m_options.installAudio && !m_audio) {
        auto audio = std::make_unique<SdlAudio>();
        m_audio = audio.get();
        Audio::setInstance(std::move(audio));
    }
    return true;
}

bool SdlPlatform::launch(Application& application) {
    m_application = &application;
    if (!open()) return false;
    // The attributes must be known before the window exists: its GL context is made with them.
    application.initGLContextAttrs();
    if (!install()) return false;
    if (!application.applicationDidFinishLaunching()) {
        m_error = "the application did not finish launching";
        return false;
    }
    return true;
}

Vec2 SdlPlatform::windowToFrame(Vec2 windowPoint) const {
    if (!m_window || !m_renderer) return windowPoint;
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    const PresentRect dest = m_renderer->getPresentRect();
    const Size output = m_renderer->getOutputSize();
    const auto outW = static_cast<int>(output.width);
    const auto outH = static_cast<int>(output.height);
    if (windowW <= 0 || windowH <= 0 || dest.w <= 0 || dest.h <= 0) return windowPoint;
    // Window coordinates to output pixels (they differ on high-density screens), then into the
    // rectangle the frame is shown in.
    float ox = windowPoint.x * static_cast<float>(outW) / static_cast<float>(windowW);
    float oy = windowPoint.y * static_cast<float>(outH) / static_cast<float>(windowH);
    const Size frame = m_options.frameSize;
    return {(ox - static_cast<float>(dest.x)) * frame.width / static_cast<float>(dest.w),
            (oy - static_cast<float>(dest.y)) * frame.height / static_cast<float>(dest.h)};
}

Vec2 SdlPlatform::windowToDesign(int x, int y) const {
    // Pixel centres: a click on pixel column 0 is at 0.5.
    Vec2 frame = windowToFrame({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    // SDL keeps reporting a held button's pointer outside the window; a plane following it
    // there would be out of every enemy's reach.
    frame = clampToBounds(frame, m_options.frameSize);
    View* view = getView();
    return view ? view->convertFramePointToDesign(frame) : frame;
}

void SdlPlatform::dispatchAll(const std::vector<DesktopFinger::Touch>& touches) {
    for (const DesktopFinger::Touch& touch : touches) dispatchTouch(touch.phase, 0, touch.point);
}

void SdlPlatform::cancelTouch() { dispatchAll(m_finger.cancel()); }

void SdlPlatform::steer() {
    if (!m_steeringOrigin) return;
    dispatchAll(m_finger.steer(
        m_steering.getDirection(), getFrameInterval(),
        [this] { return m_inBackground ? std::nullopt : m_steeringOrigin(); }, getDesignSize()));
}

void SdlPlatform::enterBackground() {
    if (m_inBackground) return;
    m_inBackground = true;
    cancelTouch();
    if (m_application) m_application->applicationDidEnterBackground();
}

void SdlPlatform::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    if (m_application) m_application->applicationWillEnterForeground();
}

SdlAudio* SdlPlatform::getAudio() const {
    return m_audio && &Audio::getInstance() == m_audio ? m_audio : nullptr;
}

bool SdlPlatform::setFullscreen(bool on) {
    if (!m_window || m_options.offscreen) return false;
    if (on == isFullscreen()) return true;
    if (m_ownFullscreen || (on && !hasWindowManager(m_window))) {
        // Fullscreen is the window manager's to grant; a bare X server has none, and SDL would
        // then take the window for screen-sized while it keeps its size. The window is made
        // the screen's size itself, which a bare server does at once.
        if (on) {
            SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
            SDL_GetWindowSize(m_window, &m_windowed.w, &m_windowed.h);
            SDL_Rect screen{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &screen) !=
                0)
                return false;
            SDL_SetWindowBordered(m_window, SDL_FALSE);
            SDL_SetWindowPosition(m_window, screen.x, screen.y);
            SDL_SetWindowSize(m_window, screen.w, screen.h);
            SDL_RaiseWindow(m_window);
        } else {
            SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
            SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
            SDL_SetWindowBordered(m_window, SDL_TRUE);
        }
        m_ownFullscreen = on;
        return true;
    }
    // The desktop's own mode: no mode switch, and the renderer letterboxes the portrait frame
    // into whatever the screen is.
    return SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void SdlPlatform::setWindowIcon(const Image& icon) {
    if (!m_window || m_options.offscreen || !icon.isValid()) return;
    // SDL copies the pixels, so the surface may go at once.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

bool SdlPlatform::isFullscreen() const {
    return m_window &&
           (m_ownFullscreen || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlPlatform::handleKey(const SDL_Event& event) {
    if (event.key.repeat != 0 || m_inBackground) return;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    std::optional<KeyCommand> command;
    if (key == SDLK_ESCAPE) {
        command = KeyCommand::Back;
    } else if (key == SDLK_p) {
        command = KeyCommand::Pause;
    } else if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        command = KeyCommand::Fullscreen;
        setFullscreen(!isFullscreen());
    } else if (key == SDLK_m && !alt) {
        command = KeyCommand::Mute;
        if (SdlAudio* audio = getAudio()) audio->setMuted(!audio->isMuted());
    }
    if (command && m_keyHook) m_keyHook(*command);
}

void SdlPlatform::handleGamepad(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is the device index here; every later event names the instance.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                if (std::find(m_pads.begin(), m_pads.end(), pad) == m_pads.end()) {
                    m_pads.push_back(pad);
                } else {
                    SDL_GameControllerClose(pad);  // opened twice: keep one reference
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
                if (std::erase(m_pads, pad) > 0) SDL_GameControllerClose(pad);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START && !m_inBackground && m_keyHook)
                m_keyHook(KeyCommand::Pause);
            break;
        default:
            break;
    }
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The release may never arrive; a finger that cannot be lifted would hold a
                    // button or the plane for ever, and a key let go elsewhere would steer on.
                    cancelTouch();
                    m_steering.release();
                    if (m_application && !m_inBackground) m_application->applicationDidLoseFocus();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            m_steering.handle(event, m_inBackground);
            handleKey(event);
            break;
        case SDL_KEYUP:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONUP:
            m_steering.handle(event, m_inBackground);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            m_steering.handle(event, m_inBackground);
            handleGamepad(event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            m_steering.handle(event, m_inBackground);
            handleGamepad(event);
            break;
        case SDL_MOUSEWHEEL: {
            if (m_inBackground || !m_wheelHook) break;
            float notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY
                                                         : static_cast<float>(event.wheel.y);
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0.0f) m_wheelHook(notches);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            dispatchAll(m_finger.handleMouse(
                event, [this](int x, int y) { return windowToDesign(x, y); }, m_inBackground));
            break;
        default:
            break;
    }
}

void SdlPlatform::pumpEvents() {
    if (!m_videoOpen) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void SdlPlatform::pollEvents() {
    pumpEvents();
    steer();
    // The sound device opens once the first frame is up: finding no sound card can take a
    // tenth of a second, and the first sound comes a second after launch.
    if (getFramesRun() > 0) {
        if (SdlAudio* audio = getAudio()) audio->open();
    }
}

void SdlPlatform::finishStep() {
    if (!isQuitRequested() || m_quitHandled) return;
    m_quitHandled = true;
    cancelTouch();
    if (m_shutdownHook) m_shutdownHook();
}

std::optional<Image> SdlPlatform::readFrame() const {
    if (!m_renderer) return std::nullopt;
    return m_renderer->readFrame();
}

bool SdlPlatform::saveScreenshot(const std::string& path) const {
    return m_renderer && m_renderer->saveScreenshot(path);
}

}  // namespace engine

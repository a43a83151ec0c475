#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/backends/sdl/DesktopFinger.h"
#include "engine/backends/sdl/SdlSteering.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/View.h"

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;
union SDL_Event;

namespace engine {

class Application;
class FrameRenderer;
class SdlAudio;

/// What draws the frames of an SdlPlatform.
enum class RendererKind {
    /// The engine's GL renderer in a window when a GL 2.0 (or GL ES 2.0) context opens, else
    /// SDL's; offscreen, SDL's software renderer.
    Automatic,
    /// The engine's GL renderer, offscreen too (through EGL where there is no display); SDL's
    /// renderer when no context opens.
    Gl,
    /// SDL's renderer: its accelerated one in a window, its software one offscreen.
    Sdl,
};

/// What a key asks of the program. The platform carries out fullscreen and mute itself and
/// tells the shell of each; pause is the game's, so only the shell acts on it.
enum class KeyCommand {
    /// P, or a gamepad's Start: pause or resume the game.
    Pause,
    /// Escape: the screen's way back.
    Back,
    /// F11 or Alt+Enter: fullscreen on or off (the frame is letterboxed either way).
    Fullscreen,
    /// M: sound off or on.
    Mute,
};

/// How an SdlPlatform opens its surface.
struct SdlPlatformOptions {
    /// The frame in pixels: what the game is laid out for, whatever the window's size.
    Size frameSize{1080, 1920};
    /// The window's size in screen pixels; zero fits the frame into the desktop's usable area,
    /// scaled down (never up) with its aspect kept.
    Size windowSize{};
    /// Renders with SDL's offscreen (or, when asked for, dummy) video driver and its software
    /// renderer: frames can be read and saved with no display at all.
    bool offscreen = false;
    /// Keeps frames to the director's interval in real time; off, frames run back to back.
    /// Unset: on for a window, off offscreen, where nobody watches.
    std::optional<bool> realTime{};
    /// Whether the person may resize the window. A browser page sizes the canvas itself and
    /// turns this off, so that SDL keeps the canvas's pixels at the frame size.
    bool resizable = true;
    /// Installs SdlAudio as the process's Audio while the platform lives; its device opens
    /// after the first frame (or with the first sound, if that comes sooner).
    bool installAudio = true;
    /// The window's title.
    std::string title = "Wingfire";
    /// What draws.
    RendererKind renderer = RendererKind::Automatic;
    /// Asks the GL renderer for an OpenGL ES 2.0 context, as phones and browsers give, instead
    /// of desktop OpenGL.
    bool glEs = false;
};

/// Runs the engine in an SDL2 window (or offscreen): the application's GL context attributes
/// are set before the window is made, the frame's pixels are the view's frame size, frames run
/// at the director's interval with a fixed step, the left mouse button acts as finger 0 (press,
/// drag and release as touch began, moved and ended, in design units through the view, kept
/// inside the frame as a finger is kept on a screen), the arrow keys, WASD and gamepads steer a
/// finger of their own where the shell says (setSteeringOrigin), window minimise and restore are
/// the application's background and foreground calls, and closing the window asks the loop to
/// end. Keys: see KeyCommand. Gamepads are opened as they are plugged in (in a window only).
/// Main thread only; one platform at a time.
class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(SdlPlatformOptions options = {});
    /// Uninstalls the renderer and audio it installed and closes the window.
    ~SdlPlatform() override;

    /// Starts SDL's video. False when it cannot, with the reason in getError(); hasNoDisplay()
    /// then tells whether the reason is that there is no display to open a window on.
    bool open();
    /// Opens SDL if needed, asks the application for its context attributes, makes the window
    /// and renderer, installs view, renderer and audio, and launches the application. False
    /// when any step fails (see getError()) or the application's launch returned false.
    bool launch(Application& application) override;
    /// Opens SDL if needed, makes the window and renderer and installs them without an
    /// application (tests and benchmarks). False when that fails.
    bool install();

    void enterBackground() override;
    void enterForeground() override;
    /// Handles pending window and mouse events without running a frame: for a host whose frames
    /// stop while it is hidden (a browser tab), so that going to the background is not delayed
    /// until the next frame.
    void pumpEvents();
    /// Called once, at the end of the step in which a quit was asked for (by the window or an
    /// interrupt), before run() returns: the shell flushes what must survive here.
    void setShutdownHook(std::function<void()> hook) { m_shutdownHook = std::move(hook); }
    /// Called, while events are handled at the start of a frame, with the command of each key
    /// pressed (auto-repeats and keys in the background are ignored).
    void setKeyHook(std::function<void(KeyCommand)> hook) { m_keyHook = std::move(hook); }
    /// Called, while events are handled, with each turn of the mouse wheel in notches (positive
    /// away from the player), outside the background.
    void setWheelHook(std::function<void(float)> hook) { m_wheelHook = std::move(hook); }
    /// Lets the keys and gamepads steer: each frame, while a direction is held and the mouse
    /// button is not, a finger (touch 0) goes down where `origin` says, moves and is lifted as
    /// SteeringFinger does; an empty answer cancels it. Unset (the default), nothing steers
    /// here: a shell that takes the input itself drives a SteeringFinger of its own.
    void setSteeringOrigin(std::function<std::optional<Vec2>()> origin) {
        m_steeringOrigin = std::move(origin);
    }
    /// Which way the keys and gamepads steer now (see SdlSteering).
    [[nodiscard]] Vec2 getSteeringDirection() const { return m_steering.getDirection(); }
    /// The number of gamepads open.
    [[nodiscard]] int getGamepadCount() const { return static_cast<int>(m_pads.size()); }

    /// Turns fullscreen (on the desktop's resolution, the frame letterboxed) on or off; nothing
    /// offscreen. Where no window manager runs (a bare X server) the window is made the
    /// screen's size and put over it by hand, and given its old place back. False when the
    /// window manager refused.
    bool setFullscreen(bool on);
    /// Gives the window its icon (the title bar's, the task switcher's); nothing offscreen or
    /// for an image that is not valid.
    void setWindowIcon(const Image& icon);
    /// Whether the window is fullscreen.
    [[nodiscard]] bool isFullscreen() const;
    /// The SdlAudio this platform installed, or null (installAudio off, or replaced since).
    [[nodiscard]] SdlAudio* getAudio() const;

    /// The last drawn frame's pixels; nothing before the first frame or without a renderer.
    [[nodiscard]] std::optional<Image> readFrame() const;
    [[nodiscard]] bool canSaveScreenshots() const override { return true; }
    bool saveScreenshot(const std::string& path) const override;

    /// A point in window coordinates (origin top left) as a point of the frame in pixels
    /// (origin top left), undoing the window's scaling and any bars.
    [[nodiscard]] Vec2 windowToFrame(Vec2 windowPoint) const;
    /// A mouse position in window pixels as a touch in design units: the pixel's centre, kept
    /// inside the frame (a pointer held outside the window, or over the bars, touches the
    /// frame's edge, as a finger cannot leave a screen).
    [[nodiscard]] Vec2 windowToDesign(int x, int y) const;

    /// Whether the application is in the background (the window is minimised).
    [[nodiscard]] bool isInBackground() const { return m_inBackground; }
    /// Whether open() failed for want of a display.
    [[nodiscard]] bool hasNoDisplay() const { return m_noDisplay; }
    /// The context attributes that were set before the window was made.
    [[nodiscard]] const GLContextAttrs& getAppliedGLContextAttrs() const { return m_appliedAttrs; }
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...), or "" before open().
    [[nodiscard]] std::string getVideoDriver() const;
    /// The frame size in pixels.
    [[nodiscard]] Size getFrameSize() const { return m_options.frameSize; }
    /// The renderer, owned by the platform; null before install().
    [[nodiscard]] FrameRenderer* getRenderer() const { return m_renderer.get(); }
    /// The window, owned by the platform; null before install().
    [[nodiscard]] SDL_Window* getWindow() const { return m_window; }
    /// The SDL renderer, owned by the platform; null before install() and when GL draws.
    [[nodiscard]] SDL_Renderer* getSdlRenderer() const { return m_sdlRenderer; }
    /// Whether the engine's GL renderer draws (else SDL's).
    [[nodiscard]] bool isDrawingWithGl() const { return m_glContext != nullptr; }

protected:
    /// The window's events (a frame's mouse touches, keys, minimise and restore, a close), the
    /// keys' finger, and the sound device once the first frame is up.
    void pollEvents() override;
    /// At the end of the step in which a quit was asked for: lifts a finger held down and calls
    /// the shutdown hook, once.
    void finishStep() override;

private:
    bool createSurface();
    bool createGlRenderer();
    bool createSdlRenderer();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void handleGamepad(const SDL_Event& event);
    void cancelTouch();
    void steer();
    void dispatchAll(const std::vector<DesktopFinger::Touch>& touches);

    SdlPlatformOptions m_options;
    bool m_videoOpen = false;
    bool m_padsOpen = false;
    bool m_noDisplay = false;
    GLContextAttrs m_appliedAttrs;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    void* m_glContext = nullptr;  // SDL_GLContext
    std::unique_ptr<FrameRenderer> m_renderer;
    SdlAudio* m_audio = nullptr;  // owned by Audio once installed
    Application* m_application = nullptr;
    bool m_inBackground = false;
    bool m_quitHandled = false;
    bool m_ownFullscreen = false;  // made screen-sized by hand, for want of a window manager
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } m_windowed;
    std::function<void()> m_shutdownHook;
    std::function<void(KeyCommand)> m_keyHook;
    std::function<void(float)> m_wheelHook;
    std::function<std::optional<Vec2>()> m_steeringOrigin;
    SdlSteering m_steering;
    DesktopFinger m_finger;
    std::vector<_SDL_GameController*> m_pads;
};

}  // namespace engine

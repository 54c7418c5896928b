#pragma once
// The windowed run: an SDL2 window with an OpenGL 3.3 core context, the engine's frame
// loop in real time, SDL input mapped to the input system, and screenshots. Headless runs
// never call anything here, so they never touch SDL video or GL.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {
class Engine;
}

namespace eng::render {

class GlRenderer;

struct WindowOptions {
    int width = 540;  // window size in screen points; portrait, resizable
    int height = 960;
    std::string title = "Zindle";
    bool vsync = true;  // when the driver cannot sync, frames are paced to 60 per second
    bool resizable = true;
    // A PNG of the window after `screenshotAfterSeconds` of play time (real time passed to
    // the engine's frames), then the run ends. Empty: no screenshot.
    std::filesystem::path screenshotPath;
    double screenshotAfterSeconds = 0.0;
    // Ends the run after this much play time (0: until the window is closed or the engine quits).
    double maxSeconds = 0.0;
    // A replay drives the frames: frameSource gives each frame's time (false: no frame is
    // left and the run ends), frames are paced to those times, the player's input is not
    // passed on, and a bar along the bottom shows progress() (0..1).
    std::function<bool(float& dt)> frameSource;
    std::function<double()> progress;
};

// An SDL window with a current GL context and a renderer. The video driver is taken from
// SDL_VIDEODRIVER; when that is unset, x11 or wayland if a display is there, else
// "offscreen" (EGL without a display), so screenshots work on a machine with no screen.
class GlWindow {
public:
    static std::unique_ptr<GlWindow> Create(const WindowOptions& options, std::string* error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    void DrawableSize(int& width, int& height) const;  // framebuffer pixels
    void WindowSize(int& width, int& height) const;    // screen points (input coordinates)
    // Draws the engine's current state into the back buffer (does not swap).
    void Render(Engine& engine);
    void Swap();
    GlRenderer& renderer() { return *renderer_; }
    SDL_Window* sdl() const { return window_; }
    bool vsyncActive() const { return vsync_; }

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    bool vsync_ = false;
};

// Runs the engine in a window until the window is closed, the engine quits, maxSeconds
// pass or the screenshot is taken. Returns 0 on a normal end, 1 when the screenshot could
// not be written, 3 when no window or GL context could be made (the reason is logged).
// In the browser it hands the loop to the page and does not return.
int RunWindowed(Engine& engine, const WindowOptions& options);

// Frames drawn and shown since the program started.
uint64_t FramesDrawn();

#ifdef __EMSCRIPTEN__
// The page's frame times so far, in milliseconds: the game logic (Engine::Frame) and the
// whole frame (logic, drawing and the hand-over to the browser).
struct PageFrameTimes {
    uint64_t frames = 0;
    double logicSum = 0, logicMax = 0, frameSum = 0, frameMax = 0;
    void Add(double logic, double frame) {
        ++frames;
        logicSum += logic;
        frameSum += frame;
        logicMax = logic > logicMax ? logic : logicMax;
        frameMax = frame > frameMax ? frame : frameMax;
    }
};
PageFrameTimes PageFrameTimesSoFar();

// The page's tab was hidden or shown again: a hidden page draws nothing, its game has lost
// the focus and its sound is paused.
void SetPageHidden(bool hidden);
#endif

}  // namespace eng::render

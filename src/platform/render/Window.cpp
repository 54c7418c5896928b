#include "platform/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/audio/AudioController.h"
#include "platform/audio/SdlLibrary.h"
#include "platform/core/Engine.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlDriverPin.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace eng::render {

namespace {

uint64_t s_framesDrawn = 0;

// Loaded by GlWindow::Create and RunWindowed before any other use.
const SdlLibrary& Sdl() { return *SdlLibrary::Loaded(); }

void ChooseVideoDriver() {
#ifdef __EMSCRIPTEN__
    return;  // the page's canvas is the one driver
#endif
    if (const char* d = std::getenv("SDL_VIDEODRIVER"); d && *d) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = (display && *display) ? "x11" : (wayland && *wayland) ? "wayland" : "offscreen";
    Sdl().SetHint(SDL_HINT_VIDEODRIVER, driver);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<GlWindow> {
        if (error) *error = what;
        return nullptr;
    };
    std::string why;
    if (!SdlLibrary::Load(&why)) return fail("SDL: " + why);
    std::unique_ptr<GlWindow> w(new GlWindow());
    if (!Sdl().WasInit(SDL_INIT_VIDEO)) {
        ChooseVideoDriver();
        // Touches arrive as finger events and the mouse as mouse events, never one as the other.
        Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        Sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (Sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            return fail(std::string("SDL video: ") + Sdl().GetError());
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2: OpenGL ES 3.0 (the shaders are rewritten for it, see GlShader.cpp).
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->window_ = Sdl().CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, options.width), std::max(1, options.height), flags);
    if (!w->window_) return fail(std::string("SDL window: ") + Sdl().GetError());
    w->context_ = Sdl().GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("OpenGL 3.3 core context: ") + Sdl().GetError());
    Sdl().GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    GlDriverPin::KeepLoaded();
    if (!gl.Load(&why)) return fail(why);
    w->vsync_ = options.vsync && Sdl().GL_SetSwapInterval(1) == 0;
    if (!options.vsync) Sdl().GL_SetSwapInterval(0);
    w->renderer_ = std::make_unique<GlRenderer>();
    if (!w->renderer_->Init(&why)) return fail(why);
    return w;
}

GlWindow::~GlWindow() {
    if (context_) Sdl().GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    renderer_.reset();  // frees GL objects while the context is current
    if (context_) Sdl().GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) Sdl().DestroyWindow(window_);
    // SDL video stays initialised for the process: SDL's x11 driver cannot always be
    // started again after a quit (a second window would then fail).
}

void GlWindow::DrawableSize(int& width, int& height) const { Sdl().GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::WindowSize(int& width, int& height) const { Sdl().GetWindowSize(window_, &width, &height); }

// The size is asked for anew each time, so a resized window is drawn correctly from the next frame
// on.
void GlWindow::Render(Engine& engine) {
    int w = 0, h = 0;
    DrawableSize(w, h);
    renderer_->Render(engine, w, h);
}

void GlWindow::Swap() { Sdl().GL_SwapWindow(window_); }

namespace {

// Maps SDL's events onto the input system, in reference units.
class EventPump {
public:
    EventPump(Engine& engine, GlWindow& window, bool live) : engine_(engine), window_(window), live_(live) {}

    // Returns false when the window was closed.
    bool Poll() {
        InputSystem& input = engine_.Get<InputSystem>();
        const InputSystem::ExternalScope external(input);  // a recording sees these calls
        SDL_Event e;
        while (Sdl().PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            if (!live_) continue;
            switch (e.type) {
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                        input.MouseDown(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                        input.MouseUp(FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        input.MouseMove(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                case SDL_FINGERDOWN:
                    input.TouchDown(Finger(e.tfinger.fingerId, true), FromFinger(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    input.TouchMove(Finger(e.tfinger.fingerId, false), FromFinger(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERUP: {
                    const int f = Finger(e.tfinger.fingerId, false);
                    input.TouchUp(f, FromFinger(e.tfinger.x, e.tfinger.y));
                    fingers_.erase(e.tfinger.fingerId);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) input.SpaceDown();
                    break;
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_SPACE) input.SpaceUp();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.SetFocus(true);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.SetFocus(false);
                    break;
                default:
                    break;
            }
        }
        return true;
    }

private:
    glm::vec2 FromWindow(float x, float y) const {
        int w = 0, h = 0;
        window_.WindowSize(w, h);
        return UiSystem::WindowToReference({x, y}, w, h);
    }
    // Finger positions come as fractions of the window: 0.5 in a window 800 wide is 400.
    glm::vec2 FromFinger(float nx, float ny) const {
        int w = 0, h = 0;
        window_.WindowSize(w, h);
        return UiSystem::WindowToReference({nx * static_cast<float>(w), ny * static_cast<float>(h)}, w, h);
    }
    // SDL's finger ids are arbitrary 64-bit values; the input system numbers fingers from 0.
    int Finger(SDL_FingerID id, bool down) {
        if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
        // With no finger tracked, a stray move or lift is reported as finger 0 and leaves no entry
        // behind.
        if (!down && fingers_.empty()) return 0;
        int n = 0;
        // Finds the lowest free number: with 0 and 2 in use, n = 0 is taken and n = 1 ends the
        // search. Numbers thus stay small however SDL's ids grow.
        for (bool used = true; used; ++n) {
            used = false;
            for (const auto& [k, v] : fingers_)
                if (v == n) used = true;
            if (!used) break;
        }
        // Remembered until the finger lifts, so its moves keep the same number.
        fingers_[id] = n;
        return n;
    }

    Engine& engine_;
    GlWindow& window_;
    bool live_;
    std::map<SDL_FingerID, int> fingers_;
};

// A replay's progress: a dark strip along the bottom, filled from the left.
void DrawProgressBar(GlWindow& window, double progress) {
    int w = 0, h = 0;
    window.DrawableSize(w, h);
    // 9 pixels at a height of 1080; below 480 the minimum of 4 applies.
    const int barHeight = std::max(4, h / 120);
    const int filled = static_cast<int>(std::clamp(progress, 0.0, 1.0) * w);
    // The scissor test confines glClear to a rectangle, so the bar needs no shader or vertices. GL
    // counts y from the bottom, which puts (0, 0) at the lower left.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, w, barHeight);
    gl.ClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (filled > 0) {
        gl.Scissor(0, 0, filled, barHeight);
        gl.ClearColor(0.95f, 0.75f, 0.2f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, it would confine the next frame's clear and drawing to the strip.
    gl.Disable(GL_SCISSOR_TEST);
}

}  // namespace

namespace {

// Frame times of a windowed run, logged when it ends: the game logic (Engine::Frame) and
// the whole frame, the first apart (it carries the start-up's first uploads).
class FrameTimes {
public:
    FrameTimes() {
        logic_.reserve(1 << 16);
        frames_.reserve(1 << 16);
    }
    bool empty() const { return logic_.empty(); }
    void Add(double logicSeconds, double frameSeconds) {
        logic_.push_back(logicSeconds);
        frames_.push_back(frameSeconds);
    }
    void Log(DebugLog& log, double startupSeconds) {
        if (logic_.empty()) return;
        std::vector<double> sorted = logic_;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : logic_) sum += v;
        const auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
        };
        double longest = 0;
        for (size_t i = 1; i < frames_.size(); ++i) longest = std::max(longest, frames_[i]);
        char line[256];
        std::snprintf(line, sizeof line,
                      "window: %zu frames; game logic mean %.0f us, p99 %.0f us, max %.0f us; longest frame after the "
                      "first %.1f ms; first frame done %.1f ms after the window was asked for",
                      logic_.size(), 1e6 * sum / static_cast<double>(logic_.size()), 1e6 * at(0.99),
                      1e6 * sorted.back(), 1e3 * longest, 1e3 * startupSeconds);
        log.Info(line);
    }

private:
    std::vector<double> logic_, frames_;
};

}  // namespace

#ifdef __EMSCRIPTEN__

namespace {

// The page's frame loop: the browser calls Step once per display frame. Its state lives on
// the heap for the page's life, since handing the loop to the browser unwinds the stack.
struct PageLoop {
    PageLoop(Engine& e, std::unique_ptr<GlWindow> w) : engine(e), window(std::move(w)), pump(e, *window, true) {}
    Engine& engine;
    std::unique_ptr<GlWindow> window;
    EventPump pump;
    double lastMs = 0;
    bool resumed = true;  // the next frame is one nominal frame long
    bool hidden = false;

    static void Step(void* self) { static_cast<PageLoop*>(self)->Frame(); }
    void Frame() {
        const double now = emscripten_get_now();
        if (!pump.Poll() || hidden) {
            resumed = true;
            return;
        }
        // Real time since the last frame, never more than a quarter second (a stalled tab).
        const double dt = resumed ? 1.0 / 60.0 : std::min(0.25, (now - lastMs) / 1000.0);
        lastMs = now;
        resumed = false;
        const double logicStart = emscripten_get_now();
        engine.Frame(static_cast<float>(dt));
        const double logicEnd = emscripten_get_now();
        window->Render(engine);
        window->Swap();
        ++s_framesDrawn;
        times.Add(logicEnd - logicStart, emscripten_get_now() - logicStart);
    }
    PageFrameTimes times;
};

PageLoop* s_page = nullptr;

}  // namespace

uint64_t FramesDrawn() { return s_framesDrawn; }

PageFrameTimes PageFrameTimesSoFar() { return s_page ? s_page->times : PageFrameTimes{}; }

void SetPageHidden(bool hidden) {
    if (!s_page || s_page->hidden == hidden) return;
    s_page->hidden = hidden;
    s_page->engine.Get<InputSystem>().SetFocus(!hidden);
    SDL_PauseAudio(hidden ? 1 : 0);
}

int RunWindowed(Engine& engine, const WindowOptions& options) {
    std::string error;
    auto window = GlWindow::Create(options, &error);
    if (!window) {
        engine.log().Error("window: " + error);
        return 3;
    }
    engine.log().Info(std::string("window: ") + reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) + ", " +
                      reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    engine.Get<AudioController>();
    s_page = new PageLoop(engine, std::move(window));
    emscripten_set_main_loop_arg(&PageLoop::Step, s_page, 0, 1);  // does not return
    return 0;
}

#else

uint64_t FramesDrawn() { return s_framesDrawn; }

int RunWindowed(Engine& engine, const WindowOptions& options) {
    std::string error;
    if (!SdlLibrary::Load(&error)) {
        engine.log().Error("window: SDL: " + error);
        return 2;
    }
    const Uint64 asked = Sdl().GetPerformanceCounter();
    auto window = GlWindow::Create(options, &error);
    if (!window) {
        engine.log().Error("window: " + error);
        return 3;
    }
    engine.log().Info(std::string("window: OpenGL ") + reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) + ", " +
                      reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    // The sound device opens in the background from here, before the first frame asks for it.
    engine.Get<AudioController>();
    engine.Get<UiSystem>().SetUrlOpener([](const std::string& url) {
        return Sdl().OpenURL(url.c_str()) == 0 ? std::string() : std::string(Sdl().GetError());
    });
    EventPump pump(engine, *window, !options.frameSource);
    FrameTimes times;
    double startup = 0;
    const bool wantShot = !options.screenshotPath.empty();
    const double frequency = static_cast<double>(Sdl().GetPerformanceFrequency());
    Uint64 last = Sdl().GetPerformanceCounter();
    double playTime = 0.0;
    bool firstFrame = true;
    int result = 0;
    while (true) {
        const Uint64 frameStart = Sdl().GetPerformanceCounter();
        if (!pump.Poll()) break;
        // Real time since the last frame; the first frame is one nominal frame long.
        const double dt = firstFrame ? 1.0 / 60.0 : static_cast<double>(frameStart - last) / frequency;
        last = frameStart;
        firstFrame = false;
        float frameDt = static_cast<float>(dt);
        if (options.frameSource && !options.frameSource(frameDt)) break;
        const double before = engine.time().realtimeSinceStartup();
        const Uint64 logicStart = Sdl().GetPerformanceCounter();
        engine.Frame(frameDt);
        const Uint64 logicEnd = Sdl().GetPerformanceCounter();
        playTime += engine.time().realtimeSinceStartup() - before;
        window->Render(engine);
        if (options.progress) DrawProgressBar(*window, options.progress());
        if (wantShot && playTime >= options.screenshotAfterSeconds) {
            int w = 0, h = 0;
            window->DrawableSize(w, h);
            const Image shot = ReadFramebuffer(w, h);  // before the swap: the back buffer holds this frame
            if (SavePng(options.screenshotPath, shot, &error)) {
                engine.log().Info("screenshot: " + options.screenshotPath.string());
            } else {
                engine.log().Error("screenshot: " + error);
                result = 1;
            }
            break;
        }
        window->Swap();
        ++s_framesDrawn;
        const Uint64 frameEnd = Sdl().GetPerformanceCounter();
        if (times.empty()) startup = static_cast<double>(frameEnd - asked) / frequency;
        times.Add(static_cast<double>(logicEnd - logicStart) / frequency,
                  static_cast<double>(frameEnd - frameStart) / frequency);
        if (engine.quitRequested()) break;
        if (options.maxSeconds > 0 && playTime >= options.maxSeconds) break;
        if (options.frameSource) {
            // A replay keeps the recorded pace: this frame lasts as long as it did then.
            const double spent = static_cast<double>(Sdl().GetPerformanceCounter() - frameStart) / frequency;
            if (spent < frameDt - 0.001) Sdl().Delay(static_cast<Uint32>((frameDt - spent) * 1000.0));
        } else if (options.vsync) {
            // Drivers without a real vsync (offscreen, Xvfb) return from the swap at once:
            // pace to 60 frames a second rather than spin the CPU. A synced swap already waited.
            const double spent = static_cast<double>(Sdl().GetPerformanceCounter() - frameStart) / frequency;
            if (spent < 1.0 / 60.0 - 0.002) Sdl().Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    engine.Get<UiSystem>().SetUrlOpener(nullptr);
    times.Log(engine.log(), startup);
    // The window's SDL shutdown must not overlap the sound device's opening.
    engine.Get<AudioController>().WaitUntilOpen();
    return result;
}

#endif

}  // namespace eng::render

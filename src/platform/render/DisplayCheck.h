#pragma once
// Whether a game window can open on this machine, asked before anything is loaded so that
// a run with no screen says so at once instead of playing unseen. SDL_VIDEODRIVER, when
// set, is the user's choice and taken as it is. Otherwise the display the window would
// use must answer: an X server (DISPLAY) within a second, or a Wayland compositor's socket
// (WAYLAND_DISPLAY). With neither, only a run that takes a screenshot and ends goes on,
// in the offscreen driver.
#include <string>

namespace eng::render {

class DisplayCheck {
public:
    // False and one sentence (naming --headless) when no window can be shown.
    static bool Usable(bool screenshotRun, std::string* why);
    // The X server named by a DISPLAY value answers a connection within `timeoutMs`.
    static bool XServerAnswers(const std::string& display, int timeoutMs);
};

}  // namespace eng::render

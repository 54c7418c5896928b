#pragma once
// ALSA's own error lines, kept out of the terminal. Without a sound card, opening the
// audio device makes the ALSA library print a handful of lines to stderr on its own
// before SDL falls back; the audio controller says in one line that sound is off
// instead. Capture() loads the ALSA library (when it is there) and gives it a handler
// that keeps the lines; Take() hands them over for the debug log. Thread-safe: the
// device is opened on a thread of its own.
#include <string>
#include <vector>

namespace eng {

class AlsaMessages {
public:
    // Routes the library's error lines here from now on; false when there is no ALSA
    // library (nothing to quiet).
    static bool Capture();
    // The lines kept since the last call.
    static std::vector<std::string> Take();
};

}  // namespace eng

/*
 * Throttles and prints the progress line: Due lets one frame in 64 through to a clock test, and
 * Show overwrites the line after a carriage return.
 */
#include "harness/HeadlessProgress.h"

#include <unistd.h>

HeadlessProgress::HeadlessProgress(std::FILE* out) : out_(out), enabled_(isatty(fileno(out)) == 1) {}

HeadlessProgress::~HeadlessProgress() {
    if (shown_) std::fputc('\n', out_);
}

bool HeadlessProgress::Due() {
    // Reading the clock every frame would cost more than the frame at full speed.
    if (!enabled_ || (++frames_ & 63u) != 0) return false;
    const auto now = Clock::now();
    if (now < next_) return false;
    next_ = now + std::chrono::milliseconds(500);
    return true;
}

void HeadlessProgress::Show(double simSeconds, int levelsWon) {
    const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
    // The trailing spaces cover what is left of the previous text when the new one is slightly
    // shorter.
    std::fprintf(out_, "\r%.0f s simulated, %d levels won, %.0fx real time   ", simSeconds, levelsWon,
                 wall > 0 ? simSeconds / wall : 0.0);
    std::fflush(out_);
    shown_ = true;
}

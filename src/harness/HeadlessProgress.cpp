#include "harness/HeadlessProgress.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

bool IsTerminal(std::FILE* out) {
#ifdef __EMSCRIPTEN__
    // Under Node every standard stream looks like a terminal from inside: ask Node.
    const int fd = fileno(out);
    // clang-format off
    return EM_ASM_INT({
        if (typeof process == 'undefined') return 0;
        const s = $0 == 1 ? process.stdout : $0 == 2 ? process.stderr : null;
        return s && s.isTTY ? 1 : 0;
    }, fd) == 1;
    // clang-format on
#else
    return isatty(fileno(out)) == 1;
#endif
}

}  // namespace

HeadlessProgress::HeadlessProgress(std::FILE* out) : out_(out), enabled_(IsTerminal(out)) {}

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

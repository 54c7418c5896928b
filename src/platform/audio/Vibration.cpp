#include "platform/audio/Vibration.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/core/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

Vibration::Vibration(Engine& engine) : engine_(engine) {}

double Vibration::Now() const { return engine_.time().realtimeSinceStartup(); }

void Vibration::Vibrate(int milliseconds) {
    char line[32] = "Vibrate ";
    char* end = std::to_chars(line + 8, line + sizeof line - 4, milliseconds).ptr;
    std::memcpy(end, " ms", 3);
    engine_.log().Debug(std::string_view(line, static_cast<size_t>(end + 3 - line)));
    if (milliseconds <= 0) return;
#ifdef __EMSCRIPTEN__
    // The phone's own motor where the browser has one (not in Node's headless runs).
    // clang-format off
    EM_ASM({ if (typeof navigator != 'undefined' && navigator.vibrate) navigator.vibrate($0); }, milliseconds);
    // clang-format on
#endif
    ++count_;
    lastDuration_ = milliseconds;
    const double now = Now();
    start_ = now;
    until_ = std::max(until_, now + milliseconds / 1000.0);
}

bool Vibration::shaking() const { return Now() < until_; }

glm::vec3 Vibration::ShakeOffset() const {
    const double now = Now();
    if (now >= until_ || until_ <= start_) return glm::vec3(0.0f);
    // A fading jitter made of two incommensurate sines: smooth, and the same every run.
    const double fade = (until_ - now) / (until_ - start_);
    const double t = now - start_;
    const auto a = static_cast<float>(amplitude * fade);
    return {a * static_cast<float>(std::sin(t * 97.0)), a * static_cast<float>(std::sin(t * 131.0 + 1.3)), 0.0f};
}

}  // namespace eng

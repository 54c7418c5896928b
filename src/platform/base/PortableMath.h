#pragma once
// The simulation's trigonometry: musl's single-precision functions (third_party/musl-math),
// compiled into every build, so the desktop and the browser compute the same bits where
// their C libraries round a last bit apart. Game code calls these, never std::sin and the
// like (tests/tools/trig_symbols_check.py fails on an object that does); drawing may use
// either.
#include <zindle_musl_math.h>

namespace eng::pmath {

inline float Sin(float x) { return zindle_musl_sinf(x); }
inline float Cos(float x) { return zindle_musl_cosf(x); }
inline float Tan(float x) { return zindle_musl_tanf(x); }
inline float Asin(float x) { return zindle_musl_asinf(x); }
inline float Acos(float x) { return zindle_musl_acosf(x); }
inline float Atan(float x) { return zindle_musl_atanf(x); }
inline float Atan2(float y, float x) { return zindle_musl_atan2f(y, x); }

}  // namespace eng::pmath

/* musl's single-precision trigonometry (src/math of musl 1.2.2, as shipped with Debian's
 * emscripten 3.1.6), compiled under prefixed names so that the native and the browser
 * builds compute the same bits: see README. */
#ifndef ZINDLE_MUSL_MATH_H
#define ZINDLE_MUSL_MATH_H

#ifdef __cplusplus
extern "C" {
#endif

float zindle_musl_sinf(float x);
float zindle_musl_cosf(float x);
float zindle_musl_tanf(float x);
float zindle_musl_asinf(float x);
float zindle_musl_acosf(float x);
float zindle_musl_atanf(float x);
float zindle_musl_atan2f(float y, float x);

#ifdef __cplusplus
}
#endif

#endif

/* The part of musl's internal src/internal/libm.h that its single-precision trigonometry
 * needs, for compiling those files unchanged outside musl.
 *
 * Every function gets the zindle_musl_ prefix (the renames below), so the copies never
 * clash with the C library's own sinf, __sindf, ... in a static link (the browser build
 * links musl itself). Only FLT_EVAL_METHOD 0 targets are supported: double_t and float_t
 * must be double and float, or the results would differ from one target to another. */
#ifndef ZINDLE_MUSL_LIBM_H
#define ZINDLE_MUSL_LIBM_H

#include <float.h>
#include <math.h>
#include <stdint.h>

#if FLT_EVAL_METHOD != 0
#error "the portable trigonometry needs float and double arithmetic without excess precision"
#endif

#define sinf zindle_musl_sinf
#define cosf zindle_musl_cosf
#define tanf zindle_musl_tanf
#define asinf zindle_musl_asinf
#define acosf zindle_musl_acosf
#define atanf zindle_musl_atanf
#define atan2f zindle_musl_atan2f
#define __sindf zindle_musl___sindf
#define __cosdf zindle_musl___cosdf
#define __tandf zindle_musl___tandf
#define __rem_pio2f zindle_musl___rem_pio2f
#define __rem_pio2_large zindle_musl___rem_pio2_large

#include "../zindle_musl_math.h"

#define hidden __attribute__((__visibility__("hidden")))

#ifdef __GNUC__
#define predict_true(x) __builtin_expect(!!(x), 1)
#define predict_false(x) __builtin_expect(x, 0)
#else
#define predict_true(x) (x)
#define predict_false(x) (x)
#endif

/* Evaluates an expression for its floating-point exception flags only. */
static inline void fp_force_evalf(float x) {
    volatile float y;
    y = x;
    (void)y;
}
static inline void fp_force_eval(double x) {
    volatile double y;
    y = x;
    (void)y;
}
#define FORCE_EVAL(x)                     \
    do {                                  \
        if (sizeof(x) == sizeof(float)) { \
            fp_force_evalf((float)(x));   \
        } else {                          \
            fp_force_eval((double)(x));   \
        }                                 \
    } while (0)

#define asuint(f)    \
    ((union {        \
        float _f;    \
        uint32_t _i; \
    }){f})           \
        ._i
#define asfloat(i)   \
    ((union {        \
        uint32_t _i; \
        float _f;    \
    }){i})           \
        ._f
#define asuint64(f)  \
    ((union {        \
        double _f;   \
        uint64_t _i; \
    }){f})           \
        ._i
#define asdouble(i)  \
    ((union {        \
        uint64_t _i; \
        double _f;   \
    }){i})           \
        ._f

#define GET_HIGH_WORD(hi, d)      \
    do {                          \
        (hi) = asuint64(d) >> 32; \
    } while (0)

#define GET_FLOAT_WORD(w, d) \
    do {                     \
        (w) = asuint(d);     \
    } while (0)

#define SET_FLOAT_WORD(d, w) \
    do {                     \
        (d) = asfloat(w);    \
    } while (0)

hidden int __rem_pio2_large(double*, double*, int, int, int);
hidden int __rem_pio2f(float, double*);
hidden float __sindf(double);
hidden float __cosdf(double);
hidden float __tandf(double, int);

#endif

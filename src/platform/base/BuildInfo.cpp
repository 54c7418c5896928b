/*
 * Returns version strings fixed at compile time; an undefined build id falls back to the version.
 */
#include "platform/base/BuildInfo.h"

#ifndef ZINDLE_VERSION
#define ZINDLE_VERSION "0.0.0"
#endif
#ifndef ZINDLE_BUILD_ID
#define ZINDLE_BUILD_ID ZINDLE_VERSION
#endif

namespace eng {

const char* BuildInfo::version() { return ZINDLE_VERSION; }
const char* BuildInfo::build() { return ZINDLE_BUILD_ID; }

}  // namespace eng

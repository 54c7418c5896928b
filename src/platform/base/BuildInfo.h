#pragma once
// What this build of the program is: its version (the package's) and a build id (the
// version, the build type and the source revision it was configured from). Set by the
// build for this one file, so a new revision recompiles only it.
namespace eng {

struct BuildInfo {
    static const char* version();  // "0.3.0"
    static const char* build();    // "0.3.0-Release-1a2b3c4", or without the revision outside git
};

}  // namespace eng

#pragma once
// Keeps the GL driver's libraries (Mesa's, the LLVM they build shaders with) mapped until
// the process ends, in the sanitizer build only. The driver is unloaded when its context
// goes, and the leak checker, which reports at exit, then cannot name the stacks of what
// the driver never freed: unnamed, they cannot be told from a leak of ours. Pinned, they
// carry the driver's names, which .ci/lsan.supp lists. Other builds do nothing.
namespace eng::render {

class GlDriverPin {
public:
    // Call once a context exists (the driver is loaded then).
    static void KeepLoaded();
};

}  // namespace eng::render

#pragma once
// A GL window of a fixed size for render tests, without vsync. Null where no GL context
// can be made (the reason in *why): the test then skips rather than fails.
//
//   window = testsupport::OffscreenWindow(540, 960, &why);
//   if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
#include <memory>
#include <string>

#include "platform/render/Window.h"

namespace testsupport {

inline std::unique_ptr<eng::render::GlWindow> OffscreenWindow(int width, int height, std::string* why) {
    eng::render::WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    return eng::render::GlWindow::Create(o, why);
}

}  // namespace testsupport

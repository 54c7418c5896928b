#pragma once
// The argument of a named message (send-message from the Java side, messages sent up the
// parent chain by UI pieces).
#include <string>
#include <variant>

namespace eng {

using MessageArg = std::variant<std::monostate, std::string, int, float, bool>;

}  // namespace eng

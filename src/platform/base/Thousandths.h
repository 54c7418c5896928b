#pragma once
// A number as decimal text to three places, exactly as printf's "%.3f" (and to_chars' fixed
// format of precision 3) writes it: the exact value rounded half to even. The logs stamp
// every line with a simulated time so; this does it in integers, at a fraction of their cost.
#include <string>

namespace eng {

void AppendThousandths(std::string& out, double value);

}  // namespace eng

#pragma once
// A number as the "#0.0" format writes it: at least one digit before the point, one after,
// rounded half away from zero ("0.25" -> "0.3", "-1.25" -> "-1.3"). The value is first taken
// to 15 significant decimal digits, as that format does, so 0.15 (stored as 0.1499999...)
// reads "0.2". Used for the start-up "zindle_cash" figure.
#include <string>

std::string OneDecimalText(double value);

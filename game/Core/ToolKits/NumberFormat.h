#pragma once
// Whole numbers as the counters show them: a "," between groups of 3 digits (12345 is "12,345").
// One shared formatter, so a counter update allocates at most its result string.
#include <string>

namespace Core::ToolKits {

class NumberFormat {
public:
    // "N0": rounded to a whole number, grouped by 3, a leading "-" for negatives.
    static std::string N0(long long value);
    // The same into a caller's buffer (reused between calls).
    static void N0(long long value, std::string& out);
};

}  // namespace Core::ToolKits

#include "Core/ToolKits/NumberFormat.h"

namespace Core::ToolKits {

std::string NumberFormat::N0(long long value) {
    std::string out;
    N0(value, out);
    return out;
}

void NumberFormat::N0(long long value, std::string& out) {
    out.clear();
    // Work on the magnitude as unsigned, so the most negative value has no overflow.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[32];
    int n = 0;
    do {
        if (n > 0 && n % 4 == 3) digits[n++] = ',';
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace Core::ToolKits

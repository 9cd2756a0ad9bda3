// SPDX-License-Identifier: MIT
#include "page_text.h"

#include <cstdio>
#include <fstream>

namespace page {

// Reads the processor's name as what follows the colon and one space on the first "model name"
// line, and formats figures through a 32-byte buffer.
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

std::string Fixed(double value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

}  // namespace page

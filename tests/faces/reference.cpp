// SPDX-License-Identifier: MIT
// face_reference CASES.json [DIR]: the C API's answers for the cross-face
// cases, one JSON object a line (face_cases.h), for the faces' own tests
// to compare with; with DIR, each case's bytes are also written to
// DIR/NAME.fml, for the faces that read files.
#include <fstream>
#include <iostream>

#include "face_cases.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: face_reference CASES.json [DIR]\n";
        return 2;
    }
    for (const faces::Case &c : faces::ReadCases(argv[1])) {
        std::string failure;
        for (const nlohmann::ordered_json &record : faces::Reference(c, failure))
            std::cout << record.dump() << '\n';
        if (!failure.empty()) {
            std::cerr << "face_reference: " << failure << '\n';
            return 1;
        }
        if (argc == 3)
            std::ofstream(std::string(argv[2]) + "/" + c.name + ".fml", std::ios::binary)
                << c.bytes;
    }
    return 0;
}

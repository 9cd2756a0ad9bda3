// SPDX-License-Identifier: MIT
// The tool's --check --format json gives, for every cross-face case, the
// C API's answers: the same problems in the same order, with the same
// places, kinds, severities, messages and encoding.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "face_cases.h"

namespace {

// The tool's JSON records for a file, read back; the "file" member left out.
std::vector<nlohmann::ordered_json> ToolRecords(const faces::Case &c, const std::string &file) {
    std::string command = std::string(FORMULALEX_TOOL) + " --check --format json";
    if (c.encoding != "guess") command += " --encoding " + c.encoding;
    if (c.condition == 1) command += " --start string";
    if (c.condition == 2) command += " --start comment";
    command += " '" + file + "'";
    std::vector<nlohmann::ordered_json> records;
    FILE *out = popen(command.c_str(), "r");
    if (out == nullptr) return records;
    std::string line;
    for (int ch; (ch = std::fgetc(out)) != EOF;) {
        if (ch != '\n') {
            line += static_cast<char>(ch);
            continue;
        }
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(line);
        record.erase("file");
        records.push_back(record);
        line.clear();
    }
    pclose(out);
    return records;
}

TEST(Faces, TheToolChecksAsTheLibrary) {
    for (const faces::Case &c : faces::ReadCases(FORMULALEX_FACE_CASES)) {
        SCOPED_TRACE(c.name);
        std::string failure;
        std::vector<nlohmann::ordered_json> expected = faces::Reference(c, failure);
        ASSERT_EQ(failure, "");
        const std::string file = std::string(FORMULALEX_FACE_WORK) + "/" + c.name + ".fml";
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::vector<nlohmann::ordered_json> got = ToolRecords(c, file);
        for (nlohmann::ordered_json &record : expected) record.erase("case");
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            for (const auto &[key, value] : expected[i].items())
                EXPECT_EQ(got[i].value(key, nlohmann::ordered_json()), value)
                    << "problem " << i << ", field " << key;
    }
}

}  // namespace

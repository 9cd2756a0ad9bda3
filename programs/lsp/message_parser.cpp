// SPDX-License-Identifier: MIT
// Parsing message bodies within bounds.
#include "lsp/message_parser.h"

namespace formulalex::lsp {

using nlohmann::json;

nlohmann::json ParseMessage(const std::string &body, std::string &why) {
    std::size_t values = 0;
    bool too_deep = false, too_many = false;
    // Once past a bound every value is dropped as it is read, so the rest of
    // the body is only scanned.
    const json::parser_callback_t bound = [&](int depth, json::parse_event_t event, json &) {
        if (too_deep || too_many) return false;
        if (event == json::parse_event_t::object_start ||
            event == json::parse_event_t::array_start) {
            if (depth >= kMostDepth) return !(too_deep = true);
            ++values;
        } else if (event == json::parse_event_t::value) {
            ++values;
        }
        if (values > kMostValues) return !(too_many = true);
        return true;
    };
    json value = json::parse(body, bound, false);
    if (value.is_discarded()) {
        why = "not JSON";
    } else if (too_deep) {
        why = "nested more than " + std::to_string(kMostDepth) + " deep";
    } else if (too_many) {
        why = "more than " + std::to_string(kMostValues) + " values";
    } else {
        return value;
    }
    return json(json::value_t::discarded);
}

}  // namespace formulalex::lsp

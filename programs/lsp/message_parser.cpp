// SPDX-License-Identifier: MIT
// Parsing message bodies within bounds.
#include "lsp/message_parser.h"

#include <utility>
#include <vector>

namespace formulalex::lsp {

using nlohmann::json;

namespace {

// The handler of the JSON library's event parser that builds the value as
// its own parser does (a key given twice keeps its last value), counting
// values and depth as the events come.  Each event costs the same however
// many values were built before it: nothing looks back at a container's
// members, as the library's parser with a callback does at the end of
// every object, which made a body of many objects take time of the square
// of their number.  Past a bound nothing more is built, and the rest of the
// body is only scanned, so that a body that is not JSON is told as such.
class BoundedBuilder {
public:
    // The value is built in `root`.
    explicit BoundedBuilder(json &root) : root_(root) {}

    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(number_integer_t value) { return Add(value); }
    bool number_unsigned(number_unsigned_t value) { return Add(value); }
    bool number_float(number_float_t value, const string_t &) { return Add(value); }
    // Copied, not moved: the parser's buffer has grown by doubling, and a
    // copy holds no more room than its text (a document's text is kept).
    bool string(string_t &value) { return Add(value); }
    bool binary(binary_t &value) { return Add(json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool key(string_t &name) {
        ++events_;
        if (!past_) key_ = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string &, const json::exception &) { return false; }

    bool TooDeep() const { return too_deep_; }
    bool TooMany() const { return too_many_; }
    std::size_t Events() const { return events_; }

private:
    bool Add(json value) {
        ++events_;
        if (!past_ && Count()) Place(std::move(value));
        return true;
    }
    bool Open(json container) {
        ++events_;
        if (!past_ && depth_ >= static_cast<std::size_t>(kMostDepth)) past_ = too_deep_ = true;
        if (!past_ && Count()) open_.push_back(Place(std::move(container)));
        ++depth_;
        return true;
    }
    bool Close() {
        ++events_;
        --depth_;
        if (!past_) open_.pop_back();
        return true;
    }
    // One more value; false, and nothing more built, past the bound.
    bool Count() {
        if (++values_ > kMostValues) past_ = too_many_ = true;
        return !past_;
    }
    // Puts a value where the next one goes, and returns where it is: the
    // members of an object stay where they are as others are added, and
    // only the last element of an array is ever open.
    json *Place(json &&value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json &container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        json &member = container[key_];
        member = std::move(value);
        return &member;
    }

    json &root_;
    std::vector<json *> open_;  // the containers being filled, outermost first
    string_t key_;              // of the member that comes next
    std::size_t depth_ = 0, values_ = 0, events_ = 0;
    bool past_ = false, too_deep_ = false, too_many_ = false;
};

}  // namespace

nlohmann::json ParseMessage(const std::string &body, std::string &why, std::size_t *events) {
    json value;
    BoundedBuilder builder(value);
    const bool parsed = json::sax_parse(body, &builder);
    if (events) *events = builder.Events();
    if (!parsed) {
        why = "not JSON";
    } else if (builder.TooDeep()) {
        why = "nested more than " + std::to_string(kMostDepth) + " deep";
    } else if (builder.TooMany()) {
        why = "more than " + std::to_string(kMostValues) + " values";
    } else {
        return value;
    }
    return json(json::value_t::discarded);
}

}  // namespace formulalex::lsp

// SPDX-License-Identifier: MIT
// Reading the members of params.
#include "lsp/params.h"

namespace formulalex::lsp {

namespace {

// Each carries its article, to end a sentence such as "expected an object, not a string".
const char *Kind(const json &value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "a value of another kind";
    }
}

}  // namespace

void Param::Fail(const std::string &why) const {
    throw Failure(kInvalidParams, path_ + ": " + why);
}

Param Param::operator[](const char *name) const {
    Param member;
    // The path grows even when nothing is there, so that reading params.position.line without a
    // position fails as "params.position.line: missing".
    member.path_ = path_ + "." + name;
    if (Absent()) return member;
    if (!value_->is_object()) Fail(std::string("expected an object, not ") + Kind(*value_));
    // Found through the pointer that is not const, the member can in turn be taken from; below a
    // const message `owner_` stays null all the way down.
    if (owner_) {
        const auto it = owner_->find(name);
        if (it != owner_->end()) member.value_ = member.owner_ = &*it;
    } else {
        const auto it = value_->find(name);
        if (it != value_->end()) member.value_ = &*it;
    }
    return member;
}

Param Param::At(std::size_t index) const {
    Param element;
    element.path_ = path_ + "[" + std::to_string(index) + "]";
    if (Absent()) return element;
    if (!value_->is_array()) Fail(std::string("expected an array, not ") + Kind(*value_));
    // An index past the end gives an absent element, not a failure. The test is needed because the
    // library does not check the index of a const array.
    if (index < value_->size()) {
        element.value_ = &(*value_)[index];
        if (owner_) element.owner_ = &(*owner_)[index];
    }
    return element;
}

const json &Param::Lenient(std::initializer_list<const char *> path) const {
    // Static, so that the reference returned for a missing value outlives the call.
    static const json kNone;
    const json *at = Absent() ? &kNone : value_;
    for (const char *name : path) {
        if (!at->is_object()) return kNone;
        const auto it = at->find(name);
        if (it == at->end()) return kNone;
        at = &*it;
    }
    return *at;
}

const json &Param::Value() const {
    if (Absent()) Fail("missing");
    return *value_;
}

const json &Param::Object() const {
    const json &v = Value();
    if (!v.is_object()) Fail(std::string("expected an object, not ") + Kind(v));
    return v;
}

const json &Param::Array() const {
    const json &v = Value();
    if (!v.is_array()) Fail(std::string("expected an array, not ") + Kind(v));
    return v;
}

const std::string &Param::String() const {
    const json &v = Value();
    if (!v.is_string()) Fail(std::string("expected a string, not ") + Kind(v));
    return v.get_ref<const std::string &>();
}

std::string Param::TakeString() const {
    // String makes the checks first, so a missing or wrong value fails before anything is moved.
    // After a move the message keeps only what the move left, so a member should be taken once and
    // not read again.
    const std::string &text = String();
    return owner_ ? std::move(owner_->get_ref<std::string &>()) : text;
}

bool Param::Boolean() const {
    const json &v = Value();
    if (!v.is_boolean()) Fail(std::string("expected a boolean, not ") + Kind(v));
    return v.get<bool>();
}

std::int64_t Param::Integer(std::int64_t least, std::int64_t most) const {
    const json &v = Value();
    const std::string range = "from " + std::to_string(least) + " to " + std::to_string(most);
    if (!v.is_number()) Fail(std::string("expected a number, not ") + Kind(v));
    // A number the parser stored as floating point is refused even when whole, such as 3.0.
    if (v.is_number_float()) Fail("expected a whole number");
    // Compared as unsigned, since 18446744073709551615 read into 64 signed bits would become -1
    // and could pass as in range. `least` is compared only when positive: a negative one, cast to
    // unsigned, would be huge and refuse ordinary values, while no unsigned number is below zero
    // anyway.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(most) ||
            (least > 0 && u < static_cast<std::uint64_t>(least)))
            Fail("expected a number " + range);
        return static_cast<std::int64_t>(u);
    }
    const auto i = v.get<std::int64_t>();
    if (i < least || i > most) Fail("expected a number " + range);
    return i;
}

}  // namespace formulalex::lsp

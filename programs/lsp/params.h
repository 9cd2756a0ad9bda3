// SPDX-License-Identifier: MIT
// Reading the members of a message's params, with errors worded for the
// user: "params.position.line: expected a number".  A member that is absent
// or null reads as absent; a value of the wrong kind, or a number that is
// not a whole number in range, is a Failure with code kInvalidParams.
#ifndef FORMULALEX_LSP_PARAMS_H
#define FORMULALEX_LSP_PARAMS_H

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace formulalex::lsp {

using nlohmann::json;

// Error codes of JSON-RPC and of the Language Server Protocol.
enum ErrorCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    kServerNotInitialized = -32002,
    kRequestCancelled = -32800,
    kRequestFailed = -32803,
};

// A failure that is answered with its own error code.
struct Failure : std::runtime_error {
    Failure(int error_code, const std::string &what) : std::runtime_error(what), code(error_code) {}
    int code;
};

// The protocol's integer and uinteger.
constexpr std::int64_t kMostInteger = 2147483647;
constexpr std::int64_t kLeastInteger = -kMostInteger - 1;

// A value inside params, with the path that leads to it.  Read over a
// message the server is done with after its handler, it can also hand a
// string over (TakeString) rather than copy it.
class Param {
public:
    Param(const json &value, std::string path) : value_(&value), path_(std::move(path)) {}
    Param(json &value, std::string path) : value_(&value), owner_(&value), path_(std::move(path)) {}

    // The member `name`; absent when this is absent or null.  Anything else
    // that is not an object fails.
    Param operator[](const char *name) const;

    // The element `index` of an array; absent when this is absent.
    Param At(std::size_t index) const;

    bool Absent() const { return value_ == nullptr || value_->is_null(); }
    const json &Value() const;  // fails when absent
    const std::string &Path() const { return path_; }

    // Fail unless the value is of that kind (absent fails too).
    const json &Object() const;
    const json &Array() const;
    const std::string &String() const;
    // The string, moved out of the message when this reads one it may take
    // from, else copied.
    std::string TakeString() const;
    bool Boolean() const;
    // A whole number in [least, most].
    std::int64_t Integer(std::int64_t least = kLeastInteger,
                         std::int64_t most = kMostInteger) const;
    std::size_t Unsigned() const { return static_cast<std::size_t>(Integer(0, kMostInteger)); }
    // The same, or `otherwise` when absent.
    std::string String(const std::string &otherwise) const {
        return Absent() ? otherwise : String();
    }
    std::int64_t Integer(std::int64_t otherwise, std::int64_t least, std::int64_t most) const {
        return Absent() ? otherwise : Integer(least, most);
    }
    bool Boolean(bool otherwise) const { return Absent() ? otherwise : Boolean(); }

    // The value at `path` below this, read leniently (what a client says
    // it can do): a member missing on the way, or below a value that is no
    // object, is null.
    const json &Lenient(std::initializer_list<const char *> path) const;

    [[noreturn]] void Fail(const std::string &why) const;

private:
    Param() = default;
    const json *value_ = nullptr;
    json *owner_ = nullptr;  // the same value, when it may be taken from
    std::string path_;
};

// The params of a message (absent and null alike read as absent).
inline Param InParams(const json &params) { return Param(params, "params"); }
inline Param InParams(json &params) { return Param(params, "params"); }

}  // namespace formulalex::lsp

#endif

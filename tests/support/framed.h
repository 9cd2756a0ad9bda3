// SPDX-License-Identifier: MIT
// A message as the server frames it, as one string: for the tests and fuzz
// targets that read what the server sends as a client would.
#ifndef FORMULALEX_TESTS_SUPPORT_FRAMED_H
#define FORMULALEX_TESTS_SUPPORT_FRAMED_H

#include <cstddef>
#include <string>

#include "lsp/message_writer.h"

namespace framing {

// "Content-Length: N\r\n\r\n" and the body, as WriteMessage hands them out.
inline std::string Framed(const formulalex::lsp::JsonText &body) {
    std::string framed;
    formulalex::lsp::WriteMessage(
        body, [&framed](const char *bytes, std::size_t length) { framed.append(bytes, length); });
    return framed;
}

}  // namespace framing

#endif

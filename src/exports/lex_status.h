// SPDX-License-Identifier: MIT
// The status text of the old editor protocol: the message of the last Lex
// call that a failure ended, or that found no editor to talk to, for
// GetLexerStatusText.
#ifndef FORMULALEX_EXPORTS_LEX_STATUS_H
#define FORMULALEX_EXPORTS_LEX_STATUS_H

#include "scanner/failure.h"

namespace formulalex::exports {

// Keeps the message of `failure` as the status text, replacing any earlier
// one.
void RecordLexFailure(ScanFailure failure);

// Keeps `message`, a literal (it must live as long as the program), as the
// status text, replacing any earlier one.
void RecordLexStatus(const char *message);

// Copies the status text into `text`, cut to fit and always NUL-terminated
// within `length` bytes; the empty text when no Lex call has failed.  No
// buffer, or a length below 1, writes nothing.
void CopyLexStatus(char *text, int length);

}  // namespace formulalex::exports

#endif

// SPDX-License-Identifier: MIT
// Fault: one program includes the other.  Fine: the shared folder, the public header.
#include "common/shared.h"
#include "public.h"
#include "lsp/server.h"

// SPDX-License-Identifier: MIT
// Fine: the public header and the programs' common folder.  Fault: a
// binding includes a header of the tool.
#include "common/shared.h"
#include "public.h"
#include "cli/tool.h"

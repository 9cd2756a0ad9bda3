// SPDX-License-Identifier: MIT
// Fault: what the programs share includes the command-line tool.
#include "cli/tool.h"

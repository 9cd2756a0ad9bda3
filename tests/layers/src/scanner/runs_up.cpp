// SPDX-License-Identifier: MIT
// Fault: the scanner includes the exports above it.
#include "exports/api.h"

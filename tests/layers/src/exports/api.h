// SPDX-License-Identifier: MIT
// Fault: the library includes a program.
#include "common/shared.h"

// SPDX-License-Identifier: MIT
// Fault: a program includes a header of the library.
#include "scanner/engine.h"

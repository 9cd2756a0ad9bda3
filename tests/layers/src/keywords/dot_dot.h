// SPDX-License-Identifier: MIT
// Fault: a path that climbs out of its folder.
#include "../scanner/engine.h"

// SPDX-License-Identifier: MIT
// Fine: its own folder, the one below it and the public header.
#include "keywords/words.h"
#include "scanner/engine.h"
#include "public.h"

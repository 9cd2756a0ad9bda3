// SPDX-License-Identifier: MIT
// Stands in for the re2c peer when the build found no re2c.
#include "support/peers/peer.h"

std::unique_ptr<peers::Peer> peers::MakeRe2c() { return nullptr; }

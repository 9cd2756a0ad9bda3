# SPDX-License-Identifier: MIT
# Node and npm for the language server's protocol-level tests: Debian's
# packages only where the machine has no Node of its own (a Node installed
# otherwise brings its own npm, which Debian's npm package conflicts with).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    $SUDO apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm
fi

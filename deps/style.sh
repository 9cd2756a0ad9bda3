# SPDX-License-Identifier: MIT
# Node and npm for the style stage's Prettier and ESLint (tests/style/), as
# for the language server's: Debian's only where the machine has none.
SUDO="$SUDO" sh deps/lsp.sh

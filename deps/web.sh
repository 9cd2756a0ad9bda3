# SPDX-License-Identifier: MIT
# Node and npm for the web package's tests, as for the language server's:
# Debian's only where the machine has none.
SUDO="$SUDO" sh deps/lsp.sh

# SPDX-License-Identifier: MIT
# Node and npm for the VS Code tests, as for the language server's:
# Debian's only where the machine has none.  code-server needs Node 20;
# where the machine's is another (Debian 12's is 18), tests/vscode/install.sh
# brings one from the npm registry into the build tree.
SUDO="$SUDO" sh deps/lsp.sh

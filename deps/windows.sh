# SPDX-License-Identifier: MIT
# wine32, which runs the 32-bit Windows tests, is an i386 package: enable
# that architecture before the package lists are fetched.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    $SUDO dpkg --add-architecture i386
fi

#!/bin/sh
# SPDX-License-Identifier: MIT
# A static library: configures and builds with -DBUILD_SHARED_LIBS=OFF in a
# fresh build-static/.  The build must give libformulalex.a and no shared
# object, the tool linked against it must run the README's example, and a C
# program built from the public header and the archive alone must tokenize.
set -e
cd "$(dirname "$0")/../.."

fail() {
    echo "06-static: $*" >&2
    exit 1
}
dir=build-static
rm -rf "$dir"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
cmake --build "$dir" -j"$jobs" --target formulalex formulalex_tool
[ -f "$dir/libformulalex.a" ] || fail "no libformulalex.a"
if ls "$dir"/libformulalex.so* > /dev/null 2>&1; then fail "a shared object was built"; fi

out=$dir/command_line.out
"$dir/programs/cli/formulalex" --format summary examples/mistakes.fml > "$out" || fail "the tool failed"
cmp "$out" tests/examples/command_line.out || fail "the tool printed otherwise than tests/examples/command_line.out"

# A C host: the public API through the archive (C++ inside, so libstdc++).
cat > "$dir/host.c" <<'C'
#include <stdio.h>
#include <string.h>
#include "formulalex.h"
int main(void) {
    static const char text[] = "MA5:=MA(CLOSE,5);";
    formulalex_scanner *s = formulalex_create();
    size_t offset = 0, length = 0, end = 0;
    int count = 0;
    if (s == NULL) return 2;
    if (formulalex_set_text(s, text, strlen(text)) != 0) return 2;
    while (formulalex_next(s, &offset, &length) != TOKEN_END) {
        if (offset != end) return 3;  /* the tokens tile the text */
        end = offset + length;
        ++count;
    }
    formulalex_destroy(s);
    printf("%d tokens, %zu bytes\n", count, end);
    return end == strlen(text) ? 0 : 4;
}
C
cc -std=c99 -Wall -Wextra -Werror -Iinclude "$dir/host.c" "$dir/libformulalex.a" -lstdc++ -o "$dir/host" ||
    fail "a C host does not build against the archive"
"$dir/host" > "$dir/host.out" || fail "the C host failed: $(cat "$dir/host.out")"
grep -qx "9 tokens, 17 bytes" "$dir/host.out" || fail "the C host printed $(cat "$dir/host.out")"
echo "06-static: libformulalex.a built; the tool and a C host run on it"

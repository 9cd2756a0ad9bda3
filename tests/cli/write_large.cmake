# SPDX-License-Identifier: MIT
# Writes the large inputs of the bound and memory tests into DIR:
#   words_at_limit.txt  exactly 4 MiB of keywords, the most a keyword file may hold
#   words_over_limit.txt  one byte more
#   big.fml             64 MiB of formula text
#   big_comment.fml     a brace comment of 64 MiB, left open
#   -DDIR=dir
cmake_minimum_required(VERSION 3.16)
file(MAKE_DIRECTORY "${DIR}")
# 1 MiB of words: 262,144 copies of "ZZ\n " (4 bytes each), a name the fixtures lack.
string(REPEAT "ZZ\n " 262144 mebibyte)
file(WRITE "${DIR}/words_at_limit.txt" "")
foreach(i RANGE 1 4)
  file(APPEND "${DIR}/words_at_limit.txt" "${mebibyte}")
endforeach()
configure_file("${DIR}/words_at_limit.txt" "${DIR}/words_over_limit.txt" COPYONLY)
file(APPEND "${DIR}/words_over_limit.txt" "X")
# 1 MiB of formula text: 65,536 copies of a 16-byte statement.
string(REPEAT "MA5:=MA(C,5);\r\n " 65536 mebibyte)
file(WRITE "${DIR}/big.fml" "")
foreach(i RANGE 1 64)
  file(APPEND "${DIR}/big.fml" "${mebibyte}")
endforeach()
# One "{" and then 64 MiB of "x": a single comment token.
string(REPEAT "x" 1048576 run)
file(WRITE "${DIR}/big_comment.fml" "{")
foreach(i RANGE 1 64)
  file(APPEND "${DIR}/big_comment.fml" "${run}")
endforeach()

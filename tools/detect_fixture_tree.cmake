# Writes the payload tree of the version detection tests (cmake -P):
#
#   cmake -DSHIPPED_CRITERIA=<0022 directory_criteria.txt> -DOUT=<tree> -P detect_fixture_tree.cmake
#
# Criteria files derived from a shipped one (the same lines twice, with
# CR LF ends, without the final LF) and odd ones written here (empty,
# comments only, a long value, a broken jar test, archive tests), plus
# locations files that exercise the corners of the key lookup. Release
# names sort in the order the tests rely on: "0022" before "0022-again",
# and every release that accepts any folder after those that do not.

if(NOT SHIPPED_CRITERIA OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DSHIPPED_CRITERIA=<file> -DOUT=<tree> -P detect_fixture_tree.cmake")
endif()

file(REMOVE_RECURSE "${OUT}")
file(READ "${SHIPPED_CRITERIA}" shipped)

function(criteria name text)
  file(WRITE "${OUT}/${name}/WINDOWS/directory_criteria.txt" "${text}")
endfunction()
function(locations name text)
  file(WRITE "${OUT}/${name}/WINDOWS/locations.txt" "${text}")
endfunction()

string(ASCII 9 TAB)
string(ASCII 11 VT)
string(ASCII 12 FF)
string(ASCII 13 CR)

# The shipped lines, twice: a folder matching both is the earlier one.
criteria("0022" "${shipped}")
criteria("0022-again" "${shipped}")

# The same lines ending in CR LF: the CR stays part of every path.
string(REPLACE "\n" "${CR}\n" crlf "${shipped}")
criteria("1-crlf" "${crlf}")

# The same lines without the final line feed(s).
string(REGEX REPLACE "\n+$" "" nolf "${shipped}")
criteria("1-nolf" "${nolf}")

# No test lines at all: any folder passes.
criteria("2-comments" "# only comments and lines that are no test\n\n\
dir\nfile\n file:arduino.exe\nFILE:arduino.exe\n# dir:missing\nzip:x\nfiles:x\n\
zipcksum\nfile")
criteria("2-empty" "")

# A "file:" value of 50 characters: 39 'a' then 11 'b'. With a folder of
# 731 characters only the 39 'a' fit (770 in all).
string(REPEAT "a" 39 a39)
string(REPEAT "b" 11 b11)
criteria("3-long" "file:${a39}${b11}\n")

# A passing test, then a jar test that lacks fields.
criteria("3-badzip" "dir:lib\nzipcksum:lib/pde.jar 1 2 3\n")
# The stock 0022 Base.class test with a typo glued to its first number.
criteria("3-numjunk" "zipcksum:lib/pde.jar 2140901068junk 37991 1273361413 38766 processing/app/Base.class\n")
criteria("3-zipfile" "zipfile:lib/pde.jar\n")
criteria("3-zipfile-text" "zipfile:lib/keywords.txt\n")

# Values are literal: spaces belong to the path.
criteria("3-spaces" "file:name with  spaces.txt\n")

# Lookup corners. COMMENTED_KEY first occurs in a comment; TOOL first
# occurs inside a longer key; whitespace of every kind may precede the
# quote; LONG_KEY's value is 300 characters.
string(REPEAT "v" 299 v299)
locations("5-odd" "# COMMENTED_KEY is named here before its entry\n\
COMMENTED_KEY${TAB}${TAB}\"late/\"\n\
SPACED_KEY ${TAB}${VT}${FF}${CR}\n\n  \"spaced/\"\n\
EQUALS_KEY=\"equals/\"\n\
TOOLBOX_SUBDIR${TAB}\"toolbox/\"\n\
TOOL${TAB}\"tool/\"\n\
LONG_KEY${TAB}\"${v299}/\"\n\
NEXT_KEY${TAB}\"next/\"\n")

# No closing quote: the value runs to the end of the text.
locations("5-open" "OPEN_KEY${TAB}\"abc/def")

# A key followed by whitespace only, and a key that ends the text.
locations("5-tail" "KEEP_KEY${TAB}\"keep/\"\nTAIL_KEY ${TAB}\n\nEND_KEY")

#!/usr/bin/env bash
# Makes a release with scripts/release.sh as its README says, into a tree of the test:
#   release_tree_test.sh SOURCE_DIR RELEASE_TREE RELEASE_OPTIONS...
# and checks what it gives: the installer's path as the last line, a name with no "test" in it,
# the packed Varnock.exe beside it, stripped, and a tree with no test code. The release installer
# test then installs that installer.
set -u
source_dir=$1
tree=$2
shift 2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

output=$("$source_dir/scripts/release.sh" --build-dir "$tree" --jobs 2 "$@" 2>&1)
code=$?
echo "$output" | tail -n 20
[ $code -eq 0 ] || { echo "FAIL: scripts/release.sh ended with $code"; exit 1; }

installer=$(printf '%s\n' "$output" | tail -n 1)
version=$(sed -n 's/^project(Varnock VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$installer" = "$tree/Varnock-$version-setup.exe" ] \
  || fail "the last line is '$installer', not the installer $tree/Varnock-$version-setup.exe"
[ -f "$installer" ] || fail "$installer does not exist"
packed="$tree/Varnock.exe"
cmp -s "$packed" "$tree/release/Varnock.exe" || fail "$packed is not the Varnock.exe of the release folder"

# Stripped: no symbol table, no debugging sections.
i686-w64-mingw32-objdump -t "$packed" | grep -q "no symbols" || fail "$packed has symbols"
! i686-w64-mingw32-objdump -h "$packed" | grep -q "\.debug" || fail "$packed has debugging sections"
# No test code: no test, no GoogleTest, no test program in the tree.
tests=$(ctest --test-dir "$tree" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "the release tree holds $tests tests"
test_code=$(cd "$tree" && find . \( -name 'libgtest*' -o -name '*_test.exe' -o -path './tests/*' \) -print -quit)
[ -z "$test_code" ] || fail "the release tree holds test code: $test_code"

[ $failures -eq 0 ]

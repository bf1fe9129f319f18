#!/usr/bin/env bash
# Checks of the source tree that need no build, run by the test command before the builds:
# the layers below, the format (the repository's .clang-format; forms/ keeps its own) and no
# `if(NOT TARGET ...)` guards in CMake, which hide a missing library instead of failing.
# Prints every fault it finds and exits non-zero when there is one.
#
# The program's folders form layers; a folder includes only its own headers and those of the
# layers below it:
#   text/                 bottom: GBK byte strings, numbers, dates, files
#   web/, appearance/     portable logic over text/; neither includes the other
#   platform/             the thin layer over Win32, over text/, web/ and appearance/
#   forms/                the window forms, over platform/
#   tools/                the tool windows, over forms/
#   app/                  the program, over everything
# text/, web/ and appearance/ include no Windows header. The generated varnock/settings.h and
# varnock/version.h belong to the program: forms/, tools/ and app/ only. Windows (ui::Window
# subclasses) live only in app/ and tools/.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

faults=0
fault() {
  echo "check-sources: $*"
  faults=$((faults + 1))
}

# The folders each layer may include from.
declare -A allowed=(
  [text]="text"
  [web]="text web"
  [appearance]="text appearance"
  [platform]="text web appearance platform"
  [forms]="text web appearance platform forms varnock"
  [tools]="text web appearance platform forms tools varnock"
  [app]="text web appearance platform forms tools app varnock"
)
portable=" text web appearance "
windows_headers='windows|winbase|windef|winuser|wingdi|winnt|winsock2?|ws2tcpip|wininet|winhttp'
windows_headers+='|commctrl|commdlg|shellapi|shlobj|shlwapi|mmsystem|objbase|ole2|richedit|psapi'
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

# file:line:text of every match of a pattern in the layer's sources.
matches() {
  local layer=$1 pattern=$2
  git ls-files -z --cached --others --exclude-standard -- "$layer" | grep -zE '\.(h|cpp|c)$' \
    | xargs -0 -r grep -snHE "$pattern" || true
}

for layer in text web appearance platform forms tools app; do
  while IFS=: read -r file line text; do
    target=$(sed -E "s|$include_re\"([^\"]+)\".*|\1|" <<<"$text")
    folder=${target%%/*}
    # A header beside the file, or a folder that is not one of the program's.
    [ "$folder" = "$target" ] && continue
    [ -n "${allowed[$folder]:-}" ] || [ "$folder" = varnock ] || continue
    case " ${allowed[$layer]} " in
      *" $folder "*) ;;
      *) fault "$file:$line includes \"$target\": $layer/ includes only from: ${allowed[$layer]}" ;;
    esac
  done < <(matches "$layer" "$include_re\"")

  if [[ $portable == *" $layer "* ]]; then
    while IFS=: read -r file line text; do
      fault "$file:$line: $layer/ is portable and includes no Windows header: $text"
    done < <(matches "$layer" "$include_re<($windows_headers)\\.h>")
  fi

  if [ "$layer" != app ] && [ "$layer" != tools ]; then
    while IFS=: read -r file line text; do
      fault "$file:$line: windows live only in app/ and tools/: $text"
    done < <(matches "$layer" "^[^/]*:[[:space:]]*public[[:space:]]+(varnock::)?(ui::)?Window\\b")
  fi
done

# Format: every C and C++ source as clang-format leaves it. Without clang-format there is no
# check at all, which must not read as a clean tree.
command -v clang-format >/dev/null || fault "format: clang-format is not installed (scripts/setup.sh installs it)"
while IFS= read -r line; do
  fault "format: $line"
done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' '*.c' \
           | xargs -0 -r -n 40 -P 4 clang-format --dry-run 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: ')

while IFS=: read -r file line text; do
  fault "$file:$line: a guard on a missing target; name the tree instead: $text"
done < <(git ls-files -z --cached --others --exclude-standard -- '*CMakeLists.txt' '*.cmake' \
           | xargs -0 -r grep -snHiE '^[[:space:]]*(else)?if[[:space:]]*\(.*\bNOT[[:space:]]+TARGET\b' \
           || true)

[ "$faults" -eq 0 ] || { echo "check-sources: $faults fault(s)"; exit 1; }
echo "check-sources: layers hold, format clean, no target guards"

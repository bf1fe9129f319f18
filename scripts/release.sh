#!/usr/bin/env bash
# Makes a release of Varnock: the shipped 32-bit Varnock.exe built with the given settings in a
# tree of its own (the "release" preset: stripped, no test code, the version of CMakeLists.txt),
# then its installer.
#
#   scripts/release.sh --service-url URL --atlas-url URL --probe-url URL --contact-email ADDRESS
#                      [--allow-loopback] [--build-dir DIR] [--jobs N] [--check-only]
#
#   --service-url     the program's own web service (plain http://, no trailing slash)
#   --atlas-url       the atlas site (http:// or https://, no trailing slash)
#   --probe-url       a large public web page, read only to test the connection
#   --contact-email   the contact address shown in two of the forms
#   --allow-loopback  accept addresses on this machine (127.0.0.0/8, ::1, localhost): a
#                     release for estimators never has them
#   --build-dir       the release tree (default build/release)
#   --check-only      check the settings, build nothing
#
# The installer lands in the release tree, the Varnock.exe it packed beside it; its path is the
# last line printed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
  echo "release: $*" >&2
  exit 2
}

service_url="" atlas_url="" probe_url="" contact_email=""
allow_loopback="" check_only="" build_dir="$root/build/release" jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --service-url | --atlas-url | --probe-url | --contact-email | --build-dir | --jobs)
      [ $# -ge 2 ] || fail "$1 needs a value"
      case "$1" in
        --service-url) service_url=$2 ;;
        --atlas-url) atlas_url=$2 ;;
        --probe-url) probe_url=$2 ;;
        --contact-email) contact_email=$2 ;;
        --build-dir) build_dir=$2 ;;
        --jobs) jobs=$2 ;;
      esac
      shift 2
      ;;
    --allow-loopback) allow_loopback=1; shift ;;
    --check-only) check_only=1; shift ;;
    *) fail "unknown option $1 (see the head of scripts/release.sh)" ;;
  esac
done

# The host of a URL, lower-case, without user, port or IPv6 brackets.
url_host() {
  local rest=${1#*://}
  rest=${rest%%[/?#]*}
  rest=${rest##*@}
  if [[ $rest == \[* ]]; then
    rest=${rest#[}
    rest=${rest%%]*}
  else
    rest=${rest%%:*}
  fi
  printf '%s' "${rest,,}"
}

# True for a host on this machine: localhost, 127.0.0.0/8, 0.0.0.0, ::1 (in any spelling),
# and IPv4 addresses written as one number (2130706433, 0x7f000001), which the system reads
# as dotted ones.
is_loopback() {
  local host=$1
  host=${host%.}
  [[ $host == localhost || $host == *.localhost ]] && return 0
  [[ $host =~ ^127\.[0-9.]+$ || $host =~ ^0+(\.0+){0,3}$ ]] && return 0
  [[ $host =~ ^(0x[0-9a-f]+|[0-9]+)$ ]] && return 0
  [[ $host =~ ^[0:]*:0*1$ || $host =~ ^[0:]*:ffff:(127\.|7f) || $host == :: ]] && return 0
  return 1
}

# A setting is compiled into the program as a string: only the characters of a URL are taken,
# never a quote, a backslash, a space or a control character.
check_url() {
  local option=$1 url=$2 schemes=$3
  [ -n "$url" ] || fail "$option is not set: a release needs every setting (see the head of scripts/release.sh)"
  local url_characters='^[]A-Za-z0-9._~:/?#@!$&()*+,;=%[-]+$'
  [[ $url =~ $url_characters ]] \
    || fail "$option '$url' holds a character that has no place in a URL"
  [[ ${url,,} =~ ^($schemes):// ]] || fail "$option '$url' must start with ${schemes//|/:\/\/ or }://"
  local host
  host=$(url_host "$url")
  [ -n "$host" ] || fail "$option '$url' names no host"
  if is_loopback "$host" && [ -z "$allow_loopback" ]; then
    fail "$option '$url' is an address on this machine: an estimator's copy could not reach it (--allow-loopback to build it all the same)"
  fi
}
check_url --service-url "$service_url" http
check_url --atlas-url "$atlas_url" "http|https"
check_url --probe-url "$probe_url" "http|https"
# The program appends paths that begin with a slash.
[[ $service_url == */ ]] && fail "--service-url '$service_url' must not end with a slash"
[[ $atlas_url == */ ]] && fail "--atlas-url '$atlas_url' must not end with a slash"
[ -n "$contact_email" ] || fail "--contact-email is not set: a release needs every setting"
[[ $contact_email =~ ^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]+$ ]] \
  || fail "--contact-email '$contact_email' is not an e-mail address"

echo "release: service $service_url"
echo "release: atlas site $atlas_url"
echo "release: connection test $probe_url"
echo "release: contact $contact_email"
[ -n "$check_only" ] && exit 0

"$root/scripts/setup.sh" || exit 1
build_dir=$(realpath -m "$build_dir")
mkdir -p "$build_dir" || fail "cannot make $build_dir"
cd "$root" || exit 1
cmake --preset release -B "$build_dir" \
  -DServiceBaseUrl="$service_url" -DAtlasSiteBaseUrl="$atlas_url" \
  -DConnectivityProbeUrl="$probe_url" -DContactEmail="$contact_email" >"$build_dir/configure.log" 2>&1 \
  || { cat "$build_dir/configure.log" >&2; fail "configuring $build_dir failed"; }
cmake --build "$build_dir" -j "$jobs" --target installer || fail "building in $build_dir failed"

installer=$(sed -n 's/^VARNOCK_INSTALLER:INTERNAL=//p' "$build_dir/CMakeCache.txt")
[ -f "$installer" ] || fail "no installer was made in $build_dir"
packed="$(dirname "$installer")/Varnock.exe"
cp "$build_dir/release/Varnock.exe" "$packed" || fail "could not copy Varnock.exe beside the installer"
echo "release: packed $packed (sha256 $(sha256sum "$packed" | cut -d' ' -f1))"
echo "release: installer (sha256 $(sha256sum "$installer" | cut -d' ' -f1)):"
echo "$installer"

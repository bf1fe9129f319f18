#!/usr/bin/env bash
# Builds the Debian package of the service with debhelper: an optimised, hardened
# varnock-service with its systemd units, /etc/default/varnock-service, the sample content and
# the nginx site as an example (deploy/debian says how). Prints the package's path as its last
# line.
#   scripts/package-service.sh [FOLDER, default build/package-service]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/package-service}" && cd "${1:-$root/build/package-service}" && pwd)

# The package's version is the project's.
version=$(sed -n 's/^project(Varnock VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package-service: no project version in CMakeLists.txt" >&2; exit 1; }

# A source package folder: debian/, and in src/ a copy of the repository as it is now (without
# its build trees and history; debhelper builds only inside the package's folder).
pkg="$out/varnock-service-$version"
rm -rf "$pkg"
mkdir -p "$pkg/src"
cp -r "$root/deploy/debian" "$pkg/debian"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$pkg/src" -xf -
# The date of the last commit, so that two builds of one commit make the same changelog.
when=$(git -C "$root" log -1 --format=%cD 2>/dev/null || date -R)
cat >"$pkg/debian/changelog" <<EOF
varnock-service ($version) unstable; urgency=medium

  * Built from the Varnock repository, commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown).

 -- Varnock developers <support@varnock.example>  $when
EOF

arch=$(dpkg --print-architecture)
deb="$out/varnock-service_${version}_${arch}.deb"
rm -f "$deb"
(cd "$pkg" && dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "package-service: the package did not build (all of it: $out/build.log)" >&2
  exit 1
}
[ -f "$deb" ] || { echo "package-service: no $deb" >&2; exit 1; }
echo "$deb"

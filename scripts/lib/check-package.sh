#!/usr/bin/env bash
# check-package.sh DEB: lintian on the package (no error, no warning; the overrides it
# carries are listed), then, on the files it installs (unpacked into a temporary folder):
# the README that the window's information link opens, with its pictures, and
# desktop-file-validate and appstreamcli validate.
set -euo pipefail
deb="$1"

echo "=== lintian $(basename "$deb")"
# --fail-on error,warning: an info tag is reported, but passes.
lintian --fail-on error,warning --display-info --show-overrides "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "=== the README of the window's information link, with its pictures"
readme="$root/usr/share/doc/quendarix-reader/README.md"
[ -f "$readme" ] || { echo "missing: README.md (compressed?)" >&2; exit 1; }
grep -o '](docs/screenshots/[^)]*)' "$readme" | sed 's/^](//; s/)$//' | sort -u |
    while read -r picture; do test -f "$(dirname "$readme")/$picture" || { echo "missing: $picture" >&2; exit 1; }; done
echo "README.md and its pictures: present"

echo "=== desktop-file-validate"
for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry"
    echo "$(basename "$entry"): valid"
done

echo "=== appstreamcli validate --pedantic"
for metainfo in "$root"/usr/share/metainfo/*.xml; do
    appstreamcli validate --pedantic --no-net --explain "$metainfo"
done
appstreamcli validate-tree --pedantic --no-net "$root"

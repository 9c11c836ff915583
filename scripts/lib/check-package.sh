#!/usr/bin/env bash
# check-package.sh DEB: lintian on the package (no error, no warning; the overrides it
# carries are listed), then desktop-file-validate and appstreamcli validate on the files it
# installs, unpacked into a temporary folder.
set -euo pipefail
deb="$1"

echo "=== lintian $(basename "$deb")"
# --fail-on error,warning: an info tag is reported, but passes.
lintian --fail-on error,warning --display-info --show-overrides "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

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

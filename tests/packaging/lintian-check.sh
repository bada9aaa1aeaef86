#!/bin/sh
# Builds the Debian package in the build folder and fails on any lintian error or warning except
# dir-or-file-in-opt, which the layout needs (README.Debian).
set -eu
build=$1
cd "$build"
rm -f kelmora_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls kelmora_*.deb)
report=$(lintian --allow-root --tag-display-limit 0 "$deb" 2>&1 || true)
problems=$(printf '%s\n' "$report" | grep -E '^[EW]: ' | grep -v ' dir-or-file-in-opt ' || true)
if [ -n "$problems" ]; then
    printf 'lintian on %s:\n%s\n' "$deb" "$problems"
    exit 1
fi
echo "lintian: no errors or warnings besides dir-or-file-in-opt"

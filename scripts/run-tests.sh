#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KELMORA_PACKAGES[@]}"
configure_and_build
cd "$KELMORA_BUILD"
ctest --output-on-failure --timeout 600 -j2

#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test; then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and each fuzz target briefly on its
# seed corpus (build-fuzz/).
#   scripts/run-tests.sh           everything, as CI runs it
#   scripts/run-tests.sh --quick   the normal build and tests only
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quick=false
[ "${1:-}" = "--quick" ] && quick=true

ensure_packages "${KELMORA_PACKAGES[@]}"
configure_and_build
(cd "$KELMORA_BUILD" && ctest --output-on-failure --timeout 600 -j2)
$quick && exit 0

echo "== the tests again, with AddressSanitizer and UndefinedBehaviorSanitizer"
"$KELMORA_ROOT/scripts/run-sanitizers.sh"

echo "== each fuzz target briefly on its seed corpus"
"$KELMORA_ROOT/fuzz/run.sh" "${KELMORA_FUZZ_SECONDS:-15}"

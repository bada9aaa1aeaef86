#!/usr/bin/env bash
# Builds the benchmarks in release mode into build-bench/ and runs each one. Every figure is
# printed beside its reference, measured in the same run, as a ratio.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

ensure_packages "${KELMORA_PACKAGES[@]}" strace
KELMORA_BUILD="$KELMORA_ROOT/build-bench"
configure_and_build -DCMAKE_BUILD_TYPE=Release -DKELMORA_BUILD_TESTS=OFF -DKELMORA_BUILD_BENCH=ON

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmora-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Qt warns on every start without one.
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# The morning of many workstations draws its figures here, for the README.
export KELMORA_MORNING_PLOT="${KELMORA_MORNING_PLOT:-$KELMORA_ROOT/docs/share-morning.png}"
for bench in "$KELMORA_BUILD"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$work"
done

echo "== start-up and memory"
xvfb-run -a -s "-screen 0 1280x1024x24" "$KELMORA_ROOT/bench/startup.sh" "$KELMORA_BUILD" "$work"

echo "== file-system calls on the programs folder"
KELMORA_DEMO_WORK="$work/demo" "$KELMORA_ROOT/demo/make-demo.sh" "$KELMORA_BUILD" >/dev/null
"$KELMORA_ROOT/bench/filecalls.sh" "$work/demo"

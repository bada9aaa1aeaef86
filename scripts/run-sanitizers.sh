#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# them. Any sanitizer report fails the run: UBSan halts on its first finding.
#
# Leak detection is off: Qt keeps process-lifetime allocations (plugin loaders, font and style
# caches, the offscreen platform) that LeakSanitizer reports at exit; they are not ours and would
# drown a real finding. Memory errors and undefined behaviour are still fatal.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KELMORA_PACKAGES[@]}"
KELMORA_BUILD="${KELMORA_ASAN_BUILD:-$KELMORA_ROOT/build-asan}"
jobs="${KELMORA_JOBS:-2}"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f "$KELMORA_BUILD/build.ninja" ]; then
    cmake -S "$KELMORA_ROOT" -B "$KELMORA_BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$KELMORA_BUILD" -j "$jobs"

# The strndup check is off: with strict string checks it reads the whole length it is given, and
# libxkbcommon-x11 hands it keymap names that end where the X reply ends, not at a NUL, so every
# window on a real X display aborted in the platform plugin before our code ran.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:intercept_strndup=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$KELMORA_BUILD"
ctest --output-on-failure --timeout 900 -j "$jobs" "$@"

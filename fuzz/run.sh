#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a bounded time on a copy
# of its seed corpus (fuzz/corpus/<target>/). Fails on the first crash, hang or broken property;
# the input that caused it is left in build-fuzz/findings/<target>/.
#   fuzz/run.sh [seconds per target, default 60] [target ...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${KELMORA_PACKAGES[@]}" "${KELMORA_FUZZ_PACKAGES[@]}"
root="$KELMORA_ROOT"
build="${KELMORA_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_cmdline fuzz_ini fuzz_csv fuzz_url fuzz_hex fuzz_lines fuzz_redirection fuzz_hold fuzz_langfile
                                 fuzz_soapreply fuzz_mime fuzz_soaprequest)

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root/fuzz" -B "$build" -G Ninja \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "${KELMORA_JOBS:-2}"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    rm -rf "$work" "$findings" && mkdir -p "$work" "$findings"
    cp "$root/fuzz/corpus/$target/"* "$work/" 2>/dev/null || true
    echo "== $target: ${seconds}s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" "$work" \
        > "$build/$target.log" 2>&1; then
        tail -40 "$build/$target.log"
        failed+=("$target")
    else
        grep -E "^(stat::number_of_executed_units|#[0-9]+ +DONE)" "$build/$target.log" || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs in $build/findings/)"
    exit 1
fi
echo "No findings."

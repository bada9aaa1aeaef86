#!/usr/bin/env bash
# Start-up figures, run inside an X server (bench/run.sh starts Xvfb): the time from starting a
# program until its window is on screen, median of repeated runs, for the launcher against a
# minimal Qt window; and the installer's redirection job against a Qt program that ends as soon as
# its window is shown.
# Usage: startup.sh BUILD_FOLDER WORK_FOLDER
set -euo pipefail
build=$1
work=$2
runs=7

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A site the launcher accepts, so that it opens on its login panel without any question.
make_site() {
    mkdir -p "$work/programs/files" "$work/allusers" "$work/local/files"
    : > "$work/programs/Kelmora.exe"
    printf '[anna]\r\nPassword=\r\n' > "$work/programs/files/Users.data"
    printf '[Config]\r\nFolder=%s\r\nDataFolder=%s\r\n' "$work/programs" "$work/programs/files" \
        > "$work/allusers/KelmoraStart.ini"
}

# Milliseconds until a window with this exact title is visible.
window_ms() {
    local title=$1; shift
    local start end pid
    start=$(now_ms)
    "$@" >/dev/null 2>&1 & pid=$!
    xdotool search --sync --onlyvisible --name "^${title}\$" >/dev/null
    end=$(now_ms)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(( end - start ))
}

# Milliseconds until the program has ended.
run_ms() {
    local start end
    start=$(now_ms)
    "$@" >/dev/null 2>&1 || true
    end=$(now_ms)
    echo $(( end - start ))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

make_site
export ALLUSERSPROFILE="$work/allusers"

launcher=$(for _ in $(seq $runs); do
    window_ms "Kelmora Start" "$build/launcher/KelmoraStart"; done | median)
reference=$(for _ in $(seq $runs); do
    window_ms "Reference Window" "$build/bench/refwindow"; done | median)
echo "Launcher start to window: ${launcher} ms, minimal Qt window ${reference} ms," \
     "ratio $(ratio "$launcher" "$reference") (median of $runs)"

job=$(for _ in $(seq $runs); do
    run_ms "$build/installer/KelmoraInstaller" "Filesdircontents=$work/programs/files" \
        "Filesdirname=$work/local/files/filesdir.txt"; done | median)
quick=$(for _ in $(seq $runs); do run_ms "$build/bench/refwindow" --quit; done | median)
echo "Redirection job, whole run: ${job} ms, minimal Qt program ${quick} ms," \
     "ratio $(ratio "$job" "$quick") (median of $runs)"

# Peak resident memory (VmHWM) once the window is up and has settled.
peak_kb() {
    local title=$1 settle=$2; shift 2
    local pid kb
    "$@" >/dev/null 2>&1 & pid=$!
    xdotool search --sync --onlyvisible --name "^${title}\$" >/dev/null
    sleep "$settle"
    kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$kb"
}

mkdir -p "$work/server20k"
(cd "$work/server20k" && seq -f "program%05g.exe" 20000 | xargs touch)
ref_kb=$(peak_kb "Reference Window" 1 "$build/bench/refwindow")
launcher_kb=$(peak_kb "Kelmora Start" 1 "$build/launcher/KelmoraStart")
installer_kb=$(peak_kb "Install New Software  " 4 "$build/installer/KelmoraInstaller" \
    "SERVER=$work/server20k/" "LOCAL=$work/local/")
echo "Peak memory: launcher ${launcher_kb} KiB, installer with 20000 programs listed" \
     "${installer_kb} KiB, minimal Qt window ${ref_kb} KiB, ratios" \
     "$(ratio "$launcher_kb" "$ref_kb") and $(ratio "$installer_kb" "$ref_kb")"

#!/bin/bash
# The launcher's and the installer's windows as a screen reader finds them: the real programs on
# an Xvfb display with openbox and the AT-SPI bus, walked from outside by atspi_walk.py. Fails on
# an actionable control without a name, the focus or an action; skipped (77) where the tools are
# missing.
#   tst_access_screenreader.sh <build folder> <atspi_fixture>
set -u
build=$(cd "$1" && pwd)
fixture=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
python=/usr/bin/python3
source "$here/atspidesktop.sh"
need_atspi_desktop
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: pyatspi is not installed (Debian: python3-pyatspi)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! KELMORA_DEMO_WORK="$work/machine" "$top/demo/make-demo.sh" "$build" >"$work/make.log" 2>&1; then
    cat "$work/make.log"
    echo "FAIL: the test machine could not be made"
    exit 1
fi

cat > "$work/inner.sh" <<'INNER'
set -u
desktop=$1 python=$2 walk=$3 machine=$4 fixture=$5
source "$desktop"
start_atspi_desktop
export ALLUSERSPROFILE="$machine/allusers"
status=0

# walk <program path> <walk arguments...>: one program, walked while it runs; the walk's status.
walk() {
    local program=$1
    shift
    "$program" >/dev/null 2>&1 &
    local pid=$!
    "$python" "$walk" "$(basename "$program")" "$@"
    local walked=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return $walked
}
run() {
    local program=$1
    shift
    walk "$machine/local/$program" "$@" || status=1
}

# The walk must see what a screen reader would miss: two controls without a name, one that the
# keyboard cannot reach.
found=$(walk "$fixture" "window with known faults")
echo "$found"
if ! grep -q "2 without a name, 1 without focus" <<<"$found"; then
    echo "FAIL: the walk did not find the known faults"
    status=1
fi
run KelmoraStart "launcher at its login"
run KelmoraStart "launcher with its folder panel" --press "Update Configuration"
run KelmoraStart "launcher after the test user's login" \
    --type "User=tester" --type "Password=kelmora-test" --press "Log in"
mkdir -p "$machine/unset"
ALLUSERSPROFILE="$machine/unset" run KelmoraStart "launcher's message without settings" --windows 2
run KelmoraInstaller "installer with its lists"
stop_atspi_desktop
exit $status
INNER
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$work/inner.sh" "$here/atspidesktop.sh" "$python" "$here/atspi_walk.py" "$work/machine" "$fixture"

#!/bin/bash
# The accessibility test as a screen-reader user's desktop runs it: its own Xvfb display with
# openbox, a session bus with the AT-SPI bus on it, and Qt's bridge switched on, so that the
# alerts the windows raise reach the accessibility layer.
#   tst_access_atspi.sh <tst_access>
set -u
test=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/atspidesktop.sh"
need_atspi_desktop

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<'INNER'
source "$1"
shift
start_atspi_desktop
"$@"
status=$?
stop_atspi_desktop
exit $status
INNER
output=$(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" bash "$inner" "$here/atspidesktop.sh" "$test" 2>&1)
status=$?
echo "$output"
# Every alert test ran: none was skipped for want of a listening bridge.
if [ $status -eq 0 ] && grep -q '^SKIP' <<<"$output"; then
    echo "FAIL: a test was skipped although the AT-SPI bridge should be active"
    exit 1
fi
exit $status

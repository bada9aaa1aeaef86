#!/bin/bash
# The accessibility test as a screen-reader user's desktop runs it: its own Xvfb display with
# openbox, a session bus with the AT-SPI bus on it, and Qt's bridge switched on, so that the
# alerts the windows raise reach the accessibility layer.
#   tst_access_atspi.sh <tst_access>
set -u
test=$1
launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run openbox dbus-run-session; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian: xvfb, openbox, dbus)"
        exit 77
    fi
done
if [ ! -x "$launcher" ]; then
    echo "SKIP: $launcher is not installed (Debian: at-spi2-core)"
    exit 77
fi

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<'INNER'
"$1" --launch-immediately >/dev/null 2>&1 &
bus=$!
openbox >/dev/null 2>&1 &
wm=$!
sleep 1.5
shift
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
status=$?
kill "$wm" "$bus" 2>/dev/null
exit $status
INNER
output=$(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" bash "$inner" "$launcher" "$test" 2>&1)
status=$?
echo "$output"
# Every alert test ran: none was skipped for want of a listening bridge.
if [ $status -eq 0 ] && grep -q '^SKIP' <<<"$output"; then
    echo "FAIL: a test was skipped although the AT-SPI bridge should be active"
    exit 1
fi
exit $status

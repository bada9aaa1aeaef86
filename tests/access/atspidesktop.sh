# A screen-reader user's desktop for the accessibility scripts: Xvfb, openbox and the AT-SPI bus.
# Sourced, not run.

atspi_bus_launcher=/usr/libexec/at-spi-bus-launcher

# Leaves the script with 77 (skipped), saying which package is missing.
need_atspi_desktop() {
    local tool
    for tool in xvfb-run openbox dbus-run-session; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (Debian: xvfb, openbox, dbus)"
            exit 77
        fi
    done
    if [ ! -x "$atspi_bus_launcher" ]; then
        echo "SKIP: $atspi_bus_launcher is not installed (Debian: at-spi2-core)"
        exit 77
    fi
}

# Inside dbus-run-session and xvfb-run: the AT-SPI bus and the window manager, and Qt's bridge
# switched on for the programs started afterwards. stop_atspi_desktop ends both.
start_atspi_desktop() {
    "$atspi_bus_launcher" --launch-immediately >/dev/null 2>&1 &
    atspi_bus=$!
    openbox >/dev/null 2>&1 &
    atspi_wm=$!
    sleep 1.5
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

stop_atspi_desktop() {
    kill "$atspi_wm" "$atspi_bus" 2>/dev/null
}

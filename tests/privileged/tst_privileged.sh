#!/usr/bin/env bash
# The privileged helper through real pkexec and polkit, as an unprivileged user would meet it.
# Needs root (it creates a user, installs the actions and a rules file, and starts polkitd on the
# system bus); skips (77) with the missing package's name otherwise.
#   tst_privileged.sh <KelmoraInstaller> <kelmora-helper> <policy template>
set -uo pipefail
installer=$1 helper=$2 policy_template=$3

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root: it adds a test user and polkit actions"
polkitd=/usr/lib/polkit-1/polkitd
[ -x "$polkitd" ] || skip "polkitd is missing (Debian package polkitd)"
command -v pkexec >/dev/null || skip "pkexec is missing (Debian package pkexec)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is missing (Debian package dbus)"
command -v dbus-send >/dev/null || skip "dbus-send is missing (Debian package dbus-bin)"
command -v minisign >/dev/null || skip "minisign is missing (Debian package minisign)"

user=kelmoratest
root=$(mktemp -d /tmp/kelmora-privileged.XXXXXX)
chmod 755 "$root"
tag=kelmora-test-$$
actions=/usr/share/polkit-1/actions/org.$tag.policy
rules=/etc/polkit-1/rules.d/49-$tag.rules
started_polkitd=""
started_bus=""

cleanup() {
    rm -f "$actions" "$rules"
    [ -n "$started_polkitd" ] && kill "$started_polkitd" 2>/dev/null
    [ -n "$started_bus" ] && kill "$started_bus" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

failures=0
check() { # name, then a command that must succeed
    local name=$1; shift
    if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}

# --- the machine: programs in $root/opt/kelmora, settings in $root/etc/kelmora, the share
local_dir=$root/opt/kelmora
etc=$root/etc/kelmora
share=$root/srv/programs
evil=$root/home/evil
mkdir -p "$local_dir/files" "$etc" "$share/files" "$evil"
install -m 755 "$installer" "$local_dir/KelmoraInstaller"
install -m 755 "$helper" "$local_dir/kelmora-helper"
printf '[Config]\r\nFolder=%s\r\nDataFolder=%s\r\n' "$share" "$share/files" > "$etc/KelmoraStart.ini"
minisign -G -W -p "$root/site.pub" -s "$root/site.key" >/dev/null || exit 1
minisign -G -W -p "$root/other.pub" -s "$root/other.key" >/dev/null || exit 1
printf '[Update]\r\nSigningKey=%s\r\n' "$(sed -n 2p "$root/site.pub")" > "$etc/Kelmora.ini"
chmod 644 "$etc"/*.ini

id "$user" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$user" || exit 1
chown -R "$user" "$evil"

# --- polkit: the package's actions for this helper, and a rule standing in for a login session
sed "s|@KELMORA_PROGRAM_PATH@|$local_dir|g" "$policy_template" > "$actions"
cat > "$rules" <<RULES
polkit.addRule(function(action, subject) {
    if (subject.user != "$user") return polkit.Result.NOT_HANDLED;
    if (action.id == "org.kelmora.update") return polkit.Result.YES;
    if (action.id == "org.kelmora.manage") return polkit.Result.NO;
    return polkit.Result.NOT_HANDLED;
});
RULES
bus_answers() {
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetId >/dev/null 2>&1
}
if ! bus_answers; then
    # A bus that ended leaves its socket and pid file behind.
    mkdir -p /run/dbus
    rm -f /run/dbus/system_bus_socket /run/dbus/pid
    started_bus=$(dbus-daemon --system --fork --print-pid) || skip "the system bus would not start"
fi
if ! pgrep -x polkitd >/dev/null; then
    "$polkitd" --no-debug >/dev/null 2>&1 &
    started_polkitd=$!
fi
for _ in $(seq 50); do
    busctl --system status org.freedesktop.PolicyKit1 >/dev/null 2>&1 && break
    sleep 0.1
done

as_user() { # runs the installer's job as the test user, with a hostile environment
    # A sanitizer build's options go along; pkexec drops them for the helper, which has its own.
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        ALLUSERSPROFILE="$evil" HOME="$evil" LOCALFOLDER="$evil" "$@"
}
build() { # file, bytes, time
    printf '%s' "$2" > "$1"; touch -d "$3" "$1"; chmod 644 "$1"
}
bytes_of() { cat "$1" 2>/dev/null; }
owner_mode() { stat -c '%U %a' "$1"; }

build "$local_dir/Kelmora.exe" "build 1" "2026-01-01"
build "$share/Kelmora.exe" "build 2" "2026-02-01"
build "$evil/Kelmora.exe" "evil build" "2026-03-01"
printf '[Config]\r\nFolder=%s\r\n[Update]\r\nSigningKey=%s\r\n' "$evil" "$(sed -n 2p "$root/other.pub")" \
    > "$evil/KelmoraStart.ini"
cp "$evil/KelmoraStart.ini" "$evil/Kelmora.ini"; chown "$user" "$evil"/*.ini

# 1. Another folder than the machine's is an administrator's choice, whatever the caller's own
#    settings say; the machine's folder needs no password, and the caller's environment counts
#    for nothing.
out=$(as_user "$local_dir/KelmoraInstaller" Install=Kelmora.exe "SERVER=$evil" "LOCAL=$local_dir/" QUIET 2>&1); code=$?
check "the caller's folder needs an administrator" [ "$code" -eq 5 ]
check "the caller's folder changed nothing" [ "$(bytes_of "$local_dir/Kelmora.exe")" = "build 1" ]
out=$(as_user "$local_dir/KelmoraInstaller" Install=Kelmora.exe "SERVER=$share" "LOCAL=$local_dir/" QUIET 2>&1); code=$?
echo "$out"
check "update installs with no prompt" [ "$code" -eq 0 ]
check "the machine's build, not the caller's" [ "$(bytes_of "$local_dir/Kelmora.exe")" = "build 2" ]
check "installed root-owned, 755" [ "$(owner_mode "$local_dir/Kelmora.exe")" = "root 755" ]
check "the old build is backup 01" [ "$(bytes_of "$local_dir/Kelmora.exe.X01")" = "build 1" ]
check "no staged copy left" [ -z "$(find "$local_dir" -name '.*tmp*' -o -name '*.partial')" ]

# 2. The redirection file from the machine's files folder.
as_user "$local_dir/KelmoraInstaller" "Filesdircontents=$share/files" "Filesdirname=$local_dir/files/filesdir.txt" QUIET; code=$?
check "redirection through the update action" [ "$code" -eq 0 ]
check "redirection names the machine's files folder" [ "$(head -1 "$local_dir/files/filesdir.txt" | tr -d '\r')" = "$share/files" ]

# 3. The manage action is an administrator's: refused here, nothing changes, said once.
before=$(ls -la --time-style=full-iso "$local_dir" | md5sum)
out=$(as_user "$local_dir/KelmoraInstaller" RESTORE=Kelmora.exe "LOCAL=$local_dir/" QUIET 2>&1); code=$?
check "restore needs an administrator" [ "$code" -eq 5 ]
check "the refusal is said once" [ "$(grep -c 'approval was refused' <<<"$out")" -eq 1 ]
check "nothing changed after the refusal" [ "$before" = "$(ls -la --time-style=full-iso "$local_dir" | md5sum)" ]

# 4. A link on the share is never copied, however the name is asked for.
mv "$share/Kelmora.exe" "$root/real.exe"; ln -s /etc/shadow "$share/Kelmora.exe"; touch -h -d 2027-01-01 "$share/Kelmora.exe"
out=$(as_user "$local_dir/KelmoraInstaller" Install=Kelmora.exe "SERVER=$share" "LOCAL=$local_dir/" QUIET 2>&1); code=$?
echo "$out"
check "a link on the share is refused" [ "$code" -eq 1 ]
check "the refusal says it is a link" grep -q 'link' <<<"$out"
check "the live build stays" [ "$(bytes_of "$local_dir/Kelmora.exe")" = "build 2" ]
rm "$share/Kelmora.exe"; mv "$root/real.exe" "$share/Kelmora.exe"


# 5. Signed builds through the update action, on the helper's standard input: the build's time,
#    its signature, its bytes. Signed for its name and later than the build in place, or refused.
web=$root/web
mkdir -p "$web"
build "$web/Kelmora.exe" "web build 3" "2026-04-01"
build "$web/Tool.exe" "web build 3" "2026-04-01"
minisign -S -s "$root/other.key" -m "$web/Kelmora.exe" -x "$web/foreign.sig" >/dev/null </dev/null
minisign -S -s "$root/site.key" -m "$web/Tool.exe" -x "$web/tool.sig" >/dev/null </dev/null
minisign -S -s "$root/site.key" -m "$web/Kelmora.exe" -x "$web/old.sig" >/dev/null </dev/null
sleep 1
minisign -S -s "$root/site.key" -m "$web/Kelmora.exe" -x "$web/good.sig" >/dev/null </dev/null
send() { # signature file; prints the helper's exit code
    { printf 'modified:%s\n' "$(date -d 2026-04-01 +%s)"; cat "$1" "$web/Kelmora.exe"; } \
        | as_user pkexec "$local_dir/kelmora-helper" update webupdate Kelmora.exe >/dev/null 2>&1
    echo $?
}
intact() { [ "$(bytes_of "$local_dir/Kelmora.exe")" = "build 2" ] && [ "$(bytes_of "$local_dir/Kelmora.exe.X01")" = "build 1" ]; }
check "a build of another key is refused" [ "$(send "$web/foreign.sig")" -eq 1 ]
check "the live build and backups stay after it" intact
check "another program's signature is refused" [ "$(send "$web/tool.sig")" -eq 1 ]
check "the live build and backups stay after that" intact
check "a signed build installs" [ "$(send "$web/good.sig")" -eq 0 ]
check "the signed build is live" [ "$(bytes_of "$local_dir/Kelmora.exe")" = "web build 3" ]
check "it has the server build's time" [ "$(stat -c %Y "$local_dir/Kelmora.exe")" = "$(date -d 2026-04-01 +%s)" ]
check "its signature is kept beside it" cmp -s "$web/good.sig" "$local_dir/Kelmora.exe.minisig"
check "an older signed build is refused" [ "$(send "$web/old.sig")" -eq 1 ]
check "the same signed build again is refused" [ "$(send "$web/good.sig")" -eq 1 ]
check "the newer build stays" [ "$(bytes_of "$local_dir/Kelmora.exe")" = "web build 3" ]

# 6. Settings that others may change: the helper refuses to run.
chmod 666 "$etc/KelmoraStart.ini"
out=$(as_user "$local_dir/KelmoraInstaller" Install=Kelmora.exe "SERVER=$share" "LOCAL=$local_dir/" QUIET 2>&1); code=$?
check "settings writable by others are refused" [ "$code" -eq 4 ]
check "the refusal names the file" grep -q 'KelmoraStart.ini may be changed by others' <<<"$out"
chmod 644 "$etc/KelmoraStart.ini"

# 7. The helper itself, started without pkexec, does nothing.
as_user "$local_dir/kelmora-helper" update install Kelmora.exe 2>/dev/null; code=$?
check "the helper without pkexec does nothing" [ "$code" -eq 5 ]

echo "$failures failed"
[ "$failures" -eq 0 ]

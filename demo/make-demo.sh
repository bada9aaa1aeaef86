#!/usr/bin/env bash
# Makes the demo machine in demo/work/ from a build folder, or brings an existing one up to date.
# Usage: demo/make-demo.sh [build folder]   (default: build)
#        KELMORA_DEMO_WORK=folder makes it elsewhere (the benchmarks use a scratch folder).
#
#   demo/work/programs/   the "file server": Kelmora.exe (our stand-in), both test builds, the two
#                         client libraries and files/Users.data with the demo users
#                         and files/lang_files/ with the installer's language files
#   demo/work/allusers/   ALLUSERSPROFILE: KelmoraStart.ini naming the programs and files folders
#   demo/work/local/      the workstation: KelmoraStart and KelmoraInstaller run from here, and the
#                         suite's local copies land here; files/lang_files/ holds the language
#                         files too
#
# The programs folder is made once, so a second run finds nothing newer; the launcher and installer
# in local/ are refreshed from the build on every run, so a rebuild is seen.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work="${KELMORA_DEMO_WORK:-$top/demo/work}"
programs="$work/programs"
allusers="$work/allusers"
local_dir="$work/local"

# The demo users; the README prints the same names and passwords.
DEMO_USER=demo
DEMO_PASSWORD=kelmora
TEST_USER=tester
TEST_PASSWORD=kelmora-test

standin="$build/demo/standin/kelmora-standin"
users_tool="$build/tools/kelmora-users/kelmora-users"
launcher="$build/launcher/KelmoraStart"
installer="$build/installer/KelmoraInstaller"

for built in "$standin" "$users_tool" "$launcher" "$installer"; do
    if [ ! -x "$built" ]; then
        echo "make-demo: $built is missing; build first (cmake --build $build)" >&2
        exit 1
    fi
done

# The users file is scrambled with the machine's key, which lives under ALLUSERSPROFILE: the tool
# and the launcher must look in the same place.
export ALLUSERSPROFILE="$allusers"

add_user() { # file user password [--test]
    printf '%s\n' "$3" | "$users_tool" add "$1" "$2" ${4:+"$4"}
}

make_programs() {
    local staging="$work/programs.new"
    rm -rf "$staging"
    mkdir -p "$staging/files"
    # Fixed, distinct times: the test build offered is the later of the two, and a second run
    # compares equal times and installs nothing.
    local name stamp
    for entry in "Kelmora.exe:2026-01-05 08:00" "Kelmora-new.exe:2026-01-12 08:00" \
                 "Kelmora-test.exe:2026-01-19 08:00"; do
        name=${entry%%:*}
        stamp=${entry#*:}
        install -m 0755 "$standin" "$staging/$name"
        touch -d "$stamp" "$staging/$name"
    done
    for name in dbxmys.dll libmysql.dll; do
        printf 'Demo placeholder for the database client library %s.\n' "$name" >"$staging/$name"
        touch -d "2026-01-05 08:00" "$staging/$name"
    done
    # The tool only edits an existing users file, so that a mistyped path is not taken for a new one.
    : >"$staging/files/Users.data"
    add_user "$staging/files/Users.data" "$DEMO_USER" "$DEMO_PASSWORD"
    add_user "$staging/files/Users.data" "$TEST_USER" "$TEST_PASSWORD" --test
    # Only a complete folder takes the final name, so an interrupted run is redone next time.
    mv "$staging" "$programs"
}

write_settings() {
    printf '[Config]\r\nFolder=%s\r\nDataFolder=%s\r\n' "$programs" "$programs/files" \
        >"$allusers/KelmoraStart.ini"
}

# Settings naming a folder that no longer exists (a moved checkout) are written again; settings the
# person changed in the launcher's folder panel are kept otherwise.
settings_valid() {
    local folder
    folder=$(sed -n 's/^Folder=\(.*\)\r\?$/\1/p' "$allusers/KelmoraStart.ini" 2>/dev/null \
             | tr -d '\r' | head -n 1)
    [ -n "$folder" ] && [ -d "$folder" ]
}

# The workstation's own "files" folder, which receives the redirection file.
mkdir -p "$work" "$allusers" "$local_dir/files"
[ -d "$programs" ] || make_programs
settings_valid || write_settings
# The shipped translations of the installer (LANGUAGE=de), in the shared files folder and in the
# workstation's own, which the installer reads until a login has redirected it; a file edited in
# the demo is only replaced by a newer one from the repository.
for files in "$programs/files" "$local_dir/files"; do
    mkdir -p "$files/lang_files"
    cp -u "$top/demo/lang_files/"*.lang "$files/lang_files/"
done
install -m 0755 "$launcher" "$local_dir/KelmoraStart"
install -m 0755 "$installer" "$local_dir/KelmoraInstaller"

echo "Demo ready in $work"
echo "  log in as '$DEMO_USER' with password '$DEMO_PASSWORD'"
echo "  (test user '$TEST_USER' with password '$TEST_PASSWORD' chooses the test build)"

#!/usr/bin/env bash
# The library graph holds: a file of the product includes headers of its own folder and of the
# folders its library links, never of a folder above. Includes name their folder from the source
# root, so the folder of every header is on the include line.
set -uo pipefail
root="${1:?the source root}"

# Each folder and the folders its library links directly (the CMakeLists.txt of each says the same).
declare -A links=(
    [common/lib]=""
    [common/lib/chart]="common/lib"
    [common/crypto]="common/lib"
    [common/hold]=""
    [common/net]="common/lib common/crypto"
    [common/dialogs]="common/lib"
    [installer/install]="common/lib common/hold"
    [installer/helper]="installer/install common/crypto"
    [installer/soap]="common/net"
    [installer/update]="installer/soap installer/install common/dialogs"
    [installer/lang]="common/dialogs"
    [installer/langedit]="installer/lang common/net"
    [installer/chart]="common/lib/chart common/dialogs"
    [installer/resizer]="installer/chart installer/langedit"
    [installer]="installer/resizer installer/update common/hold"
    [launcher]="common/crypto common/dialogs common/hold"
)

# The platform layer is part of the library of common/lib.
unit() { local folder="$1"; echo "${folder%/platform}"; }

below() {
    local folder="$1" seen=" $1 " queue=($1) next
    while [ ${#queue[@]} -gt 0 ]; do
        next="${queue[0]}"; queue=("${queue[@]:1}")
        for dep in ${links[$next]}; do
            case "$seen" in *" $dep "*) ;; *) seen+="$dep "; queue+=("$dep") ;; esac
        done
    done
    echo "$seen"
}

failures=0
cd "$root" || exit 1
for folder in $(find common installer launcher -name '*.cpp' -o -name '*.h' | xargs -n1 dirname | sort -u); do
    own="$(unit "$folder")"
    if [ -z "${links[$own]+set}" ]; then
        echo "FAIL: $folder is in no library of the graph above"
        failures=$((failures + 1))
        continue
    fi
    allowed="$(below "$own")"
    while IFS=: read -r file line; do
        header="$(sed -n 's/^#include "\(.*\)".*/\1/p' <<<"$line")"
        case "$header" in */*) ;; *) continue ;; esac
        target="$(unit "$(dirname "$header")")"
        case "$allowed" in *" $target "*) continue ;; esac
        echo "FAIL: $file includes $header, a header of $target, which $own does not link"
        failures=$((failures + 1))
    done < <(grep -H '^#include "' "$folder"/*.cpp "$folder"/*.h 2>/dev/null)
done
[ "$failures" -eq 0 ] && echo "every include keeps to the library graph"
exit $((failures > 0))

#!/usr/bin/env bash
# The web update on the demo machine: a local update site (the stand-in update service behind
# nginx over HTTPS, with its own throw-away CA and a minisign key of its own) offers a newer
# Kelmora.exe, signed; the installer finds, downloads, verifies and installs it.
# Usage: demo/web-demo.sh [build folder]   (after demo/make-demo.sh; run-demo.sh --web calls it)
#
#   demo/work/web/www/html/downloads/   the site's builds and their .minisig signatures
#   demo/work/web/ca/, site.pub         what the workstation trusts ([Update] of Kelmora.ini)
#   demo/work/web/outbox.txt            the e-mail reports the service would have sent
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work="${KELMORA_DEMO_WORK:-$top/demo/work}"
web="$work/web"
local_dir="$work/local"
downloads="$web/www/html/downloads"
service="$build/tools/updateservice/kelmora-update-service"
export ALLUSERSPROFILE="$work/allusers"

make_ca() {
    mkdir -p "$web/ca"
    local ca="$web/ca"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$ca/ca.key" \
        -out "$ca/ca.crt" -days 30 -subj "/CN=Kelmora Demo CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        2>/dev/null
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$ca/server.key" \
        -out "$ca/server.csr" -subj "/CN=localhost" 2>/dev/null
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$ca/server.ext"
    openssl x509 -req -in "$ca/server.csr" -CA "$ca/ca.crt" -CAkey "$ca/ca.key" -CAcreateserial \
        -days 30 -extfile "$ca/server.ext" -out "$ca/server.crt" 2>/dev/null
}

# A newer build than the workstation's, signed with the site's key.
publish() {
    mkdir -p "$downloads"
    [ -f "$web/site.key" ] || minisign -G -W -p "$web/site.pub" -s "$web/site.key" >/dev/null
    install -m 0755 "$build/demo/standin/kelmora-standin" "$downloads/Kelmora.exe"
    rm -f "$downloads/Kelmora.exe.minisig"
    minisign -S -s "$web/site.key" -m "$downloads/Kelmora.exe" >/dev/null
    touch -d "2026-12-01 10:30" "$downloads/Kelmora.exe"
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_service() {
    coproc SERVICE { exec "$service" --port 0 --builds "$downloads" --outbox "$web/outbox.txt" \
        --log "$web/service.log" --web-folder /html/downloads/; }
    local line
    read -r line <&"${SERVICE[0]}"
    service_port=${line#listening on }
}

start_nginx() {
    nginx_port=$(free_port)
    mkdir -p "$web/nginx/logs" "$web/nginx/temp"
    local user=""
    [ "$(id -u)" -eq 0 ] && user="user root;"
    cat >"$web/nginx/nginx.conf" <<CONF
$user
worker_processes 1;
pid $web/nginx/nginx.pid;
error_log $web/nginx/logs/error.log;
events { worker_connections 64; }
http {
    access_log $web/nginx/logs/access.log;
    client_body_temp_path $web/nginx/temp/body;
    proxy_temp_path $web/nginx/temp/proxy;
    fastcgi_temp_path $web/nginx/temp/fastcgi;
    uwsgi_temp_path $web/nginx/temp/uwsgi;
    scgi_temp_path $web/nginx/temp/scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$nginx_port ssl;
        server_name localhost;
        ssl_certificate $web/ca/server.crt;
        ssl_certificate_key $web/ca/server.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        root $web/www;
        location = /cgi-bin/gf.php {
            if (\$arg_sub ~ "\\.\\.") { return 404; }
            if (\$arg_filename ~ "\\.\\.") { return 404; }
            try_files \$arg_sub\$arg_filename =404;
        }
        location ^~ /cgi-bin/qorinstaller/ {
            proxy_pass http://127.0.0.1:$service_port;
            proxy_http_version 1.1;
        }
    }
}
CONF
    /usr/sbin/nginx -p "$web/nginx" -c "$web/nginx/nginx.conf" -e "$web/nginx/logs/error.log" \
        -g "daemon off;" &
    nginx_pid=$!
    for _ in $(seq 50); do
        curl -s -o /dev/null --cacert "$web/ca/ca.crt" "https://localhost:$nginx_port/" && return
        sleep 0.1
    done
    echo "web-demo: nginx did not start:" >&2
    cat "$web/nginx/logs/error.log" >&2
    exit 1
}

write_settings() {
    local key
    key=$(sed -n 2p "$web/site.pub")
    # Keeps the [Security] section and anything else an administrator put there.
    local ini="$ALLUSERSPROFILE/Kelmora.ini"
    touch "$ini"
    sed -i '/^\[Update\]/,/^\[/{/^\[Update\]/d;/^\[/!d}' "$ini"
    printf '[Update]\nWebHost=localhost:%s\nWebFolder=/html/downloads/\nSigningKey=%s\nCAFile=%s\n' \
        "$nginx_port" "$key" "$web/ca/ca.crt" >>"$ini"
}

stop_servers() {
    [ -n "${nginx_pid:-}" ] && kill "$nginx_pid" 2>/dev/null
    [ -n "${SERVICE_PID:-}" ] && kill "$SERVICE_PID" 2>/dev/null
    wait 2>/dev/null || true
}

[ -f "$web/ca/server.crt" ] || make_ca
publish
start_service
trap stop_servers EXIT
start_nginx
write_settings
# The web update only brings existing programs up to date: the workstation needs a first copy.
[ -f "$local_dir/Kelmora.exe" ] || install -m 0755 "$work/programs/Kelmora.exe" "$local_dir/Kelmora.exe"
touch -d "2026-01-05 08:00" "$local_dir/Kelmora.exe"

echo "Update site: https://localhost:$nginx_port (service on port $service_port)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Click \"Web Update\" in the installer's window to check $local_dir against the site."
    "$local_dir/KelmoraInstaller" "LOCAL=$local_dir" || true
    exit 0
fi
echo "== KelmoraInstaller WEBUPDATE=Kelmora.exe LOCAL=$local_dir"
"$local_dir/KelmoraInstaller" WEBUPDATE=Kelmora.exe "LOCAL=$local_dir" && status=0 || status=$?
echo "(exit code $status)"
echo "== the same again: nothing newer now"
"$local_dir/KelmoraInstaller" WEBUPDATE=Kelmora.exe "LOCAL=$local_dir" && status=0 || status=$?
echo "(exit code $status)"
ls -l --time-style=long-iso "$local_dir"/Kelmora.exe*

#!/usr/bin/env bash
# Benchmarks: builds in release mode, installs what it compares against
# (nginx-light, curl, libxml2-utils), serves the test files with nginx on
# 127.0.0.1 and prints a table of medians over interleaved runs, with every
# ratio taken run by run. Not a test: it asserts nothing and is not part of CI.
#   scripts/bench.sh [runs]      (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"

bash scripts/install-deps.sh nginx-light curl libxml2-utils

work="$(mktemp -d)"
nginx_pid=""
cleanup() {
    if [[ -n "$nginx_pid" ]]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The first free port of a fixed list, so that the service URL compiled into
# the benchmark build usually stays the same from one run to the next.
port=""
for candidate in 18765 28765 38765 48765 58765; do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port="$candidate"
        break
    fi
done
[[ -n "$port" ]] || { echo "no free port for nginx" >&2; exit 1; }
root_url="http://127.0.0.1:$port"

mkdir -p "$work/www" "$work/tmp" "$work/xdg"
chmod 700 "$work/xdg"
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    default_type application/octet-stream;
    sendfile on;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }
}
CONF
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON \
    -DSERVICE_URL="$root_url/startup" >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null

for _ in $(seq 50); do
    curl --silent --output /dev/null "$root_url/" && break
    sleep 0.1
done

QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" TMP="$work/tmp" \
    build-bench/bench/quorvane_bench "$work/www" "$root_url" "$runs"

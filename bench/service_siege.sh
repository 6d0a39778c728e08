#!/usr/bin/env bash
# Starts a fresh orvend-service on loopback with its default bounds and puts it under siege:
# trickling request heads beside ordinary requests, then spreadsheet requests at once.
#   bench/service_siege.sh [TRICKLERS] [REQUESTS] [SERVICE FLAGS...]   (100 and 20 by default)
# e.g. bench/service_siege.sh 100 20 --connections-per-address 200: every trickler is let in.
# Run from the top of the repository after building (build/orvend-service, build/orvend-service-siege).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
work="$(mktemp -d)"
service=""
trap '[ -n "$service" ] && { kill "$service"; wait "$service"; } 2>/dev/null; rm -rf "$work"' EXIT
"$build/orvend-service" --data "$work/data" --listen 127.0.0.1:0 --port-file "$work/port" \
    --log-file "$work/service.log" "${@:3}" &
service=$!
for _ in $(seq 1 500); do [ -s "$work/port" ] && break; sleep 0.01; done
echo "machine load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
"$build/orvend-service-siege" --port "$(cat "$work/port")" --pid "$service" \
    --tricklers "${1:-100}" --requests "${2:-20}"
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "service peak memory: $(grep VmHWM /proc/$service/status | awk '{print $2 / 1024 " MiB"}')"

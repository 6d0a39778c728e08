#!/usr/bin/env bash
# Installs, builds and starts OrvendPDF on the sample document (or on the files given).
# When no web service address is set (ORVEND_SERVICE_ADDRESS, or "Online"/"ServiceAddress" in the
# settings), a local orvend-service is started on loopback for the program's online features,
# with its data in the user's data folder, and stopped when the program ends. Its sign-in codes
# reach the user through scripts/local-code-mail.sh, so the account button signs up and in.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
bash "$top/scripts/build.sh"
if [ $# -eq 0 ]; then
    set -- "$top/resources/samples/sample.pdf"
fi
settings="${XDG_CONFIG_HOME:-$HOME/.config}/OrvendPDF/OrvendPDF.ini"
if [ -z "${ORVEND_SERVICE_ADDRESS:-}" ] && ! grep -qi '^"ServiceAddress"=' "$settings" 2>/dev/null; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/OrvendPDF/service"
    rm -f "$data/port"
    bash "$top/scripts/local-service.sh" "$data" &
    service=$!
    trap 'kill "$service" 2>/dev/null || true' EXIT
    for _ in $(seq 1 500); do [ -s "$data/port" ] && break; sleep 0.01; done
    if [ -s "$data/port" ]; then
        export ORVEND_SERVICE_ADDRESS="http://127.0.0.1:$(cat "$data/port")"
    else
        echo "run.sh: the local web service did not start (see $data/service.log); online features are off" >&2
    fi
    "$build/orvendpdf" "$@"
    exit $?
fi
exec "$build/orvendpdf" "$@"

#!/usr/bin/env bash
# Runs orvend-service for the one user of this machine, on loopback, with its data in DATA
# (default: the user's data folder). It writes the port it took to DATA/port. Sign-in codes go to
# DATA/mailbox and to the user's screen (scripts/local-code-mail.sh), so a newcomer can sign up
# with a code without any mail server. scripts/run.sh starts it in the background.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
data="${1:-${XDG_DATA_HOME:-$HOME/.local/share}/OrvendPDF/service}"
mkdir -p "$data"
chmod 700 "$data"
rm -f "$data/port"
# The hook's path travels in the environment, so no folder name is ever part of the shell text.
export ORVEND_MAILBOX="$data/mailbox"
export ORVEND_LOCAL_MAIL_HOOK="$top/scripts/local-code-mail.sh"
hook='exec "$ORVEND_LOCAL_MAIL_HOOK" "$1"'
exec "$build/orvend-service" --data "$data" --listen 127.0.0.1:0 --port-file "$data/port" \
    --log-file "$data/service.log" --mail-command "$hook" --sms-command "$hook"

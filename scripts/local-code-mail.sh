#!/bin/sh
# The mail and SMS hook of the web service that scripts/local-service.sh starts for one user on
# loopback. There is no mail server on such a machine, so a sign-in code is handed to the person
# at it: appended to their private mailbox file, shown as a desktop notification where the desktop
# has one, and written to the terminal that started the program. The service's own log never sees
# it (its standard error is that log, so nothing here writes there).
# $1: the address or number the code is for; the message comes on standard input.
set -u
mailbox="${ORVEND_MAILBOX:?}"
message="$(cat)"
umask 077
{
    printf 'To: %s\n' "$1"
    printf '%s\n\n' "$message"
} >> "$mailbox" || exit 1
if command -v notify-send >/dev/null 2>&1; then
    notify-send --app-name=OrvendPDF "OrvendPDF" "$message" >/dev/null 2>&1 || true
fi
{ printf '\norvend-service (%s): %s\n' "$1" "$message" > /dev/tty; } 2>/dev/null || true
exit 0

#!/bin/sh
# Runs a test program in a D-Bus session of its own with a GNOME Keyring, whose login keyring is
# made and unlocked in a temporary home; nothing of the user's session or keyring is used.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home"
exec dbus-run-session -- sh -c '
  printf keyring-for-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ORVEND_TEST_KEYRING=1 exec "$@"' sh "$@"

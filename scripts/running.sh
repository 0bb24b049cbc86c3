#!/usr/bin/env bash
# Usage: scripts/running.sh [NAME]  (NAME: the program's lower-cased base name, quellix)
# Exits 1 with one line naming the process when a copy of NAME holds its
# instance lock, 0 when none runs. The lock file is the program's own; its
# holder wrote its process id into it.
name=${1:-quellix}
lock="/tmp/quellix-$(id -u)/$name.lock"
if [ -f "$lock" ] && ! flock -n "$lock" true 2>/dev/null; then
  pid=$(head -c 20 "$lock" 2>/dev/null | tr -cd 0-9)
  # The rule is per user, not per display: name the display the copy shows on.
  display=""
  [ -n "$pid" ] && display=$(tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | sed -n 's/^DISPLAY=//p' | head -1)
  echo "$name: a copy is already running (process ${pid:-unknown}, display ${display:-unknown}); stop it first" >&2
  exit 1
fi
exit 0

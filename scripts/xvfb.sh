# Sourced: start_xvfb starts Xvfb on a free display and sets DISPLAY and XVFB_PID.
start_xvfb() {
  local fifo n=""
  fifo=$(mktemp -u /tmp/quellix-xvfb.XXXXXX)
  mkfifo "$fifo" || { echo "error: could not start Xvfb" >&2; return 1; }
  # -displayfd lets the server pick a free display itself: two scripts looking for
  # a free number at once can no longer both take the same one.
  # Its own session: a Ctrl+C meant for the caller must not take the display away first.
  setsid Xvfb -displayfd 3 -screen 0 "${1:-1280x800x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 10 n < "$fifo"
  rm -f "$fifo"
  if [ -n "$n" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    export DISPLAY=:$n
    return 0
  fi
  kill "$XVFB_PID" 2>/dev/null
  echo "error: could not start Xvfb" >&2
  return 1
}

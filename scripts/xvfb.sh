# Sourced: start_xvfb starts Xvfb on a free display and sets DISPLAY and XVFB_PID.
start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    # Its own session: a Ctrl+C meant for the caller must not take the display away first.
    setsid Xvfb :$n -screen 0 "${1:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e /tmp/.X11-unix/X$n ] && { export DISPLAY=:$n; return 0; }
      kill -0 $XVFB_PID 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "error: could not start Xvfb" >&2
  return 1
}

# Shared by the bench scripts (sourced, with the script's own name): a scratch
# folder and the processes started, both gone when the script ends however it
# ends, a profile folder with every panel shown or hidden, and a display of its own.
scratch=$(mktemp -d "/tmp/quellix-$1.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# panelsvisible FOLDER 0|1: every panel's profile in FOLDER says visible,0 or visible,1.
panelsvisible() {
  local p
  for p in fpspanel passedtimepanel batteryrestpanel cpuloadpanel pagefaultcountpanel threadcountpanel \
    freesystemresourcepanel freegdiresourcepanel freeuserresourcepanel allocatedmemorysizepanel \
    swapfilesizepanel freememorysizepanel diskcachesizepanel; do
    echo "visible,$2" >"$1/profile_$p"
  done
}

# startdisplay: an Xvfb of its own on a free display with a grey root (something to see
# through); DISPLAY names it, and it goes with the script.
startdisplay() {
  local n=$((600 + RANDOM % 250))
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
  xsetroot -solid '#6a7f99' 2>/dev/null
}

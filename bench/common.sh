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

# freedisplay FROM: the first display number from FROM on that no server holds.
freedisplay() {
  local n
  for n in $(seq "$1" 899); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { echo "$n"; return; }
  done
  return 1
}

# xserver N [PREFIX...]: an Xvfb on :N, started through PREFIX (taskset, say), with a grey root
# (something to see through); its pid in xserverpid, and it goes with the script.
xserver() {
  local n=$1
  shift
  "$@" Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xserverpid=$!
  pids+=($xserverpid)
  for _ in $(seq 1 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  DISPLAY=:$n xsetroot -solid '#6a7f99' 2>/dev/null
}

# startdisplay: a server of its own on a free display, which DISPLAY names.
startdisplay() {
  local n
  n=$(freedisplay $((600 + RANDOM % 250))) || { echo "error: no free display" >&2; exit 1; }
  xserver "$n"
  export DISPLAY=:$n
}

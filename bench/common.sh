# Shared by the bench scripts (sourced, with the script's own name): a scratch
# folder and the processes started, both gone when the script ends however it
# ends, and a profile folder with every panel shown or hidden.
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

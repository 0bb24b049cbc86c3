#!/usr/bin/env bash
# What a monitor costs, side by side: every program runs on its own Xvfb for
# the same span, and the on-CPU time of the client and of its X server (from
# /proc/<pid>/schedstat, all threads) and the client's RSS are printed as
# ratios to the floor program, a bare client that puts one pixel 30 times a
# second.
#
#   bench/compare.sh [BUILD_DIR] [SECONDS] [WARMUP_SECONDS]
#
# BUILD_DIR holds quellix and bench/programs/floor (default: build). Peers
# missing from the machine (xosview, conky, gkrellm) are installed with
# apt-get; a peer that cannot be had is left out of the table.
#
# "quellix-remote" is the default strip fed by a Prometheus node exporter on a
# loopback port (--source); the exporter's own cost for it (CPU time and time
# per scrape) is printed below the table.
#
# Two more rows take the cost apart: "wake-only" (the floor waking up 30 times
# a second without putting anything) and "quellix-hidden" (Quellix at 30 fps
# with every panel hidden: its loop and timers alone). PIN=1 runs each program
# with its X server on one CPU of its own (taskset), so that the scheduler does
# not move them about; unpinned runs can differ by a third. Even pinned, one CPU
# of a virtual machine can cost a program 10 to 15 per cent more than another:
# ROUNDS=N runs the whole comparison N times, each program a CPU further each
# round, and adds the times up. With as many rounds as programs (nine, with
# every peer there) each program runs once on each of the same CPUs, so that no
# program is favoured by the CPUs it got. The machine's own noise stays: one
# round's ratio of the default strip to the floor can be anywhere from 1.1 to
# 1.6 on a shared virtual machine, so COPIES=N runs N copies of both in every
# round (PIN=1 COPIES=3 ROUNDS=13: thirteen programs, each once on each CPU).
#
# COMPOSITOR="picom --backend xrender --config /dev/null" (or xcompmgr) adds the
# default strip under that compositing manager ("quellix-argb", translucent) and,
# with SNAPSHOT=BUILD_DIR (a build whose quellix paints a snapshot under a
# compositor too: the one before translucency), that strip under the same
# compositor ("quellix-snapshot"); the compositor's on-CPU time is measured as
# well, and the whole of client, server and compositor compared.
#
# BASELINE=BUILD_DIR (an older build's quellix, say the one before a wave of
# work) adds that build's default strip ("quellix-baseline") beside today's, with
# as many copies as the default strip has: the two are compared in the same
# run, under the same load, and their ratio printed.
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
span=${2:-20}
warmup=${3:-3}
rounds=${ROUNDS:-1}
quellix=$build/quellix
floor=$build/bench/programs/floor
for f in "$quellix" "$floor" ${BASELINE:+"$BASELINE/quellix"}; do
  [ -x "$f" ] || { echo "error: $f is missing (build it first)" >&2; exit 1; }
done

need=()
command -v xosview >/dev/null || need+=(xosview)
command -v conky >/dev/null || need+=(conky-std)
command -v gkrellm >/dev/null || need+=(gkrellm)
if [ ${#need[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y "${need[@]}" >/dev/null 2>&1 || echo "note: could not install ${need[*]}" >&2
fi

. bench/common.sh compare

# A scratch copy of Quellix under its own name (one copy runs per name) with
# its profile folder beside it. Arguments: name, interval in ms, "all" or "default".
quellixcopy() {
  local dir=$scratch/$1
  mkdir -p "$dir/profile"
  cp "$quellix" "$dir/quellix$1$$"
  printf 'firstboot,0\npanelcontroltimer_interval,%s\n' "$2" >"$dir/profile/profile_mainform"
  if [ "$3" = all ]; then
    panelsvisible "$dir/profile" 1
    # Thirteen panels at the default panel width: the strip's width is shared among them.
    printf 'clientwidth,993\n' >>"$dir/profile/profile_mainform"
  elif [ "$3" = none ]; then
    panelsvisible "$dir/profile" 0
  fi
  echo "$dir/quellix$1$$"
}

mkdir -p "$scratch/home/.config/conky"
cat >"$scratch/conky.conf" <<'EOF'
conky.config = {
  out_to_x = true, out_to_console = false, background = false,
  own_window = true, own_window_type = 'normal',
  update_interval = 0.033, double_buffer = true,
  minimum_width = 382, minimum_height = 40, use_xft = false,
};
conky.text = [[CPU ${cpu}% MEM ${memperc}% SWAP ${swapperc}%
${uptime} ${loadavg} ${processes}]];
EOF

names=(floor wake-only quellix-hidden quellix-default quellix-all13 quellix-1fps)
cmds=("$floor" "$floor --no-put" "$(quellixcopy hidden 33 none)" "$(quellixcopy default 33 default)"
  "$(quellixcopy all13 33 all)" "$(quellixcopy 1fps 1000 default)")
# The compositing manager each program runs under (none for most).
declare -a under
if [ -n "${COMPOSITOR:-}" ]; then
  names+=(quellix-argb); cmds+=("$(quellixcopy argb 33 default)"); under[$((${#names[@]} - 1))]=$COMPOSITOR
  if [ -n "${SNAPSHOT:-}" ]; then
    quellix=$SNAPSHOT/quellix
    names+=(quellix-snapshot); cmds+=("$(quellixcopy snapshot 33 default)"); under[$((${#names[@]} - 1))]=$COMPOSITOR
    quellix=$build/quellix
  fi
fi
if [ -n "${BASELINE:-}" ]; then
  quellix=$BASELINE/quellix
  names+=(quellix-baseline); cmds+=("$(quellixcopy baseline 33 default)")
  quellix=$build/quellix
fi
# The remote strip and its exporter, which runs for the whole comparison.
exporterpid=
if command -v prometheus-node-exporter >/dev/null; then
  eport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  prometheus-node-exporter --web.listen-address=127.0.0.1:"$eport" --collector.processes >/dev/null 2>&1 &
  exporterpid=$!
  pids+=("$exporterpid")
  remote=$(quellixcopy remote 33 default)
  # A remote strip keeps its settings in a folder of its own.
  mkdir -p "$scratch/remote/profile/sources/127.0.0.1_$eport"
  cp "$scratch/remote/profile/"profile_* "$scratch/remote/profile/sources/127.0.0.1_$eport/"
  names+=(quellix-remote)
  cmds+=("$remote --source 127.0.0.1:$eport")
else
  echo "note: prometheus-node-exporter is missing: no quellix-remote row" >&2
fi
command -v xosview >/dev/null && { names+=(xosview); cmds+=(xosview); }
command -v conky >/dev/null && { names+=(conky); cmds+=("conky -c $scratch/conky.conf"); }
command -v gkrellm >/dev/null && { names+=(gkrellm); cmds+=(gkrellm); }
# COPIES=N: N side-by-side copies of the floor and of the default strip, whose ratio
# matters most; each is averaged over its copies.
listed=${#names[@]}
for c in $(seq 2 "${COPIES:-1}"); do
  names+=("floor#$c" "quellix-default#$c")
  cmds+=("$floor" "$(quellixcopy "default$c" 33 default)")
  if [ -n "${BASELINE:-}" ]; then
    quellix=$BASELINE/quellix
    names+=("quellix-baseline#$c"); cmds+=("$(quellixcopy "baseline$c" 33 default)")
    quellix=$build/quellix
  fi
done

# On-CPU nanoseconds of every live thread of a process.
oncpu() {
  local sum=0 t v
  for t in /proc/"$1"/task/*/schedstat; do
    read -r v _ <"$t" 2>/dev/null && sum=$((sum + v))
  done
  echo "$sum"
}
rsskb() { awk '/^VmRSS:/ {print $2}' /proc/"$1"/status 2>/dev/null || echo 0; }
# "resident size" KB of the program's own machine code (its executable mapping).
codekb() {
  awk -v exe="$(readlink /proc/"$1"/exe 2>/dev/null)" '
    /^[0-9a-f]+-[0-9a-f]+ / { mine = $2 ~ /x/ && $NF == exe }
    /^Size:/ && mine { size += $2 }
    /^Rss:/ && mine { rss += $2 }
    END { printf "%d %d", rss, size }' /proc/"$1"/smaps 2>/dev/null
}

# PIN=1: program i and its server on CPU 1 + i (CPU 0 keeps the rest of the machine), the
# programs rotating over as many CPUs as there are programs (fewer when the machine has fewer).
pin() {
  if [ "${PIN:-0}" = 1 ] && command -v taskset >/dev/null; then
    local cpus k=${#names[@]}
    cpus=$(($(nproc) > 1 ? $(nproc) - 1 : 1))
    echo "taskset -c $((1 + $1 % (k < cpus ? k : cpus)))"
  fi
}

# One side-by-side run of every program; the on-CPU times add up over the rounds.
declare -a server client totc tots rss manager totk
totwall=0
round() {
  local i n next=$((600 + RANDOM % 200)) t0 t1 c0=() s0=()
  for i in "${!names[@]}"; do
    n=$(freedisplay "$next") || { echo "error: no free display" >&2; exit 1; }
    # shellcheck disable=SC2046
    xserver "$n" $(pin $((i + $1)))
    server[$i]=$xserverpid
    manager[$i]=
    if [ -n "${under[$i]:-}" ]; then
      # shellcheck disable=SC2046,SC2086
      DISPLAY=:$n $(pin $((i + $1))) ${under[$i]} >/dev/null 2>&1 &
      manager[$i]=$!
      pids+=(${manager[$i]})
      sleep 0.5
    fi
    # shellcheck disable=SC2046,SC2086
    DISPLAY=:$n HOME=$scratch/home $(pin $((i + $1))) ${cmds[$i]} >/dev/null 2>&1 &
    client[$i]=$!
    pids+=(${client[$i]})
    next=$((n + 1))
  done
  sleep "$warmup" &
  pids+=($!)
  wait $!
  local k0=()
  for i in "${!names[@]}"; do
    c0[$i]=$(oncpu "${client[$i]}"); s0[$i]=$(oncpu "${server[$i]}")
    [ -n "${manager[$i]}" ] && k0[$i]=$(oncpu "${manager[$i]}")
  done
  t0=$(date +%s%N)
  # In the background, so that a signal ends the wait at once and the cleanup runs.
  sleep "$span" &
  pids+=($!)
  wait $!
  for i in "${!names[@]}"; do
    totc[$i]=$((${totc[$i]:-0} + $(oncpu "${client[$i]}") - c0[i]))
    tots[$i]=$((${tots[$i]:-0} + $(oncpu "${server[$i]}") - s0[i]))
    rss[$i]=$(rsskb "${client[$i]}")
    [ "${names[$i]}" = quellix-default ] && code=$(codekb "${client[$i]}")
    [ -n "${manager[$i]}" ] && totk[$i]=$((${totk[$i]:-0} + $(oncpu "${manager[$i]}") - k0[i]))
    kill -0 "${client[$i]}" 2>/dev/null || echo "note: ${names[$i]} ended early" >&2
  done
  t1=$(date +%s%N)
  totwall=$((totwall + t1 - t0))
  # shellcheck disable=SC2068
  kill "${client[@]}" ${manager[@]} "${server[@]}" 2>/dev/null
  # shellcheck disable=SC2068
  wait "${client[@]}" ${manager[@]} "${server[@]}" 2>/dev/null
  # The servers' sockets go with them; the next round takes fresh displays.
  sleep 1
}
# The exporter's own count of the pages it served.
served() { curl -s "http://127.0.0.1:$eport/metrics" | awk '/^promhttp_metric_handler_requests_total\{code="200"\}/ { print $2 }'; }
if [ -n "$exporterpid" ]; then
  for _ in $(seq 1 50); do [ -n "$(served)" ] && break; sleep 0.1; done
  scraped0=$(served); exporter0=$(oncpu "$exporterpid"); ewall0=$(date +%s%N)
fi
for r in $(seq 0 $((rounds - 1))); do round "$r"; done
if [ -n "$exporterpid" ]; then
  exporter1=$(oncpu "$exporterpid"); ewall1=$(date +%s%N); scraped1=$(served)
fi

# The copies go into the first program of their name.
declare -a copies
for i in "${!names[@]}"; do
  [ "$i" -lt "$listed" ] && { copies[$i]=${copies[$i]:-1}; continue; }
  for j in $(seq 0 $((listed - 1))); do
    if [ "${names[$j]}" = "${names[$i]%%#*}" ]; then
      totc[$j]=$((totc[j] + totc[i])); tots[$j]=$((tots[j] + tots[i]))
      copies[$j]=$((${copies[$j]:-1} + 1))
    fi
  done
done
for j in $(seq 0 $((listed - 1))); do
  totc[$j]=$((totc[j] / copies[j])); tots[$j]=$((tots[j] / copies[j]))
done
names=("${names[@]:0:listed}")

wall=$totwall
printf '%s s measured after %s s warm-up, %s round(s), %s copies of the floor and the default strip, %s%s\n' \
  "$span" "$warmup" "$rounds" "${COPIES:-1}" "$(nproc) CPUs" \
  "$([ "${PIN:-0}" = 1 ] && echo ', each program and its server pinned to one CPU, a CPU further each round')"
printf '%-16s %9s %9s %8s %8s %8s\n' program client% server% client× server× RSS_MB
fc=${totc[0]}; fs=${tots[0]}
[ "$fc" -gt 0 ] && [ "$fs" -gt 0 ] || { echo "error: the floor measured no time" >&2; exit 1; }
rows=()
for i in "${!names[@]}"; do
  dc=${totc[$i]}; ds=${tots[$i]}
  row=$(awk -v n="${names[$i]}" -v dc="$dc" -v ds="$ds" -v fc="$fc" -v fs="$fs" -v w="$wall" -v r="${rss[$i]}" \
    'BEGIN { printf "%-16s %8.3f%% %8.3f%% %8.2f %8.2f %8.1f", n, 100*dc/w, 100*ds/w, dc/fc, ds/fs, r/1024 }')
  echo "$row"
  rows+=("$row")
done

# The default strip's own code: what its link order (cmake/hot-functions.txt) keeps unmapped.
read -r coderss codesize <<<"${code:-0 0}"
printf 'quellix-default: %s KB of its %s KB of code resident (more after code changes: bench/hotorder.sh)\n' "$coderss" "$codesize"
# The exporter scraped by the remote strip (at most twice a second), over the whole comparison.
if [ -n "$exporterpid" ]; then
  awk -v d="$((exporter1 - exporter0))" -v w="$((ewall1 - ewall0))" -v n="$((${scraped1%.*} - ${scraped0%.*} - 1))" 'BEGIN {
    printf "exporter for quellix-remote: %.3f%% of a CPU over %.0f s, %.2f ms CPU per scrape (%d scrapes, %.2f a second)\n",
           100 * d / w, w / 1e9, (n > 0 ? d / n / 1e6 : 0), n, n / (w / 1e9) }'
fi

# Per-frame cost above the floor of the 30 fps strips, and the targets.
frames=$(awk -v w="$wall" 'BEGIN { printf "%d", w / 33.0e6 }')
for i in 1 2 3 4; do
  awk -v n="${names[$i]}" -v dc="${totc[$i]}" -v ds="${tots[$i]}" -v fc="$fc" -v fs="$fs" -v f="$frames" \
    'BEGIN { printf "%s above the floor: %.1f us client + %.1f us server per frame\n", n, (dc-fc)/f/1000, (ds-fs)/f/1000 }'
done
for i in "${!names[@]}"; do
  [ "${names[$i]}" = quellix-baseline ] || continue
  awk -v n="${names[$i]}" -v dc="${totc[$i]}" -v ds="${tots[$i]}" -v fc="$fc" -v fs="$fs" -v f="$frames" \
    -v qc="${totc[3]}" -v qs="${tots[3]}" 'BEGIN { printf "%s above the floor: %.1f us client + %.1f us server per frame\n", n, (dc-fc)/f/1000, (ds-fs)/f/1000
      printf "default strip / baseline strip: client %.3f, server %.3f\n", qc/dc, qs/ds }'
done
# Under a compositor: client, server and compositor, and the translucent strip against the snapshot one.
for i in "${!names[@]}"; do
  [ -n "${under[$i]:-}" ] || continue
  awk -v n="${names[$i]}" -v dc="${totc[$i]}" -v ds="${tots[$i]}" -v dk="${totk[$i]:-0}" -v w="$wall" \
    -v m="${under[$i]%% *}" 'BEGIN { printf "%-16s under %s: client %.3f%%, server %.3f%%, %s %.3f%% (%.1f ms), together %.3f%%\n",
      n, m, 100*dc/w, 100*ds/w, m, 100*dk/w, dk/1e6, 100*(dc+ds+dk)/w }'
done
argb=-1; snap=-1
for i in "${!names[@]}"; do
  [ "${names[$i]}" = quellix-argb ] && argb=$i
  [ "${names[$i]}" = quellix-snapshot ] && snap=$i
done
compared=0
if [ "$argb" -ge 0 ] && [ "$snap" -ge 0 ]; then
  awk -v ac="${totc[$argb]}" -v as="${tots[$argb]}" -v ak="${totk[$argb]:-0}" \
    -v sc="${totc[$snap]}" -v ss="${tots[$snap]}" -v sk="${totk[$snap]:-0}" 'BEGIN {
      printf "translucent / snapshot under the same compositor: client %.2f, server %.2f, compositor %.2f, together %.2f\n",
        ac/sc, as/ss, (sk ? ak/sk : 0), (ac+as+ak)/(sc+ss+sk)
      ok1 = ac <= sc; ok2 = ac+as+ak <= 1.2*(sc+ss+sk)
      printf "%-58s %s\n", "translucent strip: client <= snapshot strip'"'"'s", ok1 ? "met" : "MISSED"
      printf "%-58s %s\n", "translucent strip: client+server+compositor <= 1.2x snapshot", ok2 ? "met" : "MISSED"
      exit !(ok1 && ok2) }' || compared=1
fi
printf '%s\n' "${rows[@]}" | awk '
  { c[$1] = $4; s[$1] = $5; r[$1] = $6 }
  function check(what, ok) { printf "%-58s %s\n", what, ok ? "met" : "MISSED"; if (!ok) missed++ }
  END {
    check("default strip 30 fps: client <= 1.4x, server <= 1.15x, RSS <= 10 MB",
          c["quellix-default"] <= 1.4 && s["quellix-default"] <= 1.15 && r["quellix-default"] <= 10)
    check("every panel hidden 30 fps: RSS <= 10 MB", r["quellix-hidden"] <= 10)
    check("thirteen panels 30 fps: client <= 1.7x, server <= 1.3x", c["quellix-all13"] <= 1.7 && s["quellix-all13"] <= 1.3)
    ok = 1; peers = 0
    for (p in c) if (p !~ /^(floor|wake|quellix)/) { peers++; if (c["quellix-1fps"] >= c[p] || s["quellix-1fps"] >= s[p]) ok = 0 }
    check("1 fps preset below every peer (" peers ") in client and server", ok && peers > 0)
    exit missed > 0
  }'
status=$?
exit $((status || compared))

#!/usr/bin/env bash
# What the running program costs while it watches: the real binary with ten meters whose radio
# (the simulator, on a pseudo-terminal) sends at the 9600-baud line rate, about 11 frames of
# 88 bytes a second. Its share of a core and its resident size are read from /proc over a
# measured span, once with the window hidden and once with the current conditions page shown.
#
#   bench/program-cost.sh [build folder] [seconds measured (60)] [seconds to settle (10)]
#
# The CSV log writes every minute, as a user who logs closely would have it. The program runs on
# a display of its own (Xvfb, with openbox and trayer for its window and tray), since a window
# can only be hidden in a tray: Qt's offscreen platform has none and would keep it shown.
set -euo pipefail
build=${1:-build/bench}
span=${2:-60}
settle=${3:-10}
program=$build/pellucor
reg=$build/tools/pellucor-reg/pellucor-reg
sim=$build/tools/xbee-sim/pellucor-xbee-sim
for f in "$program" "$reg" "$sim"; do
  [ -x "$f" ] || { echo "missing $f: build $build first" >&2; exit 1; }
done
for tool in Xvfb openbox trayer; do
  command -v "$tool" >/dev/null || { echo "missing $tool: install xvfb, openbox and trayer" >&2; exit 1; }
done
ticks=$(getconf CLK_TCK)

# A display with a window manager and a tray, gone with the script.
display_pids=()
stop_display() { kill "${display_pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; }
trap stop_display EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
display_pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
display_pids+=($!)
trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
display_pids+=($!)
sleep 1

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted after
# the command name, which may hold blanks).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

run() {
  local shown=$1 label=$2
  local home
  home=$(mktemp -d)
  mkdir -p "$home/config" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
  local meters=() key=HKCU\\Software\\Brackwen\\Pellucor
  for i in $(seq 1 10); do
    "$reg" add "$key\\KillAWatts\\Meter $i" /v Name /d "Meter $i" /f >/dev/null
    "$reg" add "$key\\KillAWatts\\Meter $i" /v XBeeAddress /d "$i" /f >/dev/null
    meters+=(--meter "$i:$((i * 100))")
  done
  for setting in AutoUpdate:False "ShowAtLaunch:$shown" CSVInterval:60; do
    "$reg" add "$key\\Settings" /v "${setting%%:*}" /d "${setting#*:}" /f >/dev/null
  done

  local out=$home/sim.out
  "$sim" --pty --interval 0.9 "${meters[@]}" >"$out" &
  local sim_pid=$!
  for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
  mkdir -p "$home/config/Brackwen/Pellucor/dosdevices"
  ln -s "$(head -n1 "$out")" "$home/config/Brackwen/Pellucor/dosdevices/com3"

  "$program" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local cpu0 rss0
  cpu0=$(cpu_ticks "$pid")
  rss0=$(rss_kib "$pid")
  sleep "$span"
  local cpu1 rss1
  cpu1=$(cpu_ticks "$pid")
  rss1=$(rss_kib "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  awk -v label="$label" -v d=$((cpu1 - cpu0)) -v t="$ticks" -v s="$span" -v r0="$rss0" -v r1="$rss1" \
    'BEGIN { printf "%-28s %6.3f %% of a core over %d s, resident %.1f -> %.1f MiB\n",
             label, 100 * d / t / s, s, r0 / 1024, r1 / 1024 }'
  rm -rf "$home"
}

run False "window hidden"
run True "current conditions shown"

#!/usr/bin/env bash
# What the real program costs as a player meets it, on a virtual X display with
# software OpenGL: CPU cores (user + system time of every thread per wall second),
# frames per second and peak resident memory (VmHWM), for 20 s of the main menu and
# 20 s of the first wave of a new career with the fire button held. Driven by a real
# X client (xdotool): a fresh profile, so the intro, the name dialog, Start game,
# Next on the career screen and the story cutscene skipped with Escape. With the peer
# installed (chromium-bsu, a Debian arcade shooter) it measures that one the same way,
# unpaced as it runs, in its first level with fire held, and prints the ratios.
# Usage: bench/process_cost.sh [-d :DISPLAY] [-s SECONDS] [-o SHOT_DIR] [-n] BUILD_DIR
#   -d  X display for Xvfb (default :18)    -s  seconds per scene (default 20)
#   -o  screenshots of every step to this folder    -n  leave the peer out
set -euo pipefail
display=:18 seconds=20 shots="" peer=1
while getopts "d:s:o:n" opt; do
  case $opt in
    d) display=$OPTARG ;;
    s) seconds=$OPTARG ;;
    o) shots=$(realpath -m "$OPTARG") ;;
    n) peer=0 ;;
    *) sed -n '10,12p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n '10,12p' "$0"; exit 2; }
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../tools/need_tools.sh"
need_tools Xvfb:xvfb xdotool:xdotool xwd:x11-apps convert:imagemagick cc:gcc
peer_bin=$(command -v chromium-bsu || true)
[ -x /usr/games/chromium-bsu ] && peer_bin=/usr/games/chromium-bsu
[ "$peer" -eq 1 ] && [ -z "$peer_bin" ] && echo "peer not installed (apt-get install chromium-bsu): measuring this program only" && peer=0

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "$shots" ] && mkdir -p "$shots"

# Frames are counted by a preloaded shim around SDL_GL_SwapWindow.
cc -O2 -shared -fPIC -o "$work/frame_counter.so" "$here/frame_counter.c" -ldl
# The program writes its log beside itself: a copy runs in the work folder.
cp "$build"/vantorel "$build"/TQZ.dat* "$build"/TQZ.cfg.static "$work"/
mkdir -p "$work/data/3.60int" "$work/home" "$work/run"
chmod 700 "$work/run"
printf '[Qel]\ndefaultLanguage=0\n[Graphics]\nbFullscreen=No\n' > "$work/data/3.60int/TQZ.cfg"

Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=($xvfb)
sleep 0.5
kill -0 $xvfb 2>/dev/null || { echo "Xvfb could not start on $display (in use?)" >&2; exit 1; }
export DISPLAY=$display XDG_RUNTIME_DIR="$work/run" HOME="$work/home" SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

shot() { [ -z "$shots" ] || xwd -root -silent | convert xwd:- "$shots/$1.png"; }
# Keys and buttons stay down for a few frames, as a person's do.
tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.1; }
click() { xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.1; }
# The program's pointer follows relative motion: into the top left corner first,
# then to the spot.
point() {
  for _ in $(seq 20); do xdotool mousemove_relative -- -60 -60; sleep 0.02; done
  local x=0 y=0
  while [ $x -lt "$1" ] || [ $y -lt "$2" ]; do
    local dx=$(( $1 - x > 40 ? 40 : $1 - x )) dy=$(( $2 - y > 40 ? 40 : $2 - y ))
    xdotool mousemove_relative -- $dx $dy
    x=$((x + dx)) y=$((y + dy))
    sleep 0.02
  done
  sleep 0.2
}
seen_log() { # pattern, seconds
  for _ in $(seq $(( $2 * 10 ))); do
    grep -q "$1" "$work/TQZ.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
wait_log() { seen_log "$1" "$2" || { echo "no \"$1\" in the log after $2 s" >&2; exit 1; }; }

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The part of it in software GL's rasterising threads (llvmpipe-N).
gl_cpu() {
  local sum=0 t
  for t in /proc/"$1"/task/*; do
    grep -q '^llvmpipe' "$t/comm" 2>/dev/null &&
      sum=$((sum + $(sed 's/.*) //' "$t/stat" | awk '{print $12 + $13}')))
  done
  echo $sum
}
frames() { od -An -tu8 "$1" | tr -d ' '; }
now() { date +%s%N; }
hwm() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
# The peak of the whole run, kept across the resets of the scenes' peaks (kB).
run_peak=0
peak() { [ "$1" -gt "$run_peak" ] && run_peak=$1; true; }
# Measures process $1 for the scene length, frames counted in $2; prints
# "cores fps peakMB peakBeforeKB glCores": the peak since the scene began, the
# one before it (of the run so far), and the cores of llvmpipe's threads.
measure() {
  local before
  before=$(hwm "$1")
  echo 5 > "/proc/$1/clear_refs" 2>/dev/null || true # the peak starts over
  local c0 f0 t0 c1 f1 t1 g0 g1
  c0=$(cpu "$1") g0=$(gl_cpu "$1") f0=$(frames "$2") t0=$(now)
  sleep "$seconds"
  c1=$(cpu "$1") g1=$(gl_cpu "$1") f1=$(frames "$2") t1=$(now)
  awk -v c=$((c1 - c0)) -v f=$((f1 - f0)) -v t=$((t1 - t0)) -v hz="$ticks" -v k="$(hwm "$1")" -v b="$before" \
    -v g=$((g1 - g0)) 'BEGIN { s = t / 1e9; printf "%.2f %.1f %.0f %d %.2f\n", c / hz / s, f / s, k / 1024, b, g / hz / s }'
}
# Prints a scene's line and keeps the run's peak.
report() {
  local c f m b g
  read -r c f m b g <<<"$2"
  peak "$b"
  peak $((m * 1024))
  printf '%-28s %5s cores (%5s in llvmpipe) %6s fps %5s MB peak\n' "$1" "$c" "$g" "$f" "$m"
}

# This program.
(cd "$work" && U3_APP_DATA_PATH="$work/data" FRAME_COUNTER_FILE="$work/frames" \
  LD_PRELOAD="$work/frame_counter.so" exec ./vantorel) >"$work/program.out" 2>&1 &
game=$!
pids+=($game)
wait_log "Global initialization complete" 120
wait_log "bTFACTORSupport" 60 # the auto-configuration measured the screen
sleep 1
shot 1-splash
# The splash and the intro are skipped with Space until the name dialog's panel is
# up (told by its colour on the left of the screen).
panel() { xwd -root -silent | convert xwd:- -crop 40x40+130+310 -resize 1x1 -depth 8 txt:- | tail -1 |
  sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\2/p'; }
for i in $(seq 30); do
  g=$(panel)
  [ "${g:-0}" -ge 45 ] && break
  [ "${g:-0}" -lt 25 ] && [ $((i % 3)) -eq 1 ] && tap space
  sleep 0.5
done
[ "${g:-0}" -ge 45 ] || { shot 2-no-name-dialog; echo "the name dialog did not come up" >&2; exit 1; }
sleep 0.5
shot 2-name
for k in b e n c h; do tap $k; done
tap Return
wait_log "Changing profile to 'bench'" 10
sleep 2
shot 3-menu
menu=$(measure $game "$work/frames")
shot 4-menu-end
# Start game, then Next on the career screen (a new mission, rookie); a click that a
# loaded machine let slip is tried again (400,350 is empty on the career screen).
for attempt in 1 2 3; do
  point 400 350; shot 5-start; click
  sleep 2
  point 700 550; shot 6-career; click
  seen_log "Play!" 15 && break
  [ $attempt -lt 3 ] || { echo "the game did not start" >&2; exit 1; }
done
sleep 2
shot 7-cutscene
tap Escape                    # the story so far
sleep 4
shot 8-wave
xdotool mousedown 1           # fire held
wave=$(measure $game "$work/frames")
shot 9-wave-end
xdotool mouseup 1
kill "$game"

# A fresh profile's settings pace the game at maxFps = 100 frames per second.
echo "${seconds} s per scene, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), paced rate 100 fps"
report "program main menu" "$menu"
report "program first wave, firing" "$wave"
program_peak=$((run_peak / 1024))
echo "program peak over the whole run: $program_peak MB"

if [ "$peer" -eq 1 ]; then
  FRAME_COUNTER_FILE="$work/peer_frames" LD_PRELOAD="$work/frame_counter.so" \
    "$peer_bin" -w -v 2 >"$work/peer.out" 2>&1 &
  other=$!
  pids+=($other)
  sleep 5
  shot 10-peer-menu
  tap Return                  # new game
  sleep 3
  xdotool keydown space       # fire held
  theirs=$(measure $other "$work/peer_frames")
  shot 11-peer-wave
  xdotool keyup space
  kill "$other"
  run_peak=0
  report "peer first level, firing" "$theirs"
  echo "peer peak over the whole run: $((run_peak / 1024)) MB"
  read -r c1 _ _ <<<"$wave"
  read -r c2 _ _ <<<"$theirs"
  awk -v a="$c1" -v b="$c2" -v m="$program_peak" -v n="$((run_peak / 1024))" \
    'BEGIN { printf "ratio program / peer: %.2f x the cores, %.2f x the peak memory\n", a / b, m / n }'
fi

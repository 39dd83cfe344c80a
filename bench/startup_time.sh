#!/usr/bin/env bash
# Times the real program from launch to its first frame ("Entering game loop." in
# the log), headless on software OpenGL. Usage: bench/startup_time.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy U3_APP_DATA_PATH="$data"

for i in $(seq "$runs"); do
  rm -f "$build/TQZ.log"
  start=$(date +%s%N)
  "$build/vantorel" &
  pid=$!
  until grep -q "Entering game loop." "$build/TQZ.log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "program ended before its first frame"; exit 1; }
    sleep 0.002
  done
  end=$(date +%s%N)
  kill -TERM "$pid"; wait "$pid" || true
  echo "run $i: $(( (end - start) / 1000000 )) ms to the first frame"
done

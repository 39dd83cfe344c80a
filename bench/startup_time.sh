#!/usr/bin/env bash
# Times the real program, headless on software OpenGL, from launch to its first frame
# ("Entering game loop." in the log) and to the end of loading (the front end built,
# "Global initialization complete"), with the average loader step between them.
# Usage: bench/startup_time.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
steps=243
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy U3_APP_DATA_PATH="$data" XDG_RUNTIME_DIR="$data"
# A language already chosen, so loading runs straight through.
mkdir -p "$data/3.60int"
printf '[Qel]\ndefaultLanguage=0\n' > "$data/3.60int/TQZ.cfg"

now_ns() { date +%s%N; }
for i in $(seq "$runs"); do
  rm -f "$build/TQZ.log"
  start=$(now_ns)
  "$build/vantorel" &
  pid=$!
  first=
  until grep -q "Global initialization complete" "$build/TQZ.log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "program ended before the end of loading"; exit 1; }
    if [ -z "$first" ] && grep -q "Entering game loop." "$build/TQZ.log" 2>/dev/null; then first=$(now_ns); fi
    sleep 0.002
  done
  end=$(now_ns)
  kill -TERM "$pid"; wait "$pid" || true
  first=${first:-$end}
  echo "run $i: $(( (first - start) / 1000000 )) ms to the first frame," \
       "$(( (end - start) / 1000000 )) ms to the end of loading," \
       "$(( (end - first) / 1000 / steps )) us per loader step on average"
done

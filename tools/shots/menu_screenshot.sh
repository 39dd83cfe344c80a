#!/usr/bin/env bash
# Shows the real program's main menu in one language on a virtual X display and saves
# what the window shows as a PNG: evidence that the screens draw that language's texts.
# Usage: tools/shots/menu_screenshot.sh BUILD_DIR LANGUAGE(0-6) OUT.png [NAME]
# Without NAME the picture shows the first start's name dialog; with NAME the name is
# typed into it (a real X client's quick key taps) and the picture shows the main menu
# that greets that player.
# Needs xvfb, x11-apps, netpbm and xdotool (installed by the script when missing).
set -euo pipefail
build=$(cd "$1" && pwd)
language=$2
out=$(realpath -m "$3")
name=${4:-}
. "$(dirname "$0")/../need_tools.sh"
need_tools Xvfb:xvfb xwd:x11-apps pnmtopng:netpbm xdotool:xdotool

work=$(mktemp -d)
game="" xvfb=""
# The game closes (and saves) while its display is still there; then the display goes.
trap '[ -z "$game" ] || { kill $game 2>/dev/null; wait $game 2>/dev/null; }; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
# The program reads its archives and static settings beside itself: run a copy whose
# static settings pick the one language.
cp "$build"/vantorel "$build"/TQZ.dat* "$work"/
sed -e 's/^bMultilanguage=.*/bMultilanguage=No/' -e "s/^singleLanguage=.*/singleLanguage=$language/" \
  "$build/TQZ.cfg.static" > "$work/TQZ.cfg.static"
mkdir -p "$work/data/3.60int"
printf '[Qel]\ndefaultLanguage=%s\n[Graphics]\nbFullscreen=No\n' "$language" > "$work/data/3.60int/TQZ.cfg"

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy U3_APP_DATA_PATH="$work/data" XDG_RUNTIME_DIR="$work/data"
(cd "$work" && exec ./vantorel) >/dev/null 2>&1 &
game=$!
for _ in $(seq 120); do
  grep -q "Global initialization complete" "$work/TQZ.log" 2>/dev/null && break
  sleep 0.5
done
# The auto-configuration, the splash and the intro (90 s) end by themselves: a display
# without a window manager does not reliably hand the window the keyboard, so no key
# is relied on.
sleep 100
if [ -n "$name" ]; then
  xdotool type --delay 30 "$name"
  xdotool key --delay 0 Return
  for _ in $(seq 20); do
    grep -q "Changing profile to" "$work/TQZ.log" 2>/dev/null && break
    sleep 0.5
  done
  sleep 6 # the main menu's subtitle unfolds after the dialog closes
fi
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out"
echo "$out"

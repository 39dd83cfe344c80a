#!/usr/bin/env bash
# Runs the real program headless and checks how it starts and stops.
#   program_test.sh PROGRAM sigterm   start, load to the main menu, run a second, SIGTERM,
#                                     clean exit with no fault in the log
#   program_test.sh PROGRAM stop      a second start with -U3stop closes the first
#   program_test.sh PROGRAM stopnone  -U3stop with nothing running ends at once
#   program_test.sh PROGRAM nodisplay started with no display at all: says so and
#                                     ends at once with status 1, holding no lock
#   program_test.sh PROGRAM fullscreen WxH [windowed]
#                                     on a bare X server (Xvfb, no window manager) of
#                                     that size the full-screen window covers the
#                                     screen from its origin; with "windowed" the
#                                     program starts in a window and the game's
#                                     settings turn it full screen while it loads.
#                                     Status 77 (skipped) without Xvfb or xwininfo.
set -u

program=$1
mode=$2
folder=$(dirname "$program")
log="$folder/TQZ.log"

work=$(mktemp -d)
chmod 700 "$work"
trap 'kill -KILL ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export U3_APP_DATA_PATH="$work"
# The lock file goes here too, so no instance outside the test is ever found.
export XDG_RUNTIME_DIR="$work"
# In a sanitizer build, the GL driver's allocations are reported as leaks from
# modules already unloaded, which cannot be told apart; every other error still
# fails the run. The unit tests check the program's own code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
    echo "FAIL: $*" >&2
    if [ -f "$log" ]; then
        echo "--- $log" >&2
        cat "$log" >&2
    fi
    exit 1
}

now_ms() { date +%s%3N; }

# Waits up to $2 seconds for the log to hold $1.
wait_for_line() {
    local deadline=$(( $(now_ms) + $2 * 1000 ))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        [ -f "$log" ] && grep -qF -- "$1" "$log" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Waits up to $2 seconds for process $1 to end; its status in $status.
wait_for_exit() {
    local deadline=$(( $(now_ms) + $2 * 1000 ))
    while kill -0 "$1" 2>/dev/null; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    wait "$1"
    status=$?
    return 0
}

# Every line given, in this order, each as the text after the time stamp.
expect_in_order() {
    awk -v want="$(printf '%s\n' "$@")" '
        BEGIN { n = split(want, lines, "\n"); i = 1 }
        { sub(/\r$/, ""); sub(/^[^\t]*\t/, "") }
        i <= n && index($0, lines[i]) == 1 { i++ }
        END { if (i <= n) { print "missing or out of order: " lines[i] > "/dev/stderr"; exit 1 } }
    ' "$log" || fail "log lines"
}

start_program() {
    rm -f "$log"
    "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    wait_for_line "Entering game loop." 30 || fail "the program did not reach its game loop"
}

expect_clean_log() {
    local numbered=()
    for i in $(seq 1 14); do numbered+=("Qel::~Qel(): $i..."); done
    expect_in_order \
        "Application: TQZ version 3.60int" \
        "Executing " \
        "Log file: " \
        "Log date: " \
        "Qel::Qel(): Started." \
        "WMhooks::doFrame(): Entering game loop." \
        "Qel::~Qel(): Initiating shutdown..." \
        "${numbered[@]}" \
        "Qel::~Qel(): Done. Clean exit."
}

# No line of the log reports a fault.
expect_no_faults() {
    local fault
    for fault in "Error:" "Forced exit." "Assertion failed" "WARNING" "Warning" "Unhandled exception"; do
        grep -qF -- "$fault" "$log" && fail "the log reports a fault: $fault"
    done
    return 0
}

case "$mode" in
sigterm)
    # A language chosen at an earlier start, so loading runs straight to the menu.
    mkdir -p "$work/3.60int"
    printf '[Qel]\ndefaultLanguage=0\n' >"$work/3.60int/TQZ.cfg"
    start_program
    wait_for_line "Global initialization complete" 60 || fail "loading did not reach the main menu"
    sleep 1
    kill -TERM "$pid"
    wait_for_exit "$pid" 20 || fail "no exit after SIGTERM"
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status"
    expect_clean_log
    expect_no_faults
    for file in TQZ.cfg TQZ.hst TQZ.pro; do
        [ -s "$work/3.60int/$file" ] || fail "$file was not written"
    done
    ;;
stop)
    start_program
    first=$pid
    started=$(now_ms)
    "$program" -x -U3stop >"$work/stop.out" 2>&1
    stopper=$?
    took=$(( $(now_ms) - started ))
    [ "$stopper" -eq 0 ] || fail "the stopping start exited with $stopper"
    # It waits 2 s for the running one, which is gone by then.
    [ "$took" -ge 1900 ] || fail "the stopping start returned after $took ms"
    [ "$took" -lt 10000 ] || fail "the stopping start took $took ms"
    kill -0 "$first" 2>/dev/null && fail "the running instance was still there after 2 s"
    wait "$first"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the closed instance exited with $status"
    expect_clean_log
    ;;
stopnone)
    rm -f "$log"
    started=$(now_ms)
    "$program" -U3stop >"$work/stdout" 2>&1
    status=$?
    took=$(( $(now_ms) - started ))
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ "$took" -lt 1500 ] || fail "took $took ms with nothing to stop"
    [ -f "$log" ] && fail "a log was written although nothing started"
    ;;
nodisplay)
    rm -f "$log"
    started=$(now_ms)
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        timeout -s KILL 20 "$program" >"$work/stdout" 2>"$work/stderr"
    status=$?
    took=$(( $(now_ms) - started ))
    [ "$status" -eq 1 ] || fail "exit status $status"
    grep -qxF "No display found: set DISPLAY (X11) or WAYLAND_DISPLAY." "$work/stderr" ||
        fail "no display message on standard error: $(cat "$work/stderr")"
    [ "$took" -lt 5000 ] || fail "took $took ms to give up"
    leftover=$(find "$work" -name '*.lock')
    [ -z "$leftover" ] || fail "a lock was left behind: $leftover"
    ;;
fullscreen)
    size=$3
    for tool in Xvfb xwininfo; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
    done
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    trap 'kill -KILL ${pid:-} 2>/dev/null; kill ${xvfb:-} 2>/dev/null; rm -rf "$work"' EXIT
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    unset SDL_VIDEODRIVER
    mkdir -p "$work/3.60int"
    printf '[Qel]\ndefaultLanguage=0\n' >"$work/3.60int/TQZ.cfg"
    [ "${4:-}" = windowed ] && printf '[QelGraphics]\nbFullScreen=No\n' >>"$work/3.60int/TQZ.cfg"
    start_program
    # The game's settings are applied as loading ends.
    wait_for_line "Global initialization complete" 60 || fail "loading did not reach the main menu"
    # The window as the X server has it: "WxH+X+Y" in the root window's tree.
    want="${size}+0+0"
    deadline=$(( $(now_ms) + 5000 ))
    while :; do
        geometry=$(xwininfo -root -tree | awk '/"Vantorel Dunmere"/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { print $i; exit } }')
        [ "$geometry" = "$want" ] && break
        [ "$(now_ms)" -lt "$deadline" ] || fail "the window is at $geometry, not $want"
        sleep 0.1
    done
    kill -TERM "$pid"
    wait_for_exit "$pid" 20 || fail "no exit after SIGTERM"
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "ok: $mode"

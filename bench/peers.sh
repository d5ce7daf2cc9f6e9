#!/usr/bin/env bash
# Talvex beside the general editors Debian ships, in one run, each program
# whole under its own virtual display and with a fresh home and XDG state
# (a journal or session left by an earlier run would put a question in
# front of the window and take the keys):
#   - start without a file: CPU of all threads until the window is shown
#     and idle, and resident memory then (current and peak);
#   - per key: CPU per key of 300 keys typed 40 ms apart at the end of FILE.
# Installs mousepad and featherpad when they are missing; needs xvfb-run,
# xdotool and perf. With PEERS_PERF=FOLDER, perf records each program over
# the keys into FOLDER/NAME.data.
#   bench/peers.sh TALVEX_PROGRAM FILE [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
talvex="$(realpath "$1")"
file="$(realpath "$2")"
rounds="${3:-1}"
# shellcheck source=../tools/packages.sh
source "$here/tools/packages.sh"
ensure_packages mousepad featherpad xvfb xauth xdotool linux-perf bc

work="$(mktemp -d)"
trap 'stop_program; rm -rf "$work"' EXIT
cp --reflink=auto "$file" "$work/doc.txt"
cat "$work/doc.txt" > /dev/null # cached for every program alike

# shellcheck source=process_cpu.sh
source "$(dirname "$0")/process_cpu.sh"
kib() { sed -n "s/^$1:\s*\([0-9]*\) kB/\1/p" /proc/"$pid"/status; }

pid=""
runner=""
stop_program() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null || true
    [ -n "$runner" ] && wait "$runner" 2> /dev/null || true
    pid=""
    runner=""
}

# Starts the program (arguments follow) with a fresh home under its own
# display; sets pid, window, DISPLAY and XAUTHORITY.
start_program() {
    local home="$work/home.$RANDOM"
    mkdir -p "$home"/{config,data,state,cache,runtime}
    chmod 700 "$home/runtime"
    rm -f "$work/pid"
    cat > "$work/inner.sh" <<'INNER'
"$@" > /dev/null 2> "${PEERS_STDERR:-/dev/null}" &
echo $! > "$WORK/pid"
wait
INNER
    WORK="$work" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
        NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
        env -u DBUS_SESSION_BUS_ADDRESS xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/inner.sh" "$@" &
    runner=$!
    while [ ! -s "$work/pid" ]; do sleep 0.02; done
    pid="$(cat "$work/pid")"
    while ! grep -q '^DISPLAY=' /proc/"$pid"/environ 2> /dev/null; do sleep 0.02; done
    DISPLAY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^DISPLAY=//p')"
    XAUTHORITY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^XAUTHORITY=//p')"
    export DISPLAY XAUTHORITY
    window="$(xdotool search --sync --onlyvisible --pid "$pid" 2> /dev/null | head -1)"
    wait_idle "$pid"
}

measure_start() { # name, program...
    local name="$1"
    shift
    start_program "$@"
    local cpu
    cpu="$(cpu_ns "$pid")"
    printf '%-10s start: %6.1f ms CPU, %6.1f MB resident (peak %6.1f MB)\n' "$name" \
        "$(echo "scale=3; $cpu / 1000000" | bc)" "$(echo "scale=3; $(kib VmRSS) / 1024" | bc)" \
        "$(echo "scale=3; $(kib VmHWM) / 1024" | bc)"
    stop_program
}

measure_keys() { # name, program...
    local name="$1"
    shift
    start_program "$@" "$work/doc.txt"
    xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window" 2> /dev/null || true
    xdotool key --window "$window" ctrl+End
    wait_idle "$pid"
    local keys before after recorder=""
    keys="$(printf 'a%.0s' $(seq 300))"
    if [ -n "${PEERS_PERF:-}" ]; then
        mkdir -p "$PEERS_PERF"
        perf record -F 2999 -g -p "$pid" -o "$PEERS_PERF/$name.data" 2> /dev/null &
        recorder=$!
        sleep 0.5
    fi
    before="$(cpu_ns "$pid")"
    xdotool type --window "$window" --delay 40 "$keys"
    wait_idle "$pid"
    after="$(cpu_ns "$pid")"
    if [ -n "$recorder" ]; then
        kill -INT "$recorder"
        wait "$recorder" || true
    fi
    printf '%-10s per key: %.3f ms CPU (300 keys at the end of %s bytes)\n' "$name" \
        "$(echo "scale=4; ($after - $before) / 300 / 1000000" | bc)" "$(stat -c %s "$work/doc.txt")"
    stop_program
}

# PEERS_ONLY=NAME measures that program alone.
only="${PEERS_ONLY:-}"
for round in $(seq "$rounds"); do
    echo "round $round"
    for what in measure_start measure_keys; do
        [ -z "$only" ] || [ "$only" = talvex ] && $what talvex "$talvex"
        [ -z "$only" ] || [ "$only" = mousepad ] && $what mousepad mousepad --disable-server
        [ -z "$only" ] || [ "$only" = featherpad ] && $what featherpad featherpad
    done
done

#!/usr/bin/env bash
# Whole-process figures of the real program on one file, under a virtual
# display: the CPU time and peak memory of opening it, beside `wc -l` on the
# same cached file in the same run, then the CPU time of single interactions
# driven with xdotool (the first key after Ctrl+Home, Ctrl+End and a key,
# Page Down, a caret blink, 300 keys typed at the end). Needs xvfb-run,
# xdotool and perf; with TALVEX_PERF=FILE, perf records the 300 keys.
#   bench/whole_process.sh PROGRAM FILE
set -euo pipefail
program="$1"
file="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp --reflink=auto "$file" "$work/doc.txt"
cat "$work/doc.txt" > /dev/null # cached, as for wc -l

# shellcheck source=process_cpu.sh
source "$(dirname "$0")/process_cpu.sh"
ms() { echo "scale=1; $1 / 1000000" | bc; }

wc_ms="$(perf stat -x, -e task-clock wc -l "$work/doc.txt" 2>&1 > /dev/null | cut -d, -f1)"
echo "wc -l: ${wc_ms} ms CPU ($(stat -c %s "$work/doc.txt") bytes)"

export DISPLAY_SCRIPT="$work/inner.sh"
cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
"$PROGRAM" "$DOC" &
pid=$!
echo "$pid" > "$WORK/pid"
wait "$pid" || true
INNER
PROGRAM="$program" DOC="$work/doc.txt" WORK="$work" \
    xvfb-run -a -s "-screen 0 1280x900x24" /usr/bin/time -v -o "$work/time.txt" \
    bash "$work/inner.sh" &
runner=$!
while [ ! -s "$work/pid" ]; do sleep 0.05; done
pid="$(cat "$work/pid")"
sleep 0.5
DISPLAY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^DISPLAY=//p')"
XAUTHORITY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^XAUTHORITY=//p')"
export DISPLAY XAUTHORITY
window="$(xdotool search --sync --onlyvisible --pid "$pid" --name Talvex | head -1)"
wait_idle "$pid"
open_ns="$(cpu_ns "$pid")"
echo "open: $(ms "$open_ns") ms CPU, $(echo "scale=1; $open_ns / 10000 / ($wc_ms * 100)" | bc) x wc -l"

interaction() { # name, xdotool arguments...
    local name="$1" before after
    shift
    wait_idle "$pid"
    before="$(cpu_ns "$pid")"
    xdotool "$@"
    wait_idle "$pid"
    after="$(cpu_ns "$pid")"
    # The idle wait itself costs the process nothing but caret blinks.
    echo "$name: $(ms $((after - before))) ms CPU"
}
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
interaction "caret blinks over 1 s (idle)" sleep 1
interaction "Ctrl+End" key --window "$window" ctrl+End
interaction "first key at the end" type --window "$window" x
interaction "Ctrl+Home" key --window "$window" ctrl+Home
interaction "first key after Ctrl+Home" type --window "$window" x
interaction "Page Down" key --window "$window" Next
interaction "Ctrl+End again" key --window "$window" ctrl+End
interaction "key at the end again" type --window "$window" y
keys="$(printf 'a%.0s' $(seq 300))"
wait_idle "$pid"
if [ -n "${TALVEX_PERF:-}" ]; then
    perf record -F 2999 -g -p "$pid" -o "$TALVEX_PERF" 2> /dev/null &
    recorder=$!
    sleep 0.5
fi
before="$(cpu_ns "$pid")"
xdotool type --window "$window" --delay 5 "$keys"
wait_idle "$pid"
after="$(cpu_ns "$pid")"
if [ -n "${TALVEX_PERF:-}" ]; then
    kill -INT "$recorder"
    wait "$recorder" || true
fi
echo "300 keys at the end: $(echo "scale=3; ($after - $before) / 300 / 1000000" | bc) ms CPU a key"
kill "$pid"
wait "$runner" || true
grep -E "Maximum resident" "$work/time.txt" | sed 's/^\s*/peak memory: /'

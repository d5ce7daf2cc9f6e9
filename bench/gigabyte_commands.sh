#!/usr/bin/env bash
# The long whole-text commands of the real program on a 1000 MiB
# Windows-1251 CR LF file, whole process under a virtual display, driven
# with xdotool as a user would:
#   open (the file on the command line), Replace All through the Replace
#   dialog ("ст" -> "СТ", typed as "st" and "ST" in the Russian mode),
#   Undo, Redo, Save (Ctrl+S, into the same temporary folder), Find of a
#   word only on the last line through the Find dialog, F3 once more
#   from the top, then Select All with a key typed over it, its Undo and
#   its Redo.
# For each step: wall time until done (done = the end of the last 50 ms in
# which the process ran 10 ms or a thread waited for the disk, followed by
# a second without such and 300 ms with under 10 ms of CPU),
# the CPU of the whole process and of its GUI thread, the longest the
# window left an X event unanswered (a _NET_WM_PING every 20 ms), resident
# memory after and its peak (VmHWM, reset before each step); and the time
# until only the recovery journal's thread still works (after a whole-text
# step it writes the whole text, half a second later). Beside each
# step, in the same run, its floor: `wc -l` of the cached file for open;
# one read() of the file into freshly allocated memory (a small C++ helper)
# for Replace All; `dd bs=1M conv=fsync` of the file into the same folder
# for Save; for Find, a scan of the file's bytes in memory through a
# 256-byte fold table, since the search is case-blind (memchr is the floor
# of a search with Match case).
# Without FILE it makes the file (Russian prose, lines of 40-85 bytes, the
# word "Финал" only on the last line); a FILE without that last line gets
# it added to the copy. Screenshots of every step are kept in GIB_SHOTS
# (default: a new folder under /tmp, named at the end). Takes minutes and
# about 3 GiB of memory; not part of the test suite. GIB_MIB=N makes an
# N MiB file instead; GIB_TRACE=1 prints each 50 ms sample with the threads
# that worked in it; GIB_RUNNING_SHOTS="0.5 2" takes screenshots that many
# seconds into the opening and into Replace All (default 1).
#   bench/gigabyte_commands.sh PROGRAM [FILE]
set -euo pipefail
export LC_NUMERIC=C
here="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "$1")"
source_file="${2:+$(realpath "$2")}"
# shellcheck source=../tools/packages.sh
source "$here/tools/packages.sh"
ensure_packages xvfb xauth xdotool imagemagick g++ libx11-dev python3

work="$(mktemp -d)"
shots="${GIB_SHOTS:-$(mktemp -d /tmp/gigabyte_shots.XXXX)}"
mkdir -p "$shots"
pid=""
runner=""
probe=""
stop_all() {
    [ -n "$probe" ] && kill "$probe" 2> /dev/null || true
    [ -n "$pid" ] && kill "$pid" 2> /dev/null || true
    [ -n "$runner" ] && wait "$runner" 2> /dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT

# The count of "ст" in any case, of them as "СТ", and the digest of the
# text with every one written "ст": the saved text must have the same
# digest and all of them as "СТ".
pairs_and_digest() { # file
    python3 - "$1" << 'PAIRS'
import hashlib, sys
text = open(sys.argv[1], "rb").read()
pairs = {p: text.count(p) for p in (b"\xf1\xf2", b"\xf1\xd2", b"\xd1\xf2", b"\xd1\xd2")}
for p in pairs:  # с/С never stands where т/Т does, so the pairs cannot overlap
    text = text.replace(p, b"\xf1\xf2")
print(sum(pairs.values()), pairs[b"\xd1\xd2"], hashlib.sha256(text).hexdigest())
PAIRS
}

g++ -O2 -o "$work/floor" "$here/bench/gigabyte_floor.cpp"
cc -O2 -o "$work/window_ping" "$here/bench/window_ping.c" -lX11
doc="$work/doc.txt"
marker=$'\xd4\xe8\xed\xe0\xeb' # "Финал" in Windows-1251
if [ -z "$source_file" ]; then
    "$work/floor" make "$doc" "${GIB_MIB:-1000}"
else
    cp --reflink=auto "$source_file" "$doc"
    if ! tail -n 1 "$doc" | LC_ALL=C grep -q "^$marker"; then
        printf '\r\n%s, the last line.\r\n' "$marker" >> "$doc"
        echo "added a last line with the word to find to the copy"
    fi
fi
find_lines="$(LC_ALL=C grep -c -a -e "$marker" -e $'\xf4\xe8\xed\xe0\xeb' -e $'\xd4\xc8\xcd\xc0\xcb' "$doc" || true)"
[ "$find_lines" = 1 ] || { echo "the word to find is on $find_lines lines, not only the last" >&2; exit 1; }
size="$(stat -c %s "$doc")"
read -r pairs _ digest < <(pairs_and_digest "$doc")
[ "$pairs" -gt 0 ] || { echo "the file holds no \"ст\" for Replace All to replace" >&2; exit 1; }
echo "file: $size bytes, $(wc -l < "$doc") lines, $pairs \"ст\" in any case"

# --- measuring the process, without forking in the loops -----------------

now_us() { now="${EPOCHREALTIME/./}"; }

process_ticks() { # utime + stime of all threads, the ended ones too
    local line fields
    read -r line < /proc/"$pid"/stat
    read -ra fields <<< "${line##*) }"
    ticks=$((fields[11] + fields[12]))
}

gui_ns() { read -r gui _ < /proc/"$pid"/task/"$pid"/schedstat; }

memory_kib() { # sets rss and hwm
    local key value _
    while read -r key value _; do
        case "$key" in
            VmRSS:) rss="$value" ;;
            VmHWM:) hwm="$value" ;;
        esac
    done < /proc/"$pid"/status
}

declare -A seen=()
# A thread or the process works in a 50 ms sample when it runs 10 ms of it:
# a caret blink on the busy machine costs up to 9 ms, answering the pings
# about 0.5 ms.
working_ns=10000000
# One sample: `grew` = nanoseconds the threads ran since the last sample,
# `waiting` = 1 when a thread sleeps uninterruptibly (the disk), `others` =
# 1 when a thread other than the recovery journal's worked or waited so.
sample() {
    local file tid ran line state name
    declare -A current=()
    grew=0
    waiting=0
    others=0
    busiest=""
    for file in /proc/"$pid"/task/*/schedstat; do
        read -r ran _ 2> /dev/null < "$file" || continue
        tid="${file%/schedstat}"
        tid="${tid##*/}"
        current[$tid]="$ran"
        grew=$((grew + ran - ${seen[$tid]:-0}))
        state=""
        if read -r line 2> /dev/null < /proc/"$pid"/task/"$tid"/stat; then
            state="${line##*) }"
            state="${state%% *}"
            [ "$state" = D ] && waiting=1
        fi
        if [ $((ran - ${seen[$tid]:-0})) -ge "$working_ns" ] || [ "$state" = D ]; then
            read -r name 2> /dev/null < /proc/"$pid"/task/"$tid"/comm || name="?"
            [ "$name" = journal ] || others=1
            busiest+=" $name:$(((ran - ${seen[$tid]:-0}) / 1000000))ms$state"
        fi
    done
    seen=()
    for tid in "${!current[@]}"; do seen[$tid]="${current[$tid]}"; done
}

# Waits until the process is idle; sets done_us to the end of the last
# 50 ms in which it worked or waited for the disk,
# and result_us to the same without the recovery journal's thread.
wait_done() { # start_us
    local recent=() i quiet
    done_us="$1"
    result_us="$1"
    sample
    while :; do
        sleep 0.05
        sample
        now_us
        recent+=("$grew")
        [ -n "${GIB_TRACE:-}" ] && echo "trace $(((now - $1) / 1000)) ms: ran $((grew / 1000)) us, disk wait $waiting;$busiest" >&2
        [ "${#recent[@]}" -gt 6 ] && recent=("${recent[@]:1}")
        [ "$others" = 1 ] && result_us="$now"
        if [ "$grew" -ge "$working_ns" ] || [ "$waiting" = 1 ]; then
            done_us="$now"
            continue
        fi
        [ "${#recent[@]}" -lt 6 ] && continue
        quiet=0
        for i in "${recent[@]}"; do quiet=$((quiet + i)); done
        # Idle: under 10 ms in the last 300 ms (2 ms as bench/process_cpu.sh
        # waits, and the pings), and no work for a second, longer than the
        # recovery journal waits before it writes.
        [ "$quiet" -lt 10000000 ] && [ $((now - done_us)) -ge 1000000 ] && break
    done
    idle_us="$now"
}

shot() { import -window root "$shots/$1.png"; }

# Screenshots while a step runs, GIB_RUNNING_SHOTS seconds after its start
# (default 1), in the background, each named by when it was taken (a shot
# takes a while on the busy machine); sets shooter.
shots_while() { # name start_us
    local name="$1" from="$2"
    (
        for at in ${GIB_RUNNING_SHOTS:-1}; do
            now_us
            pause="$(echo "scale=3; ($from + $at * 1000000 - $now) / 1000000" | bc)"
            [ "${pause:0:1}" = - ] || sleep "$pause"
            now_us
            shot "$name-at-$(((now - from) / 1000))ms"
        done
    ) &
    shooter=$!
}

focus() { xdotool windowfocus --sync "$1"; }

dialog() { # title: the visible dialog of the program with that title
    xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$1\$" | head -1
}

rows="$work/rows"
: > "$rows"
# Resets the peak, notes the counters, runs the command that starts the
# step and waits until it is done; then appends the step's row.
step() { # name floor_name floor_wall_ms floor_cpu_ms command...
    local name="$1" floor="$2" floor_wall="$3" floor_cpu="$4"
    shift 4
    echo 5 > /proc/"$pid"/clear_refs
    process_ticks
    local ticks_before="$ticks"
    gui_ns
    local gui_before="$gui"
    now_us
    local start="$now"
    "$@"
    wait_done "$start"
    [ -n "${GIB_TRACE:-}" ] && echo "trace $name done; state folder $(du -sh "$home/state" | cut -f1)" >&2
    record "$name" "$start" "$ticks_before" "$gui_before" "$floor" "$floor_wall" "$floor_cpu"
}

record() { # name start_us ticks_before gui_before floor floor_wall_ms floor_cpu_ms
    process_ticks
    gui_ns
    memory_kib
    local held
    held="$(awk -v from="$(($2 / 1000))" -v to="$((idle_us / 1000))" \
        '$1 * 1000 >= from && $1 * 1000 <= to && $2 > max { max = $2 } END { printf "%.0f", max }' "$work/pings")"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$(((done_us - $2) / 1000))" \
        "$(((ticks - $3) * 1000 / $(getconf CLK_TCK)))" "$(((gui - $4) / 1000000))" "$held" \
        "$((rss / 1024))" "$((hwm / 1024))" "$5" "$6" "$7" "$(((result_us - $2) / 1000))" >> "$rows"
}

timed() { # sets floor_wall and floor_cpu (ms) of a command, output dropped
    local before_us
    now_us
    before_us="$now"
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" > /dev/null
    now_us
    floor_wall=$(((now - before_us) / 1000))
    floor_cpu="$(awk '{ printf "%.0f", ($1 + $2) * 1000 }' "$work/time")"
}


machine_busy() { # jiffies busy and total of all CPUs
    local _cpu user nice system idle iowait irq softirq steal _rest
    read -r _cpu user nice system idle iowait irq softirq steal _rest < /proc/stat
    busy=$((user + nice + system + irq + softirq + steal))
    total=$((busy + idle + iowait))
}

# --- the run ---------------------------------------------------------------

cat "$doc" > /dev/null # cached, as for wc -l
timed wc -l "$doc"
open_floor=("wc -l" "$floor_wall" "$floor_cpu")

load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
machine_busy
busy_start="$busy"
total_start="$total"
home="$work/home"
mkdir -p "$home"/{config,data,state,cache,runtime}
chmod 700 "$home/runtime"
cat > "$work/inner.sh" << 'INNER'
(
    echo "${EPOCHREALTIME/./}" > "$WORK/started"
    exec "$@" > "$WORK/program.log" 2>&1
) &
echo $! > "$WORK/pid"
wait
INNER
WORK="$work" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE='' NO_AT_BRIDGE=1 \
    env -u DBUS_SESSION_BUS_ADDRESS xvfb-run -a -s "-screen 0 1280x900x24" \
    bash "$work/inner.sh" "$program" "$doc" &
runner=$!
while [ ! -s "$work/pid" ] || [ ! -s "$work/started" ]; do sleep 0.01; done
pid="$(cat "$work/pid")"
started="$(cat "$work/started")"
while ! grep -q '^DISPLAY=' /proc/"$pid"/environ 2> /dev/null; do sleep 0.01; done
DISPLAY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^DISPLAY=//p')"
XAUTHORITY="$(tr '\0' '\n' < /proc/"$pid"/environ | sed -n 's/^XAUTHORITY=//p')"
export DISPLAY XAUTHORITY
window=""
while [ -z "$window" ]; do
    window="$(xdotool search --all --onlyvisible --pid "$pid" --name Talvex 2> /dev/null | head -1 || true)"
    [ -n "$window" ] || sleep 0.05
done
now_us
shown_us="$now"
shown_ms=$(((now - started) / 1000))
: > "$work/pings"
"$work/window_ping" "$window" "$work/pings" &
probe=$!
shot 1-open-early
shots_while 1-open-running "$started"
wait_done "$started"
[ "$done_us" -lt "$shown_us" ] && done_us="$shown_us" # a small file is read by then
[ "$result_us" -lt "$shown_us" ] && result_us="$shown_us"
record open "$started" 0 0 "${open_floor[@]}"
wait "$shooter"
shot 2-open-done
focus "$window"
xdotool key ctrl+r # the Russian mode, whatever the settings said

# Replace All: the keys reach the dialog only once it has the focus.
xdotool key ctrl+h
replace="$(dialog Replace)"
focus "$replace"
xdotool type --delay 40 st
xdotool key Tab
xdotool type --delay 40 ST
sleep 0.3
shot 3-replace-dialog
"$work/floor" read "$doc" > "$work/floor.out"
read -r floor_wall floor_cpu < "$work/floor.out"
now_us
shots_while 4-replace-running "$now"
step "Replace All" "read into fresh memory" "${floor_wall%.*}" "${floor_cpu%.*}" xdotool key alt+a
wait "$shooter"
shot 5-replace-done
focus "$replace"
xdotool key Escape
focus "$window"

step Undo "-" "" "" xdotool key ctrl+z
shot 6-undo-done
step Redo "-" "" "" xdotool key ctrl+y
shot 7-redo-done

sync
timed dd if="$doc" of="$work/floor.txt" bs=1M conv=fsync status=none
rm -f "$work/floor.txt"
sync
step Save "dd bs=1M conv=fsync" "$floor_wall" "$floor_cpu" xdotool key ctrl+s
shot 8-save-done

xdotool key ctrl+Home
wait_done 0
xdotool key ctrl+f
finder="$(dialog Find)"
focus "$finder"
xdotool type --delay 40 Final
sleep 0.3
shot 9-find-dialog
# The search is case-blind: its floor reads each byte through a fold table.
"$work/floor" fold "$doc" > "$work/floor.out"
read -r floor_wall floor_cpu < "$work/floor.out"
step "Find (dialog)" "fold-table scan" "${floor_wall%.*}" "${floor_cpu%.*}" xdotool key Return
shot 10-find-done
focus "$finder"
xdotool key Escape
focus "$window"
xdotool key ctrl+Home
wait_done 0
step "Find again (F3)" "fold-table scan" "${floor_wall%.*}" "${floor_cpu%.*}" xdotool key F3
shot 11-find-again-done

# Typing over the whole text, after the save: its Undo and Redo trade the
# two texts, and the file on disk stays as saved.
step "Select All, a key" "-" "" "" xdotool key ctrl+a a
shot 12-typed-over-all
step "Undo it" "-" "" "" xdotool key ctrl+z
shot 13-undo-it
step "Redo it" "-" "" "" xdotool key ctrl+y
shot 14-redo-it

machine_busy
process_ticks
program_share=$((100 * ticks / (total - total_start)))
kill "$probe"
wait "$probe" || true
probe=""
kill "$pid"
wait "$runner" || true
pid=""
runner=""
load_end="$(cut -d' ' -f1-3 /proc/loadavg)"

read -r saved_pairs saved_upper saved_digest < <(pairs_and_digest "$doc")
if [ "$(stat -c %s "$doc")" = "$size" ] && [ "$saved_digest" = "$digest" ] &&
    [ "$saved_upper" = "$pairs" ] && [ "$saved_pairs" = "$pairs" ]; then
    echo "saved file: as expected, all $pairs \"ст\" in any case now \"СТ\", nothing else changed"
else
    echo "saved file: NOT as expected ($(stat -c %s "$doc") bytes, $saved_upper of $pairs as \"СТ\")"
fi

echo
echo "window shown ${shown_ms} ms after the start; the table's open runs to the end of the work"
echo "wall s: until the process is idle; w/o journal: until only the recovery journal's thread still works"
awk -F'\t' 'BEGIN {
    printf "%-16s %8s %8s %8s %8s %8s %8s %8s | %-22s %8s %8s\n", "step", "wall s", "w/o jrnl", "CPU s",
        "GUI s", "held ms", "RSS MiB", "peak MiB", "floor", "wall s", "CPU s"
}
{
    floor = $9 == "" ? sprintf("%8s %8s", "", "") : sprintf("%8.2f %8.2f", $9 / 1000, $10 / 1000)
    printf "%-16s %8.2f %8.2f %8.2f %8.2f %8s %8d %8d | %-22s %s\n", $1, $2 / 1000, $11 / 1000, $3 / 1000,
        $4 / 1000, $5, $6, $7, $8, floor
}' "$rows"
echo "machine ($(nproc) CPUs): load average $load_start before, $load_end after; while the program ran," \
    "the CPUs were $((100 * (busy - busy_start) / (total - total_start)))% busy, the program's share $program_share%"
echo "screenshots: $shots"

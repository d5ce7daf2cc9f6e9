# The CPU a running process spends, for the whole-process benchmark scripts
# (sourced, not run).

cpu_ns() { # all threads of the process, in nanoseconds
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        total=$((total + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0)))
    done
    echo "$total"
}

wait_idle() { # until the process spends under 2 ms of CPU in 300 ms
    local before after
    after="$(cpu_ns "$1")"
    while :; do
        before="$after"
        sleep 0.3
        after="$(cpu_ns "$1")"
        [ $((after - before)) -lt 2000000 ] && break
    done
}

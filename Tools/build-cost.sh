#!/usr/bin/env bash
# Prints what a build cost, from its .ninja_log: seconds by kind of target (engine, tests,
# benchmarks, platform stand-ins and tools) and the slowest steps.
# Usage: Tools/build-cost.sh [build directory (default build/check)] [count of slowest (15)]
# A step's time is its wall time; in a build that keeps every core busy with one compiler each,
# that is the CPU time the step took. Only the last run of each output counts, so run it after
# a build from scratch (or after deleting the log) to see the whole cost.
set -euo pipefail
dir="${1:-build/check}"
count="${2:-15}"
log="$dir/.ninja_log"
[ -f "$log" ] || { echo "build-cost: no $log" >&2; exit 1; }

awk -F '\t' -v count="$count" '
    /^#/ { next }
    { seconds[$4] = ($2 - $1) / 1000 }
    function kind(out) {
        if (out ~ /(^|\/)Benchmarks\//) return "benchmarks"
        if (out ~ /\/Tests\.[^\/]*\.dir\/|(^|\/)Tests\.[^\/]*$|(^|\/)Runtime\/Testing\/|(^|\/)Fuzz\//) return "tests"
        if (out ~ /(^|\/)Platform\//) return "platform"
        if (out ~ /(^|\/)Tools\//) return "tools"
        return "engine"
    }
    END {
        for (out in seconds) {
            k = kind(out)
            total[k] += seconds[out]; steps[k]++; all += seconds[out]; n++
        }
        printf "%-11s %9s %7s %6s\n", "kind", "seconds", "steps", "share"
        for (k in total)
            printf "%-11s %9.1f %7d %5.1f%%\n", k, total[k], steps[k], 100 * total[k] / all
        printf "%-11s %9.1f %7d\n\n", "all", all, n
        printf "slowest %d steps:\n", count
        for (out in seconds) print seconds[out] "\t" out | "sort -rn | head -n " count
    }' "$log" | awk -F '\t' 'NF == 2 { printf "%8.1f  %s\n", $1, $2; next } { print }'

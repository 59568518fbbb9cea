# Sourced by the memory benchmarks: the memory of one process.

# Anonymous memory, RSS and PSS in KiB of process $1 (0 0 0 once it is gone).
# Anonymous memory and RSS do not depend on other processes; PSS shrinks
# whenever other processes map the same libraries.
memory_kib() {
  awk '/^Anonymous:/ {a += $2} /^Rss:/ {r += $2} /^Pss:/ {p += $2} END {print a + 0, r + 0, p + 0}' \
    "/proc/$1/smaps_rollup" 2>/dev/null || echo 0 0 0
}

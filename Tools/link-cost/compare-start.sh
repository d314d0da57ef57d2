#!/bin/bash
# Start-up of two or more builds of the board-play tool, alternated round by round on one pinned core:
# the usage-error run (loader, static constructors, exit), a 1-turn and a 2-turn run of the first level.
# Prints each round's task clock and page faults (perf stat -r <runs>), then the medians of the rounds.
#   [ROUNDS=5] [RUNS=20] [CORE=13] Tools/link-cost/compare-start.sh <binary> <binary>...
# Run from the repository root (the tool reads content/ from there).
set -euo pipefail
rounds=${ROUNDS:-5}
runs=${RUNS:-20}
core=${CORE:-13}
level=content/game/chapters/0/levels/level000001_1.json
cases=("usage|" "1 turn|$level 1 1" "2 turns|$level 1 2")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# A file the linker has just written sits in the page cache in small pages, one that was read in whole in
# large ones, and a fault maps more of the latter at once: every binary is dropped from the cache and read
# back first, so that the layouts are compared and not the ways the files were written.
python3 - "$@" <<'PY'
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    while os.read(fd, 1 << 20):
        pass
    os.close(fd)
PY
echo "load: $(uptime | sed 's/.*load average: //')"
for ((r = 1; r <= rounds; r++)); do
  for bin in "$@"; do
    for c in "${cases[@]}"; do
      IFS='|' read -r name args <<<"$c"
      # The usage-error run exits with 2 on purpose. shellcheck disable=SC2086
      stats=$({ taskset -c "$core" perf stat -x, -r "$runs" -e task-clock,page-faults "$bin" $args 2>&1 >/dev/null || true; } |
        awk -F, '$3 == "task-clock" || $3 ~ /^task-clock/ { t = $1 } $3 ~ /page-faults/ { f = $1 } END { print t, f }')
      echo "$r|$bin|$name|$stats" | tee -a "$out" | awk -F'|' '{ split($4, s, " "); printf "round %s  %-40s %-8s %7.2f ms %6d faults\n", $1, $2, $3, s[1], s[2] }'
    done
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
echo "| binary | case | median task ms | median faults | rounds |"
echo "|---|---|---:|---:|---:|"
python3 - "$out" <<'PY'
import collections, statistics, sys
rows = collections.defaultdict(list)
order = []
for line in open(sys.argv[1]):
    _, b, c, s = line.rstrip("\n").split("|")
    t, f = s.split()
    if (b, c) not in rows:
        order.append((b, c))
    rows[(b, c)].append((float(t), float(f)))
for key in order:
    v = rows[key]
    print(f"| {key[0]} | {key[1]} | {statistics.median(x[0] for x in v):.2f} | {statistics.median(x[1] for x in v):.0f} | {len(v)} |")
PY

#!/bin/bash
# What each shared object of a program costs its start: an empty program linked (without --as-needed) against
# the program's own needed list, in its order, and against that list less one group at a time, timed by perf stat
# round by round on one pinned core. The difference to the whole set is what the group costs (mapping, relocation,
# symbol look-ups, constructors), with the loader's symbol look-up count from LD_DEBUG=statistics beside it.
#   [ROUNDS=5] [RUNS=40] [CORE=13] Tools/link-cost/library-cost.sh <program> [group...]
# A group is a comma-separated list of name prefixes, e.g. libBullet,libLinearMath or libEGL,libGLESv2,libGLdispatch.
set -euo pipefail
rounds=${ROUNDS:-5}
runs=${RUNS:-40}
core=${CORE:-13}
program=${1:?usage: library-cost.sh <program> [group...]}
shift
groups=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main() { return 0; }' >"$work/empty.cpp"
mapfile -t needed < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
# GLdispatch comes with EGL and GLESv2, not by name.
link() {
  local out=$1
  shift
  local libs=()
  for lib in "$@"; do libs+=("-l:$lib"); done
  g++ -O2 -o "$out" "$work/empty.cpp" -Wl,--no-as-needed "${libs[@]}"
}
without() {
  local group=$1 lib keep=() skip
  for lib in "${needed[@]}"; do
    skip=0
    IFS=',' read -ra prefixes <<<"$group"
    for p in "${prefixes[@]}"; do [[ $lib == "$p"* ]] && skip=1; done
    ((skip)) || keep+=("$lib")
  done
  printf '%s\n' "${keep[@]}"
}
names=("all")
link "$work/all" "${needed[@]}"
for g in "${groups[@]}"; do
  mapfile -t keep < <(without "$g")
  link "$work/$(echo "$g" | tr ',' '+')" "${keep[@]}"
  names+=("$(echo "$g" | tr ',' '+')")
done
names+=("none")
link "$work/none"
echo "load: $(uptime | sed 's/.*load average: //')"
declare -A total
for ((r = 1; r <= rounds; r++)); do
  for n in "${names[@]}"; do
    ms=$(taskset -c "$core" perf stat -x, -r "$runs" -e task-clock "$work/$n" 2>&1 >/dev/null | awk -F, '$3 ~ /task-clock/ { print $1 }')
    total[$n]+="$ms "
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
echo "| set | median task ms | look-ups | objects |"
echo "|---|---:|---:|---:|"
for n in "${names[@]}"; do
  median=$(echo "${total[$n]}" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  lookups=$(LD_DEBUG=statistics "$work/$n" 2>&1 | awk '/number of relocations:/ { r = $NF } END { print r }')
  objects=$(LD_TRACE_LOADED_OBJECTS=1 "$work/$n" | wc -l)
  label=$n
  [ "$n" = all ] || [ "$n" = none ] || label="without $n"
  echo "| $label | $median | $lookups | $objects |"
done

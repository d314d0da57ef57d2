#!/bin/bash
# Start-up cost of a library set: an empty program linked (without --as-needed) against the shared objects
# of a set, each variant with some of them taken from their static archives instead, timed by perf stat.
# The archives go in whole, so their relocations are paid as the program would pay them.
#   [ROUNDS=5] Tools/link-cost/measure.sh [runs per round] [core]
set -euo pipefail
runs=${1:-50}
core=${2:-14}
L=/usr/lib/x86_64-linux-gnu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main() { return 0; }' >"$work/empty.cpp"

# The board-play tool's shared libraries, less libcurl and SDL2 (loaded on first use).
base=(xxhash mbedtls mbedx509 mbedcrypto box2d polyclipping webm vpx lz4 astcenc gc EGL GLESv2 jpeg GLU ssl crypto
  sndfile samplerate vorbisfile vorbisenc vorbis ogg fontconfig freetype BulletSoftBody BulletDynamics
  BulletCollision LinearMath png16 minizip)

# name | shared libraries taken out | archives put in | shared libraries the archives need
variants=(
  "shared||"
  "gc|gc|gc|"
  "png16|png16|png16|z"
  "jpeg|jpeg|jpeg|"
  "minizip|minizip|minizip|z"
  "lz4|lz4|lz4|"
  "xxhash|xxhash|xxhash|"
  "ogg+vorbis|vorbisfile vorbisenc vorbis ogg|vorbisfile vorbisenc vorbis ogg|"
  "GLU|GLU|GLU|OpenGL"
  "freetype|freetype|freetype png16 brotlidec brotlicommon|z"
  "fontconfig+freetype|fontconfig freetype|fontconfig expat freetype png16 brotlidec brotlicommon|z"
  "vpx|vpx|vpx|"
  "mbedtls|mbedtls mbedx509 mbedcrypto|mbedtls mbedx509 mbedcrypto|"
  "all-above|gc png16 jpeg minizip lz4 xxhash vorbisfile vorbisenc vorbis ogg GLU fontconfig freetype vpx mbedtls mbedx509 mbedcrypto|gc jpeg minizip lz4 xxhash vorbisfile vorbisenc vorbis ogg GLU fontconfig expat freetype png16 brotlidec brotlicommon vpx mbedtls mbedx509 mbedcrypto|z OpenGL"
)

so_path() {
  local f
  for f in "$L/lib$1.so" "$L"/lib"$1".so.*; do
    [ -e "$f" ] && { echo "$f"; return; }
  done
  echo "missing shared library lib$1" >&2
  exit 1
}

names=()
for v in "${variants[@]}"; do
  IFS='|' read -r name out archives extra <<<"$v"
  libs=()
  for l in "${base[@]}"; do
    [[ " $out " == *" $l "* ]] || libs+=("$(so_path "$l")")
  done
  statics=()
  for a in $archives; do statics+=("$L/lib$a.a"); done
  for e in $extra; do libs+=("$(so_path "$e")"); done
  g++ -O2 -fuse-ld=mold -o "$work/$name" "$work/empty.cpp" -Wl,--no-as-needed \
    ${statics[@]:+-Wl,--whole-archive "${statics[@]}" -Wl,--no-whole-archive} "${libs[@]}" -lm -lpthread -ldl
  names+=("$name")
done

# Rounds alternate the variants so that a change of load falls on all of them; each figure is the median of
# the rounds' means.
rounds=${ROUNDS:-5}
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    taskset -c "$core" perf stat -x, -r "$runs" -e task-clock,page-faults "$work/$name" 2>&1 >/dev/null |
      awk -F, -v n="$name" '$3=="task-clock"{t=$1} $3=="page-faults"{f=$1} END{print n, t, f}' >>"$work/times"
  done
done
printf '%-22s %8s %10s %12s\n' variant objects faults task-ms
for name in "${names[@]}"; do
  med=$(awk -v n="$name" '$1==n{print $2}' "$work/times" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}')
  faults=$(awk -v n="$name" '$1==n{print $3}' "$work/times" | sort -n | head -1)
  printf '%-22s %8s %10s %12.2f\n' "$name" "$(ldd "$work/$name" | wc -l)" "$faults" "$med"
done
echo "$rounds rounds of $runs runs per variant, core $core, load: $(cut -d' ' -f1-3 /proc/loadavg)"

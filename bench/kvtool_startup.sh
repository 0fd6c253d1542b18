#!/usr/bin/env bash
# CPU time (user + system) of kvtool commands that neither draw nor play, as whole
# processes, against bare_decode of the show's pictures (the floor for `info`).
# Usage: bench/kvtool_startup.sh [BUILD_DIR] [RUNS]   (default build, 20 runs each)
# Needs kvtool, the keo module and the shipped show built:
#   cmake --build build --target kvtool keo kv_show_document bare_decode
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-20}
show=$build/demo/show
kvtool=$build/tools/kvtool
[ -x "$kvtool" ] && [ -f "$show/show.dmo" ] && [ -x "$build/bench/bare_decode" ] || {
  echo "build kvtool, keo, kv_show_document and bare_decode first" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kvtool" dump "$show/show.dmo" -o "$work/dump/show.json" >/dev/null
pictures=$(grep -o '"[^"/]*\.\(png\|jpg\)"' "$show/show.json" | tr -d '"' | sort -u | sed "s|^|$show/|" | tr '\n' ' ')

# Milliseconds of CPU a run, over $runs runs of the command.
cpu_ms() {
  /usr/bin/time -f "%U %S" -o "$work/time" bash -c "for i in \$(seq $runs); do $1 >/dev/null 2>&1; done"
  awk -v runs="$runs" '{ printf "%.1f", ($1 + $2) * 1000 / runs }' "$work/time"
}

cd "$work"
help=$(cpu_ms "'$kvtool' --help")
info=$(cpu_ms "'$kvtool' info '$show/show.dmo'")
dump=$(cpu_ms "'$kvtool' dump '$show/show.dmo' -o out/show.json --force")
build_ms=$(cpu_ms "'$kvtool' build dump/show.json -o built.dmo")
bare=$(cpu_ms "'$build/bench/bare_decode' $pictures")
printf '%-28s %8s\n' "command" "CPU ms"
printf '%-28s %8s\n' "kvtool --help" "$help"
printf '%-28s %8s\n' "kvtool info show.dmo" "$info"
printf '%-28s %8s\n' "kvtool dump show.dmo" "$dump"
printf '%-28s %8s\n' "kvtool build show.json" "$build_ms"
printf '%-28s %8s\n' "bare_decode (same pictures)" "$bare"
awk -v i="$info" -v b="$bare" 'BEGIN { printf "info / bare decode: %.2f\n", i / b }'
echo "libraries kvtool info maps:" \
  "$(LD_DEBUG=libs "$kvtool" info "$show/show.dmo" 2>&1 >/dev/null | grep -c 'calling init')"

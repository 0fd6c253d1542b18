#!/usr/bin/env bash
# CPU time (user + system, ffmpeg included) a frame of `kvtool render` on the shipped show:
# drawing alone (-o null), PNG frames, and an mp4 video with the music.
# Usage: bench/kvtool_render.sh [BUILD_DIR] [FROM] [TO] [PAIRS]
#   default build, the whole show, 1 pair. With PAIRS > 1, null and mp4 runs alternate that
#   many times and the medians are printed, with the median of the pairs' ratios: on a
#   machine whose speed drifts, single runs move the ratio by 0.2 and more.
# Needs kvtool, the keo module, the shipped show and ffmpeg:
#   cmake --build build --target kvtool keo kv_show_document kv_show_music
set -euo pipefail
build=$(realpath "${1:-build}")
range=()
[ -n "${2:-}" ] && range+=(--from "$2")
[ -n "${3:-}" ] && range+=(--to "$3")
pairs=${4:-1}
show=$build/demo/show/show.dmo
kvtool=$build/tools/kvtool
[ -x "$kvtool" ] && [ -f "$show" ] || {
  echo "build kvtool, keo and kv_show_document first" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen

# Prints "frames cpu_ms_per_frame" for one output.
measure() {
  /usr/bin/time -f "%U %S" -o "$work/time" "$kvtool" render "$show" "${range[@]}" -o "$1" >"$work/out"
  frames=$(awk '{ print $1 }' "$work/out")
  awk -v frames="$frames" '{ printf "%d %.1f", frames, ($1 + $2) * 1000 / frames }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

nulls=() videos=() ratios=()
for ((i = 0; i < pairs; i++)); do
  read -r frames n <<<"$(measure null)"
  read -r _ v <<<"$(measure "$work/show.mp4")"
  nulls+=("$n") videos+=("$v")
  ratios+=("$(awk -v n="$n" -v v="$v" 'BEGIN { printf "%.2f", v / n }')")
done
null=$(printf '%s\n' "${nulls[@]}" | median)
video=$(printf '%s\n' "${videos[@]}" | median)
video_size=$(($(stat -c %s "$work/show.mp4") / 1048576))
read -r _ png <<<"$(measure "$work/frames")"
png_size=$(du -sm "$work/frames" | cut -f1)
rm -rf "$work/frames"
printf '%d frames, %d pair(s) of null and mp4 runs (medians)\n%-22s %10s %8s %8s\n' "$frames" "$pairs" "output" "CPU ms/fr" "x null" "MB"
printf '%-22s %10s %8s %8s\n' "null (drawing alone)" "$null" "1.00" "-"
awk -v n="$null" -v p="$png" -v s="$png_size" 'BEGIN { printf "%-22s %10s %8.2f %8s\n", "PNG frames (one run)", p, p / n, s }'
awk -v n="$null" -v v="$video" -v s="$video_size" 'BEGIN { printf "%-22s %10s %8.2f %8s\n", "mp4 (ffmpeg)", v, v / n, s }'
if ((pairs > 1)); then
  echo "mp4 / null, pair by pair: ${ratios[*]} (median $(printf '%s\n' "${ratios[@]}" | median))"
fi

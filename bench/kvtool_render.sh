#!/usr/bin/env bash
# CPU time (user + system, ffmpeg included) a frame of `kvtool render` on the shipped show:
# drawing alone (-o null), PNG frames, and an mp4 video with the music.
# Usage: bench/kvtool_render.sh [BUILD_DIR] [FROM] [TO]   (default build, the whole show)
# Needs kvtool, the keo module, the shipped show and ffmpeg:
#   cmake --build build --target kvtool keo kv_show_document kv_show_music
set -euo pipefail
build=$(realpath "${1:-build}")
range=()
[ -n "${2:-}" ] && range+=(--from "$2")
[ -n "${3:-}" ] && range+=(--to "$3")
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

read -r frames null <<<"$(measure null)"
read -r _ png <<<"$(measure "$work/frames")"
png_size=$(du -sm "$work/frames" | cut -f1)
rm -rf "$work/frames"
read -r _ video <<<"$(measure "$work/show.mp4")"
video_size=$(($(stat -c %s "$work/show.mp4") / 1048576))
printf '%d frames\n%-22s %10s %8s %8s\n' "$frames" "output" "CPU ms/fr" "x null" "MB"
printf '%-22s %10s %8s %8s\n' "null (drawing alone)" "$null" "1.00" "-"
awk -v n="$null" -v p="$png" -v s="$png_size" 'BEGIN { printf "%-22s %10s %8.2f %8s\n", "PNG frames", p, p / n, s }'
awk -v n="$null" -v v="$video" -v s="$video_size" 'BEGIN { printf "%-22s %10s %8.2f %8s\n", "mp4 (ffmpeg)", v, v / n, s }'

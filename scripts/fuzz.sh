#!/usr/bin/env bash
# Runs one libFuzzer target (or all of them, one after another) for a given time.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh all SECONDS
#
# Builds the target with clang, libFuzzer, ASan and UBSan in build-fuzz/, seeds its corpus
# at run time from the test fixtures, the shipped show (built in build/ when missing) and
# ../shared/testdata, and keeps what it learns in build-fuzz/corpus/TARGET for the next run.
# A crash, sanitizer report, leak or slow unit is saved under build-fuzz/artifacts/TARGET/
# and ends the run with a non-zero exit code. One line per run is appended to
# build-fuzz/fuzz-log.txt: date, target, seconds, executions, corpus size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

TARGETS=(fuzz_document fuzz_png_import fuzz_jpeg_import fuzz_music_stream fuzz_description fuzz_scene_text fuzz_json_text)

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [libFuzzer options...]" >&2
  echo "targets: ${TARGETS[*]}" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

build=${FUZZ_BUILD_DIR:-build-fuzz}
testdata=$root/../shared/testdata

configure() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    ./scripts/setup.sh clang libclang-rt-14-dev
    CC=clang CXX=clang++ cmake -S . -B "$build" -DKOLVANE_FUZZ=ON -DKOLVANE_TESTS=OFF -DKOLVANE_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  else
    # Targets added since the last run (a folder that now builds) appear after this.
    cmake "$build" >/dev/null
  fi
}

has_target() {
  grep -q "^$1:" "$build/fuzz/Makefile" 2>/dev/null || [ -f "$build/fuzz/CMakeFiles/$1.dir/build.make" ]
}

# The shipped show and its pictures come from the ordinary build.
show_dir=$root/build/demo/show
ensure_show() {
  if [ ! -f "$show_dir/show.dmo" ]; then
    [ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
    cmake --build build --target kv_show_document kvtool >/dev/null
  fi
  # A copy of the show whose pictures are one pixel each: the loader's structure without
  # hundreds of kilobytes of image data in every input.
  local small=$build/seeds/show-small
  if [ ! -f "$small/show-small.dmo" ] && [ -x build/tools/kvtool ] && command -v convert >/dev/null; then
    mkdir -p "$small"
    cp "$show_dir/show.json" "$small/"
    for picture in "$show_dir"/*.png "$show_dir"/*.jpg; do
      convert -size 1x1 xc:gray "$small/$(basename "$picture")"
    done
    (cd "$small" && "$root/build/tools/kvtool" build show.json -o show-small.dmo --data /nonexistent >/dev/null 2>&1) ||
      rm -f "$small/show-small.dmo"
  fi
}

copy_seeds() { # DIR FILES...
  local dir=$1
  shift
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$dir/$(basename "$(dirname "$f")")-$(basename "$f")"
  done
  return 0
}

seed() { # TARGET DIR
  local dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  shopt -s nullglob
  case $1 in
    fuzz_document)
      ensure_show
      copy_seeds "$dir" "$show_dir/show.dmo" "$build/seeds/show-small/show-small.dmo" \
        build/app/generated/demo.dmo build/tests/app/e2e/*.dmo ;;
    fuzz_png_import)
      ensure_show
      copy_seeds "$dir" tests/effects/fixtures/*.png "$testdata"/png/pngsuite/*.png "$show_dir"/*.png ;;
    fuzz_jpeg_import)
      ensure_show
      copy_seeds "$dir" tests/effects/fixtures/*.jpg "$testdata"/jpeg/*.jpg "$show_dir"/*.jpg ;;
    fuzz_music_stream)
      copy_seeds "$dir" "$testdata"/mp3/*.mp3 build/app/generated/music.mp3 ;;
    fuzz_scene_text)
      copy_seeds "$dir" "$testdata"/scenes/*.ase tests/plugins/keo/data/*.keo ;;
    fuzz_description)
      ensure_show
      copy_seeds "$dir" demo/show.json
      # The test documents described by kvtool itself.
      local dumps=$build/seeds/dumps
      mkdir -p "$dumps"
      for document in build/app/generated/demo.dmo build/tests/app/e2e/*.dmo; do
        [ -x build/tools/kvtool ] && build/tools/kvtool dump "$document" -o "$dumps/$(basename "$document" .dmo).json" \
          --data /nonexistent >/dev/null 2>&1 || true
      done
      copy_seeds "$dir" "$dumps"/*.json ;;
    fuzz_json_text)
      copy_seeds "$dir" demo/show.json ;;
  esac
  shopt -u nullglob
}

dictionary() {
  case $1 in
    fuzz_document) echo fuzz/dict/document.dict ;;
    fuzz_png_import) echo fuzz/dict/png.dict ;;
    fuzz_jpeg_import) echo fuzz/dict/jpeg.dict ;;
    fuzz_music_stream) echo fuzz/dict/mp3.dict ;;
    fuzz_scene_text) echo fuzz/dict/scene.dict ;;
    fuzz_description | fuzz_json_text) echo fuzz/dict/description.dict ;;
  esac
}

run_one() { # TARGET SECONDS [options]
  local name=$1 time=$2
  shift 2
  configure
  if ! has_target "$name"; then
    echo "fuzz: $name is not built in this tree yet; skipped" >&2
    return 0
  fi
  cmake --build "$build" --target "$name" -j"${FUZZ_BUILD_JOBS:-2}" >/dev/null
  local corpus=$build/corpus/$name seeds=$build/seeds/$name artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  seed "$name" "$seeds"
  local options=(-max_total_time="$time" -timeout=25 -rss_limit_mb=2560 -close_fd_mask=3
    -print_final_stats=1 -artifact_prefix="$artifacts/")
  local dict
  dict=$(dictionary "$name")
  [ -n "$dict" ] && [ -f "$dict" ] && options+=(-dict="$dict")
  local log=$build/last-$name.log
  echo "fuzz: $name for ${time}s" >&2
  set +e
  # The leak checker runs after every input; Mesa and SDL are not loaded by these targets.
  KOLVANE_FUZZ_DESCRIPTION_DIR=$(readlink -f "$build/seeds/show-small" 2>/dev/null || echo .) \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/$name" "${options[@]}" "$@" "$corpus" "$seeds" >"$log" 2>&1
  local status=$?
  set -e
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{s += $1} END {print s + 0}')
  echo "$(date -u +%FT%TZ) $name ${time}s executions=$executions corpus=$(ls "$corpus" | wc -l) status=$status" |
    tee -a "$build/fuzz-log.txt" >&2
  if [ $status -ne 0 ]; then
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" >&2 || tail -20 "$log" >&2
    return $status
  fi
}

if [ "$target" = all ]; then
  status=0
  for t in "${TARGETS[@]}"; do
    run_one "$t" "$seconds" "$@" || status=1
  done
  exit $status
fi
run_one "$target" "$seconds" "$@"

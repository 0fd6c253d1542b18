#!/usr/bin/env bash
# Installs every Debian package that building, testing, playing and authoring need.
# Idempotent: does nothing when all packages are present. Works as root or through sudo.
# Extra package names given as arguments are installed too (scripts/fuzz.sh adds clang).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libmpg123-dev
  libimgui-dev libstb-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
  lame ffmpeg
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}" >&2
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

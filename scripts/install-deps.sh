#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing: among them FLTK
# for the window program corvane-gui, and the virtual X display, xdotool, ImageMagick and the
# DejaVu fonts its window tests (scripts/gui-xvfb-test.sh) and piece images use. With --match,
# also those of the match under a real chess interface (scripts/xboard-match.sh): xboard, a
# virtual X display and the fairymax engine as opponent.
set -euo pipefail
packages=(cmake g++ make libgtest-dev clang libclang-rt-14-dev
          libfltk1.3-dev xvfb xdotool imagemagick fonts-dejavu-core)
if [ "${1:-}" = "--match" ]; then
  packages=(xboard xvfb xauth fairymax)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. With --match,
# also those of the match under a real chess interface (scripts/xboard-match.sh): xboard, a
# virtual X display and the fairymax engine as opponent. With --cross, also those of the builds
# for Windows, 32-bit x86 and 32-bit ARM (scripts/cross-check.sh): the cross compilers, wine and
# qemu-user, and python3 for its pipe dialogues.
set -euo pipefail
packages=(cmake g++ make libgtest-dev clang libclang-rt-14-dev)
if [ "${1:-}" = "--match" ]; then
  packages=(xboard xvfb xauth fairymax)
elif [ "${1:-}" = "--cross" ]; then
  # wine32 (an i386 package) runs the 32-bit Windows build.
  packages=(mingw-w64 wine wine64 wine32:i386 g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user
            python3)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo_cmd dpkg --add-architecture i386
  fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

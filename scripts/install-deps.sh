#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. With --play,
# only what building and playing need (a compiler and CMake). With --match, those of the match
# under a real chess interface (scripts/xboard-match.sh): xboard, a virtual X display and the
# fairymax engine as opponent. With --book-speed, those of scripts/book-speed.sh: polyglot as the
# book builder to compare with, and time. With --cross, those of the builds for Windows, 32-bit
# x86 and 32-bit ARM (scripts/cross-check.sh): the cross compilers, wine and qemu-user, and
# python3 for its pipe dialogues. The tests read Debian's eco.pgn from pgn-extract; the default set
# also holds FLTK for the window program corvane-gui, and the virtual X display, xdotool,
# ImageMagick and the DejaVu fonts its window tests (scripts/gui-xvfb-test.sh) and piece images use.
set -euo pipefail
packages=(cmake g++ make libgtest-dev clang pgn-extract
          libfltk1.3-dev xvfb xdotool imagemagick fonts-dejavu-core)
case "${1:-}" in
  --play) packages=(cmake g++ make) ;;
  --match) packages=(xboard xvfb xauth fairymax) ;;
  --book-speed) packages=(polyglot pgn-extract time) ;;
  # wine32, for the 32-bit Windows build, is added below where this machine can run it.
  --cross) packages=(mingw-w64 wine wine64 g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user
                     python3) ;;
esac
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  if [ "${#missing[@]}" -gt 0 ]; then
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      $sudo_cmd dpkg --add-architecture i386
    fi
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
  fi
}
install_missing "${packages[@]}"
# wine32 (an i386 package) runs the 32-bit Windows build, but only on a kernel that runs 32-bit x86
# programs, which some (virtual) machines' kernels do not: a static program of the i686 cross
# compiler tells. Where it cannot run, the many i386 packages are not worth installing, and
# scripts/cross-check.sh reports the 32-bit Windows runs as skipped.
if [ "${1:-}" = --cross ]; then
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  echo 'int main(void) { return 0; }' >"$probe/probe.c"
  if i686-linux-gnu-gcc -static "$probe/probe.c" -o "$probe/probe" && "$probe/probe" 2>/dev/null; then
    install_missing wine32:i386
  else
    echo "install-deps: this machine runs no 32-bit x86 programs; wine32 is left out" >&2
  fi
fi
# The sanitizer and fuzzer runtime of the clang just installed: its package name carries clang's
# major version (libclang-rt-14-dev on Debian 12, another number on later releases), so it is
# chosen by what the package lists offer.
if [ -z "${1:-}" ]; then
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  runtime="libclang-rt-$major-dev"
  if [ -n "$major" ] && ! installed "$runtime"; then
    apt-cache show "$runtime" >/dev/null 2>&1 || $sudo_cmd apt-get update -qq
    if apt-cache show "$runtime" >/dev/null 2>&1; then install_missing "$runtime"; fi
  fi
fi

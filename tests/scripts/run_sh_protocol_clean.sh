#!/usr/bin/env bash
# "./run.sh xb" in a fresh copy of the committed tree, as an interface starts it: every line on
# standard output is the engine's own (the greeting's empty line and feature lines), while the
# set-up and build lines go to standard error.
set -euo pipefail
source_dir=$1
git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null || { echo "not a git checkout"; exit 77; }
tmp=$(mktemp -d /tmp/corvane-run-sh.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
git -C "$source_dir" archive HEAD | tar -x -C "$tmp"
printf 'xboard\nprotover 2\nquit\n' | nice "$tmp/run.sh" xb >"$tmp/out" 2>"$tmp/err" || {
  echo "run.sh failed:"; tail -n 20 "$tmp/err"; exit 1; }
status=0
if grep -qv -e '^$' -e '^feature ' "$tmp/out"; then
  echo "lines on standard output that are not the engine's:"
  grep -v -e '^$' -e '^feature ' "$tmp/out" | head -n 5
  status=1
fi
if [ "$(head -n 1 "$tmp/out")" != "" ] || [ "$(tail -n 1 "$tmp/out")" != "feature done=1" ]; then
  echo "the output is not the engine's greeting:"; cat "$tmp/out"; status=1
fi
grep -q 'Built target corvane' "$tmp/err" || { echo "no build lines on standard error"; status=1; }
[ $status -eq 0 ] && echo "run.sh xb: only the engine's lines on standard output"
exit $status

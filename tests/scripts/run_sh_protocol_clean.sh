#!/usr/bin/env bash
# "./run.sh xb" and "./run.sh --learn xb" in a fresh copy of the committed tree, as an interface
# starts them: every line on standard output is the engine's own (the greeting's feature lines;
# no "Error(...)" line, which some interfaces take for a broken engine: each program finds the
# parameter file, and the learning form its score file, that the build placed beside it), while
# standard error holds the one line that says it is building.
set -euo pipefail
source_dir=$1
git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null || { echo "not a git checkout"; exit 77; }
tmp=$(mktemp -d /tmp/corvane-run-sh.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
git -C "$source_dir" archive HEAD | tar -x -C "$tmp/" --one-top-level=tree
status=0
for form in console learning; do
  args=(xb)
  [ $form = learning ] && args=(--learn xb)
  printf 'xboard\nprotover 2\nquit\n' | nice "$tmp/tree/run.sh" "${args[@]}" >"$tmp/out" 2>"$tmp/err" || {
    echo "run.sh ${args[*]} failed:"; tail -n 20 "$tmp/err"; exit 1; }
  if grep -qv -e '^$' -e '^feature ' "$tmp/out"; then
    echo "run.sh ${args[*]}: lines on standard output that are not the engine's:"
    grep -v -e '^$' -e '^feature ' "$tmp/out" | head -n 5
    status=1
  fi
  if [ "$(tail -n 1 "$tmp/out")" != "feature done=1" ]; then
    echo "run.sh ${args[*]}: the output is not the engine's greeting:"; cat "$tmp/out"; status=1
  fi
  if [ "$(wc -l <"$tmp/err")" != 1 ] || ! grep -q '^run.sh: building' "$tmp/err"; then
    echo "run.sh ${args[*]}: standard error is not the one line on the build:"; head -n 5 "$tmp/err"
    status=1
  fi
done
[ $status -eq 0 ] && echo "run.sh xb and run.sh --learn xb: only the engine's lines on standard output"
exit $status

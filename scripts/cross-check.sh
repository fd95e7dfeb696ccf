#!/usr/bin/env bash
# Builds the console programs (corvane and corvane-learn) for the other platforms they run on and
# checks them on this machine against the native Release build (build/release):
#   win64  Windows x86-64, mingw-w64, run under wine
#   win32  Windows x86 (32-bit), mingw-w64, run under wine (only built where the kernel runs no
#          32-bit x86 programs, which 32-bit wine needs)
#   i686   Linux x86 (32-bit), run directly (or under qemu-i386 where the kernel cannot)
#   armhf  Linux 32-bit ARM, run under qemu-arm
# Every target, both forms: the perft table; the bench total and the start-up text equal to the
# native build's (the bench total also to tools/bench/signature<form>.txt where there is one);
# the files a first start and a book build write, byte for byte the native build's; an xboard
# dialogue over pipes (scripts/engine-dialogue.py); the console, xboard and tablebase end-to-end
# suites of a native test build, driving the target's program. The Windows targets run the
# program through pipe-relay, which gives it Windows pipes as a Windows interface would.
# Every program the checks start, native or cross-built, runs from a fresh folder of its own that
# is also its working folder, holding a link to it and only the files the check puts there: books,
# score files, logs or parameter files kept in the repository or beside the build's programs
# change no result.
# The cross builds (toolchain files in cmake/, programs linked statically, no GoogleTest) and
# then the checks of all targets run in parallel; each target's log is build/cross/<target>.log.
#
# usage: scripts/cross-check.sh [-j JOBS] [TARGET...]   (JOBS: compile jobs per build, default 2)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=2
while getopts "j:h" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    *) sed -n '2,/^# usage/p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(win64 win32 i686 armhf)

out=$root/build/cross
mkdir -p "$out"
# Wine runs console programs only: no display, and no Mono or Gecko set-up in a new prefix.
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# A user's tablebase folder named in the environment would reach every program; the checks use
# none (the tablebase suite names its own).
unset NALIMOV_PATH
began=$(date +%s)
native=$root/build/release
# The fresh folders are made below one scratch folder, removed at the end.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-cross-XXXXXX") || exit 1
# Every program started here keeps its temporary files in the scratch folder too; so does wine,
# whose server makes its socket folder there, gone with the scratch once the server has ended.
mkdir "$scratch/tmp" || exit 1
export TMPDIR=$scratch/tmp
wants_windows=0
cleanup() {
  [ $wants_windows = 0 ] || { wineserver -k && wineserver -w; } >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

toolchain() {
  case $1 in
    win64) echo mingw64 ;; win32) echo mingw32 ;; i686) echo i686-linux ;; armhf) echo armhf ;;
    *) echo "unknown target: $1" >&2; return 1 ;;
  esac
}
is_windows() { [ "$1" = win64 ] || [ "$1" = win32 ]; }
suffix() { if is_windows "$1"; then echo .exe; fi; }
for t in "${targets[@]}"; do
  toolchain "$t" >/dev/null || exit 2
  is_windows "$t" && wants_windows=1
done

# Wine's 32-bit loader is a 32-bit x86 program, and some kernels (virtual machines among them)
# run none. There wine starts through its 64-bit loader, and the 32-bit Windows build is built
# but not run: its checks are reported as skipped, with the reason.
wine=wine
win32_skip=""
if [ $wants_windows = 1 ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  wine=/usr/lib/wine/wine64
  export WINELOADER=$wine
  if [ -e /usr/lib/wine/wine ]; then
    win32_skip="this machine runs no 32-bit x86 programs, so 32-bit wine cannot start"
  else
    win32_skip="32-bit wine is not installed: install-deps.sh --cross leaves it out where the"
    win32_skip+=" machine runs no 32-bit x86 programs"
  fi
fi
# One wine server serves the whole check. A Windows program runs against the wine server of its
# prefix, and Debian's wineserver command starts that server with persistence 0: it shuts down
# soon after the last program of the prefix has ended, even when the next one follows at once,
# and a shutdown can take seconds on a loaded machine (it saves the registry and ends wine's
# service processes). A program started during one can end at once with status 1 and no output
# ("wine client error: ... Connection reset by peer", or "a wine server seems to be running, but
# I cannot connect to it"). Started persistent here, the server stays up from the first run to
# the last and is shut down at the end; one that an interrupted earlier run left behind is ended
# first.
if [ $wants_windows = 1 ]; then
  mkdir -p "$WINEPREFIX"
  { wineserver -k && wineserver -w; } >/dev/null 2>&1
  if ! wineserver -p; then
    echo "cannot start a wine server for $WINEPREFIX"
    exit 1
  fi
fi

# ---- Builds, all at once ------------------------------------------------------------------
build_native() {
  { [ -f "$native/CMakeCache.txt" ] || cmake --preset release; } &&
    nice cmake --build "$native" -j"$jobs" \
      --target corvane corvane-learn perft perft-learn bench bench-learn
}
build_cross() {
  local dir=$out/$1
  cmake -S "$root" -B "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$(toolchain "$1").cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF &&
    nice cmake --build "$dir" -j"$jobs" --target corvane corvane-learn perft perft-learn bench \
      bench-learn $(is_windows "$1" && echo pipe-relay)
}
# The end-to-end suites, built natively, driving the cross-built program through a wrapper.
build_e2e() {
  local dir=$out/e2e
  mkdir -p "$dir"
  cat >"$dir/corvane-cross" <<EOF
#!/usr/bin/env bash
# Runs the cross-built program \$CORVANE_CROSS_EXE as the program named by \$0: a link beside
# \$0 points at it and the program gets that link's path, so its program directory is where \$0
# lies (the tests start \$0 through a link in a fresh folder of their own). A Windows program
# runs under wine through \$CORVANE_CROSS_RELAY, on Windows pipes and with a Windows path, its
# line ends turned into LF; any other under \$CORVANE_CROSS_RUNNER (qemu-arm, or nothing).
set -uo pipefail
dir=\$(cd "\$(dirname "\$0")" && pwd)
if [ -n "\${CORVANE_CROSS_RELAY:-}" ]; then
  exe=\$dir/corvane.exe
  [ "\$(readlink "\$exe")" = "\$CORVANE_CROSS_EXE" ] || ln -sfn "\$CORVANE_CROSS_EXE" "\$exe"
  $wine "\$CORVANE_CROSS_RELAY" "Z:\${exe//\\//\\\\}" "\$@" |
    python3 "$root/scripts/engine-dialogue.py" --lf-filter
  exit "\${PIPESTATUS[0]}"
fi
exe=\$dir/corvane-cross-exe
[ "\$(readlink "\$exe")" = "\$CORVANE_CROSS_EXE" ] || ln -sfn "\$CORVANE_CROSS_EXE" "\$exe"
exec \${CORVANE_CROSS_RUNNER:-} "\$exe" "\$@"
EOF
  chmod +x "$dir/corvane-cross"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TEST_ENGINE="$dir/corvane-cross" &&
    nice cmake --build "$dir" -j"$jobs" --target e2e_tests xboard_e2e_test tbkit_e2e_tests
}

declare -A pids
build_native >"$out/native-build.log" 2>&1 & pids[native]=$!
for t in "${targets[@]}"; do
  build_cross "$t" >"$out/$t-build.log" 2>&1 & pids[$t]=$!
done
build_e2e >"$out/e2e-build.log" 2>&1 & pids[e2e]=$!
if [ $wants_windows = 1 ]; then
  # The first start of wine makes its prefix (tens of seconds); do it beside the builds.
  "$wine" wineboot -i >"$out/wineboot.log" 2>&1 & pids[wineboot]=$!
fi
failed_builds=0
for name in "${!pids[@]}"; do
  if ! wait "${pids[$name]}"; then
    echo "build $name: FAILED (see ${out#"$root"/}/$name-build.log)"
    failed_builds=1
  fi
done
echo "builds done after $(($(date +%s) - began)) s"
[ $failed_builds = 0 ] || exit 1

# ---- Checks ---------------------------------------------------------------------------------
# Leaf counts of the published positions and of Chess960 set-ups, at depths that keep emulation
# short.
perft_table=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -|5|4865609"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -|4|4085603"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -|5|674624"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -|4|422333"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -|4|2103487"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -|4|3894594"
  "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -|3|12189"
  "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -|5|4879473"
)
# A form's program ("" or -learn) within a build folder: the learning form's has a folder of its own.
program() { if [ -n "$1" ]; then echo learn/corvane-learn; else echo corvane; fi; }
# The bench signature of a form ("" or -learn), when it has one.
signature() {
  local file=$root/tools/bench/signature$1.txt
  [ -f "$file" ] && awk '$1 == "total" { print $2 }' "$file"
}

# The parameter file of a form ("" or -learn) with every key at its default, made from the source
# as the build makes it (the copies beside the build's programs may hold a user's edits).
parameters() { echo "$scratch/parameters$1/search.par"; }
for form in "" -learn; do
  mkdir -p "$(dirname "$(parameters "$form")")" &&
    cmake -DSOURCE="$root/src/control/search.par" -DCOPY="$(parameters "$form")" \
      -DFORM="$( [ -n "$form" ] && echo learning || echo console)" \
      -P "$root/cmake/search-par.cmake" || exit 1
done

# home FOLDER PROGRAM [FILE...]: makes FOLDER afresh, holding a link to PROGRAM under its own name
# and copies of the FILEs, and prints the link's path.
home() {
  local folder=$1 program=$2
  shift 2
  rm -rf "${folder:?}" && mkdir -p "$folder" && ln -s "$program" "$folder/" &&
    { [ $# = 0 ] || cp "$@" "$folder/"; } && echo "$folder/${program##*/}"
}
# fresh RUNNER PROGRAM [ARGUMENT...]: runs PROGRAM (through RUNNER: wine, qemu-arm or "") from a
# fresh folder of its own, working there; the folder goes afterwards. The programs run so (perft
# and bench) always print; a Windows program that printed nothing at all did not get to run (wine
# could not start it: seen once in a while on a freshly installed wine, with no message), and gets
# one more try, said on standard error. Its output, or a second run's silence, stands.
fresh() {
  local run=$1 folder link status output tries=1 try
  [ -n "$wine" ] && [ "$run" = "$wine" ] && tries=2
  folder=$(mktemp -d "$scratch/run-XXXXXX") && link=$(home "$folder" "$2") || return 1
  shift 2
  for ((try = 1; try <= tries; try++)); do
    output=$(cd "$folder" && $run "$link" "$@")
    status=$?
    [ -z "$output" ] && [ $try -lt $tries ] || break
    echo "cross-check: ${link##*/} under wine printed nothing (status $status); run once more" >&2
  done
  rm -rf "$folder"
  [ -z "$output" ] || printf '%s\n' "$output"
  return $status
}

# The command that runs a program of target t: wine, qemu-arm, or nothing.
runner() {
  case $1 in
    win64 | win32) echo "$wine" ;;
    armhf) echo qemu-arm ;;
    i686)
      if fresh "" "$out/i686/tools/bench/bench" 1 >/dev/null 2>&1; then echo ""
      else echo qemu-i386; fi ;;
  esac
}

# One line per check: "<target> <check>: ok" or "...: FAILED <why>"; returns 1 on a failure.
report() {
  local t=$1 check=$2 verdict=$3
  echo "$t $check: $verdict"
  [ "$verdict" = ok ]
}

# run_suite TARGET RUNNER SUITE FILTER: runs the natively built end-to-end SUITE on the program of
# TARGET (run through RUNNER) with the test filter FILTER.
run_suite() {
  local t=$1 run=$2 suite=$3 filter=$4 x dir=$out/$1 crlf=0 relay=""
  x=$(suffix "$t")
  if is_windows "$t"; then
    crlf=1
    relay=$dir/tools/pipe-relay/pipe-relay.exe
  fi
  CORVANE_CROSS_EXE="$dir/corvane$x" CORVANE_CROSS_RELAY="$relay" \
    CORVANE_CROSS_RUNNER="$run" CORVANE_TEST_CRLF=$crlf \
    "$out/e2e/$suite" --gtest_filter="$filter"
}

check_target() {
  local t=$1 dir=$out/$1 x run status=0
  x=$(suffix "$t")
  run=$(runner "$t")
  if [ "$t" = win32 ] && [ -n "$win32_skip" ]; then
    echo "$t runs: skipped ($win32_skip)"
    return 0
  fi
  for form in "" -learn; do
    local perft=$dir/tools/perft/perft$form$x bench=$dir/tools/bench/bench$form$x
    local bad=""
    for row in "${perft_table[@]}"; do
      IFS='|' read -r fen depth count <<<"$row"
      # The learning form castles only with the king on e1/e8 and the rooks in the corners, so
      # in a Chess960 set-up its counts are the native learning build's, not the published ones.
      if [ -n "$form" ] && [[ ! $(echo "$fen" | awk '{ print $3 }') =~ ^[KQkq-]+$ ]]; then
        count=$(fresh "" "$native/tools/perft/perft$form" "$fen" "$depth" |
          awk '$1 == "total" { print $2 }')
      fi
      local got
      got=$(fresh "$run" "$perft" "$fen" "$depth" | tr -d '\r' | awk '$1 == "total" { print $2 }')
      [ "$got" = "$count" ] || bad="$bad [$fen depth $depth: $got, not $count]"
    done
    report "$t" "perft$form table" "$( [ -z "$bad" ] && echo ok || echo "FAILED$bad")" || status=1

    local want total sig
    want=$(fresh "" "$native/tools/bench/bench$form" | awk '$1 == "total" { print $2 }')
    total=$(fresh "$run" "$bench" | tr -d '\r' | awk '$1 == "total" { print $2 }')
    sig=$(signature "$form")
    if [ "$total" != "$want" ]; then
      report "$t" "bench$form" "FAILED: total $total, native build $want" || status=1
    elif [ -n "$sig" ] && [ "$total" != "$sig" ]; then
      report "$t" "bench$form" "FAILED: total $total, signature $sig" || status=1
    else
      report "$t" "bench$form" ok
    fi

    # A first start, the start-up text and a book, from the native build and the target's, each
    # program in a folder of its own (files/<target><form>/<native|target> in the log folder,
    # made afresh) with its form's default parameter file and a PGN file. A learning-form program
    # writes its score file there on its first start, as it does beside a new installation. The
    # start-up text with its table sizes must be word for word the native build's, and the files
    # written in a binary format (the book, the score file) byte for byte the native build's:
    # each program works with relative names, which every target reads the same way.
    local who link prefix banner native_banner made=(book.dat)
    [ -n "$form" ] && made+=(score.par)
    for who in native "$t"; do
      if [ "$who" = native ]; then
        link=$native/$(program "$form") prefix=""
      else
        link=$dir/$(program "$form")$x prefix=$run
      fi
      link=$(home "$out/files/$t$form/$who" "$link" "$(parameters "$form")" \
        "$root/tests/data/book-games.pgn") || return 1
      (
        cd "$out/files/$t$form/$who" || exit 1
        [ -z "$form" ] || echo quit | $prefix "$link" >first-start.log 2>&1
        echo quit | $prefix "$link" hash 64 | tr -d '\r' >start-up.txt
        printf 'build\nbook-games.pgn\nn\n40\n1\nbook.dat\nquit\n' |
          $prefix "$link" >build.log 2>&1
      )
    done
    native_banner=$(cat "$out/files/$t$form/native/start-up.txt")
    banner=$(cat "$out/files/$t$form/$t/start-up.txt")
    if [ "$banner" = "$native_banner" ]; then
      report "$t" "corvane$form start-up text" ok
    else
      local diffs
      diffs=$(diff <(echo "$native_banner") <(echo "$banner") | head -5 | tr '\n' ' ')
      report "$t" "corvane$form start-up text" "FAILED: $diffs" || status=1
    fi
    local f bad=""
    for f in "${made[@]}"; do
      if [ ! -s "$out/files/$t$form/native/$f" ]; then
        bad="$bad [$f: the native build wrote none]"
      elif ! cmp -s "$out/files/$t$form/native/$f" "$out/files/$t$form/$t/$f"; then
        bad="$bad [$f differs]"
      fi
    done
    report "$t" "corvane$form files" "$( [ -z "$bad" ] && echo ok || echo "FAILED$bad")" || status=1

    # Every start of the dialogue is from a fresh folder holding the form's default parameter file
    # (and the learning form's score file, written above).
    local dialogue=(python3 "$root/scripts/engine-dialogue.py" --with "$(parameters "$form")")
    [ -z "$form" ] || dialogue+=(--with "$out/files/$t$form/$t/score.par")
    if is_windows "$t"; then
      dialogue+=(--windows --runner "$wine $dir/tools/pipe-relay/pipe-relay.exe")
    elif [ -n "$run" ]; then
      dialogue+=(--runner "$run")
    fi
    local said
    if said=$("${dialogue[@]}" "$dir/$(program "$form")$x" 2>&1); then
      report "$t" "corvane$form xboard dialogue" ok
    else
      report "$t" "corvane$form xboard dialogue" "FAILED" || status=1
    fi
    echo "$said"
  done

  # The console form's end-to-end suites, each one's whole output in <target>-<suite>.log. A
  # signal from outside cannot reach a Windows program, so the interrupt test stays with the
  # native build there.
  local suite log filter="*"
  is_windows "$t" && filter="-*interrupt_signal*"
  # Under wine a failed test is run once more on its own: on a busy machine wine now and then ends
  # a program at once, before it has said a word. The first failure is shown and named, and its
  # log kept; a test that fails again fails the suite.
  local failed_tests again
  for suite in tests/e2e/e2e_tests tests/xboard/xboard_e2e_test tests/tbkit/tbkit_e2e_tests; do
    log=$out/$t-$(basename "$suite").log
    if run_suite "$t" "$run" "$suite" "$filter" >"$log" 2>&1; then
      report "$t" "$(basename "$suite")" ok
      continue
    fi
    grep -E '^\[  FAILED|Failure|Expected|Which is|actual' "$log" | head -40
    # A failed test's closing line: "[  FAILED  ] Suite.Name (12 ms)", or for a parameterised
    # one "[  FAILED  ] Group/Suite.Name/3, where GetParam() = ... (12 ms)".
    failed_tests=$(grep -E '^\[  FAILED  \] [^ ]+(,| \([0-9]+ ms\)$)' "$log" | awk '{ print $4 }' |
      sed 's/,$//' | sort -u | paste -sd: -)
    again=${log%.log}-again.log
    if is_windows "$t" && [ -n "$failed_tests" ] &&
        run_suite "$t" "$run" "$suite" "$failed_tests" >"$again" 2>&1; then
      echo "  failed at first, passed when run again: $failed_tests (see ${log#"$root"/})"
      report "$t" "$(basename "$suite")" ok
    else
      report "$t" "$(basename "$suite")" "FAILED (see ${log#"$root"/})" || status=1
    fi
  done
  return $status
}

declare -A checks
for t in "${targets[@]}"; do
  check_target "$t" >"$out/$t.log" 2>&1 & checks[$t]=$!
done
status=0
for name in "${!checks[@]}"; do wait "${checks[$name]}" || status=1; done

passed=0
failed=0
skipped=0
for t in "${targets[@]}"; do
  cat "$out/$t.log"
  passed=$((passed + $(grep -c ': ok$' "$out/$t.log")))
  failed=$((failed + $(grep -c ': FAILED' "$out/$t.log")))
  skipped=$((skipped + $(grep -c ': skipped' "$out/$t.log")))
done
echo "cross-check (${targets[*]}): $passed passed, $failed failed, $skipped skipped," \
  "$(($(date +%s) - began)) s"
[ $failed = 0 ] || status=1
exit $status

# Sourced by every script: the build parallelism, the argument checks, the page's build, and
# the real program run on an X server of its own (start it, find its window, press keys, end
# it).

quelvanta_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# need_tools TOOL...: true when every tool is a command here; otherwise names each missing one
# and fails, so that a check never passes, or waits out a timeout, for want of a tool.
need_tools() {
  local tool missing=0
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    echo "missing tool: $tool (scripts/install-deps test installs it)" >&2
    missing=1
  done
  return "$missing"
}

# build_jobs: JOBS when set (a whole number, 1 or more), else one job per core.
build_jobs() {
  local jobs=${JOBS:-$(nproc)}
  if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "JOBS is the number of parallel build jobs (1 or more), not '$jobs'" >&2
    [ -z "${usage:-}" ] || echo "$usage" >&2
    return 2
  fi
  echo "$jobs"
}

# build_page PRESET: the page built with Debian's emscripten through a CMake preset, page (the
# one file in build/web/page) or page-tests (with its tests, in build/test-web). Debian's
# emscripten brings its system libraries prebuilt (/usr/share/emscripten/cache), so nothing
# is built on first use.
build_page() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "${jobs:-$(nproc)}"
}

# is_count TEXT [LOWEST]: true when TEXT is a whole number of at most 12 digits, LOWEST
# (default 1) or more. Scripts check their arguments with it before any work.
is_count() {
  [[ $1 =~ ^[0-9]{1,12}$ ]] && [ "$((10#$1))" -ge "${2:-1}" ]
}

# wait_for SECONDS COMMAND...: runs the command, quietly, until it succeeds; fails when the
# time is up.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# mesa_driver: the path of Mesa's software driver for this machine's own architecture (other
# architectures' may be installed beside it), which the valgrind run preloads so that it
# stays mapped until the leak check at exit.
mesa_driver() {
  local driver
  driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
  [ -f "$driver" ] || { echo "Mesa's $driver not found" >&2; return 1; }
  echo "$driver"
}

# start_private_xvfb WORKDIR [SCREEN]: an X server of the script's own, started by the Python
# harness's one way (scripts/lib/xvfb.py: a display it picks itself, -noreset, waited for until
# a client can connect, ended with its keeper). Exports DISPLAY, leaves the server's pid in
# xvfb_pid and its keeper's in xvfb_keeper_pid for stop_private_xvfb; if the script dies
# without its trap, the keeper and the server go with it.
start_private_xvfb() {
  local work=$1 screen=${2:-1024x768x24} line
  need_tools python3 || return 1
  python3 "$quelvanta_lib/xvfb.py" "$screen" </dev/null >"$work/xvfb" 2>"$work/xvfb.log" &
  xvfb_keeper_pid=$!
  # The keeper writes the display and the server's pid once a client can connect.
  keeper_said() { [ -s "$work/xvfb" ] || ! running "$xvfb_keeper_pid"; }
  wait_for 60 keeper_said || true
  read -r line <"$work/xvfb" || true
  if ! [[ $line =~ ^:[0-9]+\ [0-9]+$ ]]; then
    echo "no X server of the script's own:" >&2
    cat "$work/xvfb.log" >&2
    stop_private_xvfb
    return 1
  fi
  export DISPLAY=${line% *}
  xvfb_pid=${line#* }
}

# stop_pid PID: ends that child of the script, if still running, and waits for it.
stop_pid() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

# stop_private_xvfb: stops the server started above: its keeper ends it by its pid.
stop_private_xvfb() {
  stop_pid "${xvfb_keeper_pid:-}"
  xvfb_keeper_pid="" xvfb_pid=""
}

# start_program WORKDIR COMMAND...: runs COMMAND (the program, or a wrapper such as env or
# valgrind around it) with one character and Enter on its console, which end the
# introduction's wait. Its standard output, line-buffered so that each key's echo shows as
# soon as the key is taken, goes to WORKDIR/stdout, its errors to WORKDIR/stderr; its pid is
# left in program_pid.
start_program() {
  local work=$1
  shift
  program_out=$work/stdout program_err=$work/stderr
  printf 'x\n' >"$work/console-input"
  stdbuf -oL "$@" <"$work/console-input" >"$program_out" 2>"$program_err" &
  program_pid=$!
}

# running PID: true while that process has not ended (a child that has ended but is not yet
# waited for counts as ended).
running() {
  local state
  [ -n "$1" ] || return 1
  state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# program_running: true while the program started above has not ended.
program_running() { running "${program_pid:-}"; }

# find_window [SECONDS]: waits (default 60 s) for the program's window and leaves its id in
# window; fails at once if the program ends first.
find_window() {
  local deadline=$((SECONDS + ${1:-60}))
  window=""
  need_tools xdotool || return 1
  until window=$(xdotool search --onlyvisible --name '^Quelvanta$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    if ! program_running; then
      echo "the program ended before its window appeared" >&2
      cat "$program_err" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "the program's window did not appear" >&2
      cat "$program_err" >&2
      return 1
    fi
    sleep 0.1
  done
}

# press_keys KEY...: focuses the window and types the keys (xdotool names: D, v, Escape).
press_keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers --delay 30 "$@"
}

# key_echoes: the number of key echoes on the program's console so far.
key_echoes() { grep -c '^Ahora' "$program_out" || true; }

# wait_for_echoes COUNT [SECONDS]: waits until the console shows COUNT key echoes.
wait_for_echoes() {
  local count=$1
  echoes_reached() { [ "$(key_echoes)" -ge "$count" ]; }
  wait_for "${2:-30}" echoes_reached || { echo "the program did not take the keys" >&2; return 1; }
}

# end_program [SECONDS]: presses Esc and waits (default 30 s) for the program to end, and
# leaves its exit status in program_status; fails unless that is 0.
end_program() {
  program_status=124  # what timeout(1) reports, until the real status is known
  press_keys Escape
  program_stopped() { ! program_running; }
  if ! wait_for "${1:-30}" program_stopped; then
    echo "the program did not end on Esc" >&2
    return 1
  fi
  program_status=0
  wait "$program_pid" || program_status=$?
  program_pid=""
  if [ "$program_status" -ne 0 ]; then
    echo "the program ended with status $program_status" >&2
    return 1
  fi
}

# kill_program: for the exit traps; ends the program, if still running, by its pid.
kill_program() {
  stop_pid "${program_pid:-}"
  program_pid=""
}

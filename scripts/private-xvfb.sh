# Sourced by the scripts that run the program on an X server of their own.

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

# start_private_xvfb WORKDIR [SCREEN]: starts Xvfb on a display number it picks itself
# (-displayfd, so no one else's display is touched), exports DISPLAY once a client can
# connect and leaves the server's pid in xvfb_pid for stop_private_xvfb.
start_private_xvfb() {
  local work=$1 screen=${2:-1024x768x24}
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  # The number is written once the server takes clients.
  if ! wait_for 30 grep -q '^[0-9][0-9]*$' "$work/display"; then
    echo "Xvfb reported no display" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  if ! wait_for 30 xdotool getdisplaygeometry; then
    echo "no client can connect to $DISPLAY" >&2
    return 1
  fi
}

# stop_private_xvfb: stops the server started above, by its pid.
stop_private_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

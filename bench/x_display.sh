# Sourced by the benchmark scripts that need a screen: starts Xvfb (1600 x 1000, depth 24) on a
# free display number with openbox on it, logs into "$work", exports DISPLAY and sets xvfb_pid and
# wm_pid for the caller's clean-up.
start_x_display() {
    local display=70
    while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
        display=$((display + 1))
    done
    Xvfb :$display -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -e /tmp/.X11-unix/X$display ] && break
        sleep 0.05
    done
    export DISPLAY=:$display
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
}

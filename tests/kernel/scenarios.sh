#!/bin/bash
# The kernel HID scenarios, run as root inside the guest, in a chroot of the host's own
# (read-only) root: the program's real Linux backend against the meter served through
# /dev/uhid. Prints one "KERNEL-HID <scenario>: ok" or "... FAILED: why" line each, then
# "KERNEL-HID done: N failed".
#   scenarios.sh SOURCE_DIR BUILD_DIR [WINDOWS_BUILD_DIR]
# With the 32-bit Windows build, kelvatrix.exe's scenarios follow (windows_scenarios.sh).
set -u
source_dir=$1
build=$2
windows_build=${3:-}
kelvatrix=$build/src/gui/qt/kelvatrix
meter=$build/tests/kernel/uhid_meter
probe=$build/tests/kernel/hotplug_probe
work=/run/kelvatrix
mkdir -p "$work/xdg" "$work/tmp" "$work/home"
chmod 700 "$work/xdg"
export HOME=$work/home XDG_RUNTIME_DIR=$work/xdg TMPDIR=$work/tmp ODBCINI=$work/odbc.ini QT_QPA_PLATFORM=offscreen
failed=0
say() { echo "KERNEL-HID $1"; }
fail() { say "$1: FAILED: $2"; failed=$((failed + 1)); }

# A run of readings: the resistance climbs, some over range, some in G ohm.
run_file() {
  {
    echo "# a short test run"
    for i in $(seq 0 23); do
      word=$(( (i * 37 % 1000 + 1) | (i % 7 == 6 ? 0x1000 : 0) | (i % 5 == 4 ? 0x8000 : 0) ))
      printf '%02X F4 %02X %02X\n' $(( i == 0 ? 0x81 : 0x01 )) $(( word >> 8 )) $(( word & 0xFF ))
    done
    printf '%s\n' "$@"
  } > "$work/run.txt"
}

start_meter() {  # start_meter [uhid_meter options...]: waits until its ready file is there
  rm -f "$work/ready"
  "$meter" --run "$work/run.txt" --ready "$work/ready" "$@" &
  meter_pid=$!
  for _ in $(seq 100); do
    [ -f "$work/ready" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_node() {  # true once a hidraw node is there, within ten seconds
  for _ in $(seq 100); do
    ls /dev/hidraw* >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
stop_meter() {  # ends the meter and waits until its nodes are gone
  kill "$meter_pid" 2>/dev/null
  wait "$meter_pid" 2>/dev/null
  for _ in $(seq 100); do
    ls /dev/hidraw* >/dev/null 2>&1 || return 0
    sleep 0.1
  done
}

rows() {  # the rows of savedata in DIR, one line each
  sqlite3 "$1/kelvatrix.db" "SELECT recno, times, voltage, unitv, register, unitr FROM savedata ORDER BY rowid"
}

# The rows the run file's readings make, worked out here from the reading layout, not by
# the program: byte 0 bit 7 a run start, its low 4 bits and byte 1 the voltage in tens of
# volts; bytes 2-3 bits 0-9 the digits, bit 12 over range, bits 13-14 the decimals, bit 15
# G ohm.
expected_rows() {
  grep -E '^[0-9A-Fa-f]{2} ' "$work/run.txt" | awk '
    function hex(s) { return index("0123456789ABCDEF", toupper(substr(s, 1, 1))) * 16 - 16 + index("0123456789ABCDEF", toupper(substr(s, 2, 1))) - 1 }
    {
      b0 = hex($1); b1 = hex($2); w = hex($3) * 256 + hex($4)
      if (b0 >= 128) t = 0
      t++
      volts = ((b0 % 16) * 256 + b1) * 10
      decimals = int(w / 8192) % 4
      value = (w % 1024) / (decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000)
      resistance = int(w / 4096) % 2 ? "----" : sprintf("%.15g", value)
      printf "%d|%d|%d|V|%s|%s\n", NR - 1, t, volts, resistance, (w >= 32768 ? "G ohm" : "M ohm")
    }'
}

batch() {  # batch DIR [options]: runs the program in DIR, output in DIR/out.txt
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && "$kelvatrix" --batch "$@" > out.txt 2>&1)
}

# The meter's scenarios against one program, the Linux one or kelvatrix.exe, so that both
# meet the same meter in the same ways:
#   meter_scenarios NAME RUN AWAIT UNPLUGGED GONE
# NAME starts each line's name ("" or "windows "); RUN DIR [options] runs the program's
# batch in DIR, its output in DIR/out.txt; AWAIT returns once the program can see a meter
# just plugged in; UNPLUGGED is how its output says the meter went (an extended regex);
# GONE returns once the program no longer sees a meter pulled out (or it is back already).
meter_scenarios() {
  local name=$1 run=$2 await=$3 unplugged=$4 gone=$5
  local dir=$work/${name// /-}
  # 1. The readings of the run, stored exactly as the meter sent them.
  run_file
  if ! start_meter || ! $await; then
    fail "${name}download" "the meter did not appear"
  elif $run "${dir}download"; then
    if [ "$(rows "${dir}download")" = "$(expected_rows)" ] && [ "$(rows "${dir}download" | wc -l)" = 24 ]; then
      say "${name}download: ok ($(grep -o 'download: .*' "${dir}download/out.txt"))"
    else
      fail "${name}download" "the rows differ from the run's: $(diff <(rows "${dir}download") <(expected_rows) | head -3 | tr '\n' ' ')"
    fi
  else
    fail "${name}download" "$(tr '\n' ' ' < "${dir}download/out.txt")"
  fi
  stop_meter

  # 2. Pulled out after the third fetch: the rows so far stay, and the batch says so.
  run_file "@unplug-after 3"
  start_meter && $await || fail "${name}unplug" "the meter did not appear"
  $run "${dir}unplug"
  if grep -Eq "$unplugged after 6 readings \(kept in savedata\)" "${dir}unplug/out.txt" &&
     [ "$(rows "${dir}unplug" | wc -l)" = 6 ]; then
    say "${name}unplug: ok ($(grep -Eo "$unplugged after 6" "${dir}unplug/out.txt"))"
  else
    fail "${name}unplug" "$(tr '\n' ' ' < "${dir}unplug/out.txt")"
  fi
  stop_meter

  # 3. Plugged in again: a second download works.
  run_file "@unplug-after 2" "@replug-after 400"
  start_meter && $await || fail "${name}replug" "the meter did not appear"
  $run "${dir}replug-first"
  # Gone when the download gave up, or back already: either is said.
  if ! grep -Eq '(was disconnected|stopped answering) after 4 readings \(kept in savedata\)' "${dir}replug-first/out.txt" ||
     [ "$(rows "${dir}replug-first" | wc -l)" != 4 ]; then
    fail "${name}replug" "the first download: $(tr '\n' ' ' < "${dir}replug-first/out.txt")"
  fi
  # The meter comes back 400 ms after it left: the second download waits for it, not for
  # the one that left.
  $gone
  if ! $await; then
    fail "${name}replug" "the meter did not come back"
  elif $run "${dir}replug-second" && grep -q 'download: 24 readings stored' "${dir}replug-second/out.txt" &&
     [ "$(rows "${dir}replug-second")" = "$(expected_rows)" ]; then
    say "${name}replug: ok"
  else
    fail "${name}replug" "$(tr '\n' ' ' < "${dir}replug-second/out.txt")"
  fi
  stop_meter

  # 4. Another HID device beside the meter gets no output report.
  run_file
  start_meter --other "${dir}other-count" && $await || fail "${name}other device" "the meter did not appear"
  if $run "${dir}other" && [ "$(cat "${dir}other-count")" = 0 ]; then
    say "${name}other device: ok (it received no report)"
  else
    fail "${name}other device" "$(cat "${dir}other-count" 2>/dev/null) reports; $(tr '\n' ' ' < "${dir}other/out.txt")"
  fi
  stop_meter
}

meter_scenarios "" batch wait_node 'the meter was disconnected' true

# 5. A node the user may not open: found, named, and the udev rule pointed at.
run_file
start_meter && wait_node || fail "no access" "the meter did not appear"
chmod 600 /dev/hidraw*
mkdir -p "$work/locked"
chown nobody "$work/locked"
(cd "$work/locked" && env HOME="$work/locked" XDG_RUNTIME_DIR="$work/locked" ODBCINI="$work/locked/odbc.ini" \
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$kelvatrix" --batch > "$work/locked/out.txt" 2>&1)
if grep -q 'meter: The meter was found at /dev/hidraw.*cannot be opened for reading and writing (Permission denied). Install the udev rule 70-kelvatrix-meter.rules' "$work/locked/out.txt"; then
  say "no access: ok"
else
  fail "no access" "$(tr '\n' ' ' < "$work/locked/out.txt")"
fi
stop_meter

# 6. Hot-plug without a udev daemon: the kernel's own events tell of the meter.
# The meter stays until the probe has seen it: under emulation on a loaded machine the udev
# daemon took more than the second and a half it once stayed to tell of it, and the probe
# then looked for a meter that had gone already.
hotplug() {  # hotplug NAME: the probe sees the meter plugged in after its first scan, and pulled out
  run_file
  rm -f "$work/probe-ready" "$work/probe-arrived"
  "$probe" 60 "$work/probe-ready" "$work/probe-arrived" > "$work/probe.txt" 2>&1 &
  probe_pid=$!
  for _ in $(seq 300); do [ -f "$work/probe-ready" ] && break; sleep 0.1; done
  start_meter --plug-after 500 --unplug-when "$work/probe-arrived"
  if wait "$probe_pid"; then
    say "$1: ok"
  else
    fail "$1" "$(tr '\n' ' ' < "$work/probe.txt")"
  fi
  stop_meter
}
hotplug "hot-plug without udev"

# 7. With udev running, the rule gives the meter's node to the logged-in user.
udevd=$(command -v systemd-udevd || echo /lib/systemd/systemd-udevd)
if [ -x "$udevd" ]; then
  mkdir -p /run/udev/rules.d
  cp "$source_dir/data/70-kelvatrix-meter.rules" /run/udev/rules.d/
  "$udevd" --daemon >/dev/null 2>&1
  udevadm trigger --subsystem-match=hidraw >/dev/null 2>&1
  start_meter && wait_node || fail "udev rule" "the meter did not appear"
  udevadm settle --timeout=20
  node=$(ls /dev/hidraw* | head -1)
  tags=$(udevadm info --query=property --name="$node" | grep -E '^(CURRENT_)?TAGS=' | tr '\n' ' ')
  mode=$(stat -c %a "$node")
  if echo "$tags" | grep -q ':uaccess:' && [ "$mode" = 660 ]; then
    say "udev rule: ok ($node: mode $mode, $tags)"
  else
    fail "udev rule" "$node: mode $mode, $tags"
  fi
  stop_meter
  # 8. Hot-plug as on a desktop: the udev daemon's events tell of the meter.
  hotplug "hot-plug with udev"
  udevadm control --exit 2>/dev/null
else
  fail "udev rule" "systemd-udevd is not installed"
fi

if [ -n "$windows_build" ]; then
  source "$source_dir/tests/kernel/windows_scenarios.sh"
fi

say "done: $failed failed"

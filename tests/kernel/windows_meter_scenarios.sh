# kelvatrix.exe against the uhid meter through Wine's HID bus, sourced by
# windows_scenarios.sh with its helpers (wbatch, download_ratio), after the 32-bit tests:
# the scenarios the Linux program meets (meter_scenarios), a node it may not open, and the
# figure.
# Wine's HID bus follows the hidraw nodes through the udev daemon: scanning /dev itself
# (DisableUdevd=1) it found the meter's node and made its device, but never reported it to
# Plug and Play, so the program was shown no meter. (The 32-bit tests run before, with the
# bus scanning /dev: in udev mode two of them failed.)
  mkdir -p /run/udev/rules.d
  # The udev daemon, and Wine's bus set to listen to it.
  "$(command -v systemd-udevd || echo /lib/systemd/systemd-udevd)" --daemon >/dev/null 2>&1
  "$wine" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v DisableUdevd /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$wineserver" -k; "$wineserver" -w; "$wineserver" -p
  "$wine" wineboot > /dev/null 2>&1
  # A meter just plugged in is the program's once Wine's bus has made its device: the
  # probe asks the program's own HID backend until it lists the meter with read and write
  # access; and one pulled out is gone once the backend no longer lists it. Under
  # emulation the bus then still needs a moment before it passes reports on (listed alone,
  # three handshakes of one run in two went unanswered), which nothing outside it shows:
  # the udev daemon's queue is let run dry and three seconds given, as an operator plugs in
  # and then presses Download. (A probe that handshook itself disturbed the next download.)
  # On a slow emulated machine the queue may take longer than its wait to run dry: the
  # meter is there all the same, so that is no failure. (With one second, and a wait that
  # ran out failing the scenario, a fresh machine with nothing beside the stage lost the
  # replug and other-device scenarios.)
  await_windows_meter() {
    wait_node && "$wine" "$programs/tests/kernel/meter_present.exe" 60 > "$work/meter-present.txt" 2>&1 &&
      { udevadm settle --timeout=60 > /dev/null 2>&1 || true; } && sleep 3
  }
  windows_meter_gone() { "$wine" "$programs/tests/kernel/meter_present.exe" 5 --absent > /dev/null 2>&1 || true; }
  meter_scenarios "windows " wbatch await_windows_meter '(was disconnected|stopped answering)' windows_meter_gone

  # W5. A node the user may not open. Wine's bus skips a hidraw node it cannot open, so
  # the program is shown no meter at all and says so. The prefix stays root's: the user
  # is root without the right to override file permissions, and the node is another's.
  # The probe sees the meter first: "no meter found" then means the access, not a meter
  # that never appeared.
  run_file
  start_meter && await_windows_meter || fail "windows no access" "the meter did not appear: $(cat "$work/meter-present.txt")"
  "$wineserver" -k
  chown nobody /dev/hidraw*
  chmod 600 /dev/hidraw*
  mkdir -p "$work/win-locked"
  printf '[kelvatrix]\nDriver=%s\nDatabase=%s/kelvatrix.db\n' "$sqlite_driver" "$work/win-locked" > "$work/win-locked/odbc.ini"
  (cd "$work/win-locked" && ODBCINI=$work/win-locked/odbc.ini \
    timeout 300 setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search "$wine" "$exe" --batch \
    > out.raw 2>&1; tr -d '\r' < out.raw > out.txt)
  "$wineserver" -k
  if grep -q 'meter: no meter found (USB vendor 1234, product 5678)' "$work/win-locked/out.txt"; then
    say "windows no access: ok (Wine shows no meter: $(grep -o 'meter: .*' "$work/win-locked/out.txt"))"
  else
    fail "windows no access" "$(tr '\n' ' ' < "$work/win-locked/out.txt")"
  fi
  stop_meter
  "$wineserver" -p
  "$wine" wineboot > /dev/null 2>&1

  # The figure: a longer run, downloaded by the Linux program and by kelvatrix.exe in this
  # guest, each against the pacing floor (emulation makes both slow: their ratio tells).
  readings=400
  "$source_dir/bench/meter_run_file.sh" "$readings" > "$work/run.txt"
  start_meter && wait_node
  mkdir -p "$work/figure-linux"
  (cd "$work/figure-linux" && { "$kelvatrix" --batch; echo "exit $?"; } 2>&1 | stamped > stamped.txt)
  stop_meter
  start_meter && await_windows_meter
  mkdir -p "$work/figure-windows"
  printf '[kelvatrix]\nDriver=%s\nDatabase=%s/kelvatrix.db\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
    "$sqlite_driver" "$work/figure-windows" > "$work/figure-windows/odbc.ini"
  (cd "$work/figure-windows" && { ODBCINI=$work/figure-windows/odbc.ini timeout 300 "$wine" "$exe" --batch; echo "exit $?"; } 2>&1 |
    stamped > stamped.txt)
  stop_meter
  say "windows figure: $readings readings: Linux program $(download_ratio "$work/figure-linux/stamped.txt" $readings); kelvatrix.exe (32-bit, Wine) $(download_ratio "$work/figure-windows/stamped.txt" $readings)"
  for program in linux windows; do
    grep -q ' download: [0-9]* readings stored' "$work/figure-$program/stamped.txt" ||
      tail -5 "$work/figure-$program/stamped.txt" | sed "s/^/KERNEL-HID   $program figure: /"
  done

  udevadm control --exit 2>/dev/null
  "$wineserver" -k

# kelvatrix.exe against the uhid meter through Wine's HID bus, sourced by
# windows_scenarios.sh with its helpers (wbatch, download_ratio), after the 32-bit tests.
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
  # A meter just plugged in: the udev daemon's events handled and Wine's bus given a moment
  # to make its device, as an operator plugs in and then presses Download. Under emulation
  # a handshake sent while the bus was still at work came back after its 100 ms.
  settled() { udevadm settle --timeout=20 >/dev/null 2>&1; sleep 1; }
  # W1. The run, stored as the Linux program stored it.
  run_file
  start_meter || fail "windows download" "the meter's node did not appear"
  settled
  if wbatch "$work/win-download"; then
    if [ "$(rows "$work/win-download")" = "$(rows "$work/download")" ] && [ "$(rows "$work/win-download")" = "$(expected_rows)" ]; then
      say "windows download: ok ($(grep -o 'download: .*' "$work/win-download/out.txt"))"
    else
      fail "windows download" "the rows differ from the Linux program's: $(diff <(rows "$work/win-download") <(rows "$work/download") | head -3 | tr '\n' ' ')"
    fi
  else
    fail "windows download" "$(tr '\n' ' ' < "$work/win-download/out.txt")"
  fi
  stop_meter

  # W2. Pulled out after the third fetch: the rows so far stay, and the batch says so.
  run_file "@unplug-after 3"
  start_meter
  settled
  wbatch "$work/win-unplug"
  if grep -Eq '(was disconnected|stopped answering) after 6 readings \(kept in savedata\)' "$work/win-unplug/out.txt" &&
     [ "$(rows "$work/win-unplug" | wc -l)" = 6 ]; then
    say "windows unplug: ok ($(grep -Eo '(was disconnected|stopped answering) after 6' "$work/win-unplug/out.txt"))"
  else
    fail "windows unplug" "$(tr '\n' ' ' < "$work/win-unplug/out.txt")"
  fi
  sleep 0.5
  stop_meter

  # W3. Plugged in again: a second download works.
  run_file "@unplug-after 2" "@replug-after 400"
  start_meter
  settled
  wbatch "$work/win-replug-first"
  if ! grep -Eq '(was disconnected|stopped answering) after 4 readings \(kept in savedata\)' "$work/win-replug-first/out.txt" ||
     [ "$(rows "$work/win-replug-first" | wc -l)" != 4 ]; then
    fail "windows replug" "the first download: $(tr '\n' ' ' < "$work/win-replug-first/out.txt")"
  fi
  for _ in $(seq 100); do ls /dev/hidraw* >/dev/null 2>&1 && break; sleep 0.1; done
  settled
  if wbatch "$work/win-replug-second" && grep -q 'download: 24 readings stored' "$work/win-replug-second/out.txt" &&
     [ "$(rows "$work/win-replug-second")" = "$(expected_rows)" ]; then
    say "windows replug: ok"
  else
    fail "windows replug" "$(tr '\n' ' ' < "$work/win-replug-second/out.txt")"
  fi
  stop_meter

  # W4. Another HID device beside the meter gets no output report.
  run_file
  start_meter --other "$work/win-other-count"
  settled
  if wbatch "$work/win-other" && [ "$(cat "$work/win-other-count")" = 0 ]; then
    say "windows other device: ok (it received no report)"
  else
    fail "windows other device" "$(cat "$work/win-other-count" 2>/dev/null) reports; $(tr '\n' ' ' < "$work/win-other/out.txt")"
  fi
  stop_meter

  # W5. A node the user may not open. Wine's bus skips a hidraw node it cannot open, so
  # the program is shown no meter at all and says so. The prefix stays root's: the user
  # is root without the right to override file permissions, and the node is another's.
  run_file
  start_meter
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
  start_meter
  mkdir -p "$work/figure-linux"
  (cd "$work/figure-linux" && { "$kelvatrix" --batch; echo "exit $?"; } 2>&1 | stamped > stamped.txt)
  stop_meter
  start_meter
  settled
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

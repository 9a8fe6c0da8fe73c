# The Windows program in the guest: the 32-bit kelvatrix.exe under 32-bit Wine, against
# the same meter served through /dev/uhid. Wine's HID bus (winebus) shows the hidraw node to
# Windows programs, so the program meets the meter through SetupApi and HID.dll as it would
# on Windows. Then the 32-bit build's own tests, which the host's kernel cannot run.
# Sourced by scenarios.sh after the Linux scenarios, with its helpers and its $work.
#   needs: $windows_build (the 32-bit Windows build)

wine=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver32
# Wine reads a program's sections from its file with single reads, which a 9p share cuts
# short for a large program: its sections came out partly zero and it crashed at once.
# The programs, with ctest's lists of them, are run from a copy on the guest's memory.
programs=$work/windows-programs
exe=$programs/src/gui/win32/kelvatrix.exe
export WINEPREFIX=$windows_build/guest-wine-prefix WINEARCH=win32 WINEDEBUG=-all WINESERVER=$wineserver
# The 32-bit SQLite ODBC driver: 32-bit Wine's odbc32 hands its calls to 32-bit unixODBC.
sqlite_driver=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so

winpath() { echo "Z:${1//\//\\}"; }

wbatch() {  # wbatch DIR [options]: kelvatrix.exe --batch in DIR, output in DIR/out.txt
  local dir=$1 status
  shift
  mkdir -p "$dir"
  printf '[kelvatrix]\nDriver=%s\nDatabase=%s/kelvatrix.db\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
    "$sqlite_driver" "$dir" > "$dir/odbc.ini"
  # Into a file, not a pipe: a Wine service the program starts inherits its output and
  # would hold a pipe open. A Windows program's lines end with CR LF.
  (cd "$dir" && ODBCINI=$dir/odbc.ini timeout 300 "$wine" "$exe" --batch "$@" > out.raw 2>&1)
  status=$?
  tr -d '\r' < "$dir/out.raw" > "$dir/out.txt"
  # Under software emulation Wine's bus now and then passes on the first report after a
  # meter arrived too late for the program's 100 ms answer (in two runs of this stage on a
  # fresh machine, one scenario of six each time, a different one, however long the lab
  # waited before). The meter has sent nothing yet then: the batch is run once more, and
  # the stage says so.
  if grep -q 'the meter did not answer the handshake' "$dir/out.txt"; then
    say "  ${dir##*/}: the first handshake went unanswered under emulation; tried once more"
    (cd "$dir" && ODBCINI=$dir/odbc.ini timeout 300 "$wine" "$exe" --batch "$@" > out.raw 2>&1)
    status=$?
    tr -d '\r' < "$dir/out.raw" > "$dir/out.txt"
  fi
  return $status
}

# Each line a program writes, with the time it came: "SECONDS LINE". The program's exit
# status comes last, as "exit N": the reading ends there, not at the pipe's end, which a
# Wine service started by the program holds open.
stamped() {
  while IFS= read -r line; do
    echo "$(date +%s.%N) ${line%$'\r'}"
    case $line in "exit "*) break ;; esac
  done
}
# The download's time, from "meter: connected" to "download: N readings stored", over
# the pacing floor (a 5-ms wait a fetch of two readings, and the handshake's 100 ms).
download_ratio() {  # download_ratio STAMPED_FILE READINGS
  awk -v n="$2" '
    / meter: connected/ && !a { a = $1 }
    / download: [0-9]+ readings stored/ && !b { b = $1 }
    END {
      floor = (int(n / 2) + 1) * 0.005 + 0.100
      if (a && b) printf "%.2f s over a floor of %.2f s, %.3f x", b - a, floor, (b - a) / floor
      else printf "no download"
    }' "$1"
}

copy_programs() {
  (cd "$windows_build" && find . -path ./CMakeFiles -prune -o -path '*prefix' -prune -o \
    \( -name '*.exe' -o -name '*.rpt' -o -name CTestTestfile.cmake \) -print) | while read -r file; do
    mkdir -p "$programs/$(dirname "$file")"
    case $file in
      *CTestTestfile.cmake) sed "s#$windows_build#$programs#g" "$windows_build/$file" > "$programs/$file" ;;
      *) cp "$windows_build/$file" "$programs/$file" ;;
    esac
  done
}

if [ ! -f "$windows_build/src/gui/win32/kelvatrix.exe" ]; then
  fail "windows" "$windows_build holds no kelvatrix.exe"
elif ! "$wineserver" --version >/dev/null 2>&1; then
  fail "windows" "32-bit Wine does not run here (scripts/install-deps.sh installs wine32:i386)"
else
  # A 32-bit prefix of its own, kept in the Windows build. No display: Wine's null graphics
  # driver still makes the hidden window that gets the device-change broadcast. winebus
  # looks for hidraw nodes itself (no udev daemon runs here) and leaves SDL alone, which
  # would otherwise keep its hidraw bus from starting. A program that crashes ends at
  # once, without Wine's debugger.
  started=$(date +%s)
  if [ ! -f "$WINEPREFIX/.kelvatrix-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    {
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
      "$wine" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f
      "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f
    } > "$work/wine-prefix.log" 2>&1
    touch "$WINEPREFIX/.kelvatrix-ready"
  fi
  # Set each run: the meter's scenarios below switch the bus to the udev daemon, and the
  # prefix keeps that setting for the next run.
  "$wine" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v DisableUdevd /t REG_DWORD /d 1 /f >> "$work/wine-prefix.log" 2>&1
  "$wineserver" -k
  "$wineserver" -w
  copy_programs
  # One server for every run below; the bus starts again with the settings above.
  "$wineserver" -p
  "$wine" wineboot > /dev/null 2>&1
  say "windows prefix: ready in $(( $(date +%s) - started )) s"

  # The 32-bit build's tests. Wine's services start first, with their output elsewhere:
  # started by a test, they would hold ctest's pipe open.
  started=$(date +%s)
  "$wine" "$programs/tests/hid/hid_tests.exe" --gtest_filter='WindowsControllerTest.Scan*' >/dev/null 2>&1 || true
  if (cd "$programs" && ctest --output-on-failure --timeout 600 > "$work/windows-tests.log" 2>&1); then
    say "windows 32-bit tests: ok ($(grep -o '[0-9]* tests failed out of [0-9]*\|100% tests passed.*' "$work/windows-tests.log" | head -1), $(( $(date +%s) - started )) s)"
  else
    fail "windows 32-bit tests" "$(grep -E 'Failed|\*\*\*' "$work/windows-tests.log" | tr '\n' ' ')"
    grep -E '^\[  FAILED|Failure|error' "$work/windows-tests.log" | head -20 | sed 's/^/KERNEL-HID   /'
  fi
  skipped=$(grep -B1 '^\[  SKIPPED \] [A-Za-z]' "$programs/Testing/Temporary/LastTest.log" 2>/dev/null | grep -v '^--$' || true)
  [ -z "$skipped" ] || echo "$skipped" | sed 's/^/KERNEL-HID   skipped: /'
  "$wineserver" -k
  # The meter through Wine's HID bus, after the tests (it starts the udev daemon).
  source "$source_dir/tests/kernel/windows_meter_scenarios.sh"
fi

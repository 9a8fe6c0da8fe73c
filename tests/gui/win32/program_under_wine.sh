#!/usr/bin/env bash
# kelvatrix.exe under Wine as a user runs it, beside the Linux program:
#  - a batch run with the simulated meter stores the same rows, writes the same worksheet
#    byte for byte and prints the same report and charts (the metafiles read back by
#    LibreOffice: their texts, the run's figures among them);
#  - a second start is refused while the first runs (the named mutex);
#  - the window on a virtual display: Download clicked fills savedata, Save as... answered
#    in Windows' own dialog writes the worksheet, Print Data's preview saves the report's
#    pages as files, Print Graph without a printer shows each chart's page, a cell of the first row edited in the
#    grid is stored in that row and no other, the row below it deleted with Ctrl+Delete
#    (the question answered) is gone and its neighbours stay, keys edit the grid again
#    after the question without a click, and Alt+F4 with text typed into a cell ends the
#    program keeping the text. (The minimum size is win32_gui_tests' to check: without a
#    window manager no frame is dragged.)
#    What the program printed is shown when a step fails.
#   program_under_wine.sh WINDOWS_BUILD LINUX_PROGRAM WINE WINESERVER
set -euo pipefail
build=$(cd "$1" && pwd) linux_program=$(realpath "$2") wine=$3 wineserver=$4
exe=$build/src/gui/win32/kelvatrix.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
winpath() { echo "Z:${1//\//\\}"; }
data_source() {  # data_source DIR: odbc.ini naming DIR/kelvatrix.db
  printf '[kelvatrix]\nDriver=%s\nDatabase=%s/kelvatrix.db\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
    /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so "$1" > "$1/odbc.ini"
}
rows() { sqlite3 "$1/kelvatrix.db" "SELECT * FROM savedata ORDER BY recno"; }

export WINEDEBUG=-all
# Windows' odbc32 under Wine hands every call to the host's unixODBC: the data source is
# the host's, named by ODBCINI.
mkdir -p "$work/linux" "$work/win"
data_source "$work/linux"
data_source "$work/win"

echo "-- batch: the same run on both programs"
(cd "$work/linux" && ODBCINI=$work/linux/odbc.ini LC_ALL=C.UTF-8 "$linux_program" --batch --simulate \
  --save-xls "$work/linux/run.xls" --print-to "$work/linux" --print-data --print-graph > out.txt 2>&1) ||
  fail "the Linux program's batch: $(cat "$work/linux/out.txt")"
(cd "$work/win" && ODBCINI=$work/win/odbc.ini "$wine" "$exe" --batch --simulate \
  --save-xls "$(winpath "$work/win/run.xls")" --print-to "$(winpath "$work/win")" --print-data --print-graph \
  > out.txt 2> err.txt) || fail "the Windows program's batch: $(cat "$work/win/out.txt" "$work/win/err.txt")"
for step in "download:" "indices:" "save: 600 rows" "print data: Insulation resistance test, 12 pages" \
            "print graph: Chart1, 1 page" "print graph: Chart2, 1 page"; do
  linux_line=$(grep -F "$step" "$work/linux/out.txt" | sed 's/ to .*//' || true)
  # A Windows program's text output ends its lines with CR LF.
  win_line=$(grep -F "$step" "$work/win/out.txt" | tr -d '\r' | sed 's/ to .*//' || true)
  [ -n "$win_line" ] && [ "$linux_line" = "$win_line" ] || fail "batch line '$step': Linux '$linux_line', Windows '$win_line'"
done
[ "$(rows "$work/linux" | md5sum)" = "$(rows "$work/win" | md5sum)" ] && [ "$(rows "$work/win" | wc -l)" = 600 ] ||
  fail "savedata differs: $(rows "$work/win" | wc -l) rows on Windows"
cmp "$work/linux/run.xls" "$work/win/run.xls" || fail "the worksheets differ"

echo "-- the printed metafiles, read back"
(cd "$work/win" && soffice --headless --convert-to pdf --outdir pdf "Insulation resistance test-1.emf" \
  "Insulation resistance test-12.emf" Chart1-1.emf Chart2-1.emf > soffice.log 2>&1) || true
page() { pdftotext -layout "$work/win/pdf/$1.pdf" - 2>/dev/null | tr -s ' ' || true; }
first=$(page "Insulation resistance test-1")
for text in "Insulation resistance test" "R(15 s) 3,050 M ohm" "R(30 s) 6,010 M ohm" "R(60 s) 11,200 M ohm" \
            "R(600 s) 38,600 M ohm" "1.86" "3.45" "Page 1 of 12" "5000 V"; do
  grep -qF "$text" <<< "$first" || fail "report page 1 lacks '$text'"
done
grep -qF "Page 12 of 12" <<< "$(page "Insulation resistance test-12")" || fail "report page 12 lacks its number"
grep -qF "Voltage" <<< "$(page Chart1-1)" && grep -qF "UNIT V" <<< "$(page Chart1-1)" || fail "Chart1's page"
grep -qF "Resistance" <<< "$(page Chart2-1)" && grep -qF "35,000" <<< "$(page Chart2-1)" || fail "Chart2's page"

echo "-- a second start while one runs"
printf '@latency 20\n81 F4 41 2C\n' > "$work/win/slow.run"
for i in $(seq 200); do echo "01 F4 41 2C"; done >> "$work/win/slow.run"
(cd "$work/win" && ODBCINI=$work/win/odbc.ini "$wine" "$exe" --batch --simulate="$(winpath "$work/win/slow.run")" \
  > first.txt 2>&1) &
first_pid=$!
for i in $(seq 300); do grep -q "meter: connected" "$work/win/first.txt" 2>/dev/null && break; sleep 0.1; done
set +e
(cd "$work/win" && ODBCINI=$work/win/odbc.ini "$wine" "$exe" --batch --simulate > second.txt 2>&1)
second=$?
set -e
[ $second = 1 ] && grep -q "start-up: refused, another instance is running" "$work/win/second.txt" ||
  fail "second start: status $second, $(cat "$work/win/second.txt")"
wait $first_pid || fail "the first instance: $(cat "$work/win/first.txt")"

echo "-- the window on a virtual display"
display=:$((90 + RANDOM % 100))
# KELVATRIX_SCREENSHOTS=DIR keeps the screen at each step as DIR/STEP.xwd (Xvfb's own
# framebuffer file: `convert x.xwd x.png` or any XWD viewer shows it).
shots=${KELVATRIX_SCREENSHOTS:-}
fbdir=()
if [ -n "$shots" ]; then mkdir -p "$shots" "$work/fb"; fbdir=(-fbdir "$work/fb"); fi
shot() { [ -z "$shots" ] || { sleep 0.5; cp "$work/fb/Xvfb_screen0" "$shots/$1.xwd"; }; }
Xvfb "$display" -screen 0 1280x1024x24 "${fbdir[@]}" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
# A prefix of its own with Wine's X11 driver (the test programs' one has the null driver).
export WINEPREFIX=$build/wine-prefix-x11
if [ ! -f "$WINEPREFIX/.kelvatrix-ready" ]; then
  "$wine" wineboot -i > /dev/null 2>&1 || true
  "$wineserver" -w
  touch "$WINEPREFIX/.kelvatrix-ready"
fi
# The window starts as on a new machine: nothing remembered from a hand-run program in the
# same prefix (the records it was pointed at, an operator's name).
rm -f "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Kelvatrix/kelvatrix.ini"
# What the window test waits for, polled every tenth of a second for at most TENTHS.
find_window() {  # find_window TITLE_REGEX TENTHS: the id of the window once shown, or nothing
  local id= i
  for i in $(seq "$2"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
await_gone() {  # await_gone TITLE_REGEX TENTHS: true once no window of that title is shown
  local i
  for i in $(seq "$2"); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  return 1
}
answer_save_as() {  # answer_save_as PATH WHAT: types PATH into the Save As dialog WHAT opened
  local dialog
  dialog=$(find_window '^Save As$' 100)
  [ -n "$dialog" ] || { fail "$2 showed no Save As dialog"; return 1; }
  # Keys go where the X focus is: there is no window manager to give the dialog the focus.
  xdotool windowfocus "$dialog" 2>/dev/null
  xdotool type --delay 5 "$(winpath "$1")" 2>/dev/null
  xdotool key Return 2>/dev/null
}
query() { sqlite3 "$work/gui/kelvatrix.db" "$1" 2>/dev/null || echo "?"; }
await_query() {  # await_query SQL EXPECTED TENTHS: the last answer
  local answer= i
  for i in $(seq "$3"); do
    answer=$(query "$1")
    [ "$answer" = "$2" ] && break
    sleep 0.1
  done
  echo "$answer"
}
mkdir -p "$work/gui"
data_source "$work/gui"
(cd "$work/gui" && ODBCINI=$work/gui/odbc.ini "$wine" "$exe" --simulate > out.txt 2>&1) &
program=$!
window=$(find_window '^Kelvatrix V1.06$' 300)
# Start-up ends with the table made and emptied: the window is ready for Download.
ready=$(await_query "SELECT COUNT(*) FROM sqlite_master WHERE name = 'savedata'" 1 300)
if [ -z "$window" ] || [ "$ready" != 1 ]; then
  fail "no window titled Kelvatrix V1.06 ready (savedata made: $ready)"
else
  shot 1-started
  height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  bar=$((height - 41))
  xdotool mousemove --window "$window" 216 $((bar + 21)) click 1 2>/dev/null
  count=$(await_query "SELECT count(*) FROM savedata" 600 600)
  [ "$count" = 600 ] || fail "Download in the window stored $count readings"
  shot 2-downloaded
  xdotool mousemove --window "$window" 352 $((bar + 21)) click 1 2>/dev/null
  if answer_save_as "$work/gui/saved" "Save as..."; then
    for i in $(seq 100); do [ -s "$work/gui/saved.xls" ] && break; sleep 0.1; done
    cmp "$work/gui/saved.xls" "$work/linux/run.xls" || fail "the worksheet saved from the window"
  fi
  # Print Data shows the report's pages first; with no printer set up (none under Wine
  # here) Print is greyed and the pages are saved as metafiles, one a page.
  xdotool mousemove --window "$window" 512 $((bar + 21)) click 1 2>/dev/null
  preview=$(find_window '^Print preview - Insulation resistance test$' 100)
  if [ -z "$preview" ]; then
    fail "Print Data showed no preview"
  else
    xdotool windowfocus "$preview" 2>/dev/null
    xdotool key Next End 2>/dev/null
    shot 2b-print-preview
    xdotool key alt+s 2>/dev/null
    if answer_save_as "$work/gui/report" "the preview's Save as files..."; then
      for i in $(seq 100); do [ -s "$work/gui/report-10.emf" ] && break; sleep 0.1; done
      await_gone '^Print preview - Insulation resistance test$' 100 || fail "the preview stayed after saving"
      pages=$(ls "$work/gui" | grep -c '^report-[0-9]*\.emf$' || true)
      [ "$pages" -ge 10 ] || fail "the preview saved $pages pages"
    fi
  fi
  # Print Graph without a printer: each chart's page shown, to be saved or closed.
  xdotool windowfocus "$window" 2>/dev/null
  xdotool mousemove --window "$window" 656 $((bar + 21)) click 1 2>/dev/null
  for chart in Chart1 Chart2; do
    preview=$(find_window "^Print preview - $chart\$" 100)
    [ -n "$preview" ] || { fail "Print Graph without a printer showed no preview of $chart"; break; }
    xdotool windowfocus "$preview" 2>/dev/null
    xdotool key Escape 2>/dev/null
    await_gone "^Print preview - $chart\$" 100 || fail "Escape left the preview of $chart"
  done
  # The records: the download was kept as a run without an asset. Run record... (the strip
  # under the charts, right-aligned: Run record..., Print Record, Records) gives it a new
  # asset, made on the spot, and a temperature; the run kept changes with them.
  width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  strip_y=$((bar - 17)) records_x=$((width - 51))
  xdotool windowfocus "$window" 2>/dev/null
  xdotool mousemove --window "$window" $((records_x - 188)) $strip_y click 1 2>/dev/null
  form=$(find_window '^Run record: run 1, ' 100)
  if [ -z "$form" ]; then
    fail "Run record... showed no form"
  else
    xdotool windowfocus "$form" 2>/dev/null
    xdotool type --delay 5 "M-200" 2>/dev/null
    xdotool key Tab 2>/dev/null
    xdotool type --delay 5 "Ann" 2>/dev/null
    xdotool key Tab 2>/dev/null
    xdotool type --delay 5 "30" 2>/dev/null
    shot 7-run-record
    xdotool key Return 2>/dev/null
    sleep 1
    # Asked whether to make M-200 (Yes is the default), then its details: OK as they are.
    question=$(find_window '^Run record' 50)
    [ -n "$question" ] && xdotool windowfocus "$question" 2>/dev/null && xdotool key Return 2>/dev/null
    details=$(find_window '^New asset$' 100)
    if [ -z "$details" ]; then
      fail "a new tag in Run record... asked for no asset's details"
    else
      xdotool windowfocus "$details" 2>/dev/null
      xdotool key Tab 2>/dev/null
      xdotool type --delay 5 "Fan motor" 2>/dev/null
      shot 8-new-asset
      xdotool key Return 2>/dev/null
    fi
    kept=$(await_query "SELECT a.tag || ' ' || r.winding_c || ' ' || r.operator FROM testrun r JOIN asset a ON a.id = r.asset_id" \
      "M-200 30.0 Ann" 100)
    [ "$kept" = "M-200 30.0 Ann" ] || fail "the record filled after the download: the kept run says '$kept'"
  fi
  # The records window: the asset found by typing, Enter to its runs, Enter opens the run
  # in its own window, Escape closes it and then the records window.
  xdotool windowfocus "$window" 2>/dev/null
  xdotool mousemove --window "$window" $records_x $strip_y click 1 2>/dev/null
  records=$(find_window '^Test records' 100)
  if [ -z "$records" ]; then
    fail "Records showed no records window"
  else
    xdotool windowfocus "$records" 2>/dev/null
    xdotool type --delay 5 "fan" 2>/dev/null
    xdotool key Tab Down Return 2>/dev/null
    sleep 0.5
    xdotool key Down Return 2>/dev/null
    run=$(find_window '^Run [0-9]* of M-200' 100)
    shot 9-records
    if [ -z "$run" ]; then
      fail "Enter on the asset's run opened no window"
    else
      xdotool windowfocus "$run" 2>/dev/null
      xdotool key Escape 2>/dev/null
      await_gone '^Run [0-9]* of M-200' 50 || fail "Escape left the run's window"
    fi
    xdotool windowfocus "$records" 2>/dev/null
    xdotool key Escape 2>/dev/null
    await_gone '^Test records' 50 || fail "Escape left the records window"
  fi
  # Print Record without a printer: the record's page shown.
  xdotool windowfocus "$window" 2>/dev/null
  xdotool mousemove --window "$window" $((records_x - 94)) $strip_y click 1 2>/dev/null
  preview=$(find_window '^Print preview - Record [0-9]* M-200$' 100)
  if [ -z "$preview" ]; then
    fail "Print Record showed no preview"
  else
    shot 10-record-preview
    xdotool windowfocus "$preview" 2>/dev/null
    xdotool key Escape 2>/dev/null
    await_gone '^Print preview - Record' 100 || fail "Escape left the record's preview"
  fi
  # A zoom: a drag down and right across the voltage chart.
  if [ -n "$shots" ]; then
    xdotool windowfocus "$window" 2>/dev/null
    xdotool mousemove --window "$window" 480 40 mousedown 1 mousemove --window "$window" 560 110 \
      mousemove --window "$window" 640 180 mouseup 1 2>/dev/null
    shot 3-zoomed
  fi
  # An edit in the grid: a cell of the voltage column, Home to the first row (recno 0), F2,
  # a new value, Enter, and Down to leave the row, which posts it. The edit belongs to
  # recno 0 and to no other row.
  xdotool windowfocus "$window" 2>/dev/null
  xdotool mousemove --window "$window" 110 60 click 1 2>/dev/null
  xdotool key Home F2 ctrl+a BackSpace 2>/dev/null
  xdotool type --delay 5 4321 2>/dev/null
  shot 4-editing
  xdotool key Return Down 2>/dev/null
  edited=$(await_query "SELECT group_concat(recno) FROM savedata WHERE voltage = '4321'" 0 50)
  [ "$edited" = 0 ] || fail "an edit of the first row in the grid reached recno '$edited'"
  # A delete: Ctrl+Delete on the row below the edited one (Down went there), the question
  # answered with OK: recno 1 is gone, recno 0 and 2 stay.
  xdotool key ctrl+Delete 2>/dev/null
  question=$(find_window '^Confirm$' 50)
  if [ -z "$question" ]; then
    fail "Ctrl+Delete asked no question"
  else
    shot 5-delete-question
    xdotool windowfocus "$question" 2>/dev/null
    xdotool key Return 2>/dev/null
    count=$(await_query "SELECT count(*) FROM savedata" 599 50)
    left=$(query "SELECT group_concat(recno) FROM (SELECT recno FROM savedata WHERE recno < 3 ORDER BY recno)")
    [ "$count" = 599 ] && [ "$left" = "0,2" ] ||
      fail "the delete in the grid: $count rows; of recno 0, 1 and 2 these are left: $left (1 was to go)"
  fi
  # The keyboard focus came back to the grid with the question gone: keys edit the row
  # that took the deleted one's place (recno 2), without a click.
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key F2 ctrl+a BackSpace 2>/dev/null
  xdotool type --delay 5 1234 2>/dev/null
  xdotool key Return Down 2>/dev/null
  edited=$(await_query "SELECT group_concat(recno) FROM savedata WHERE voltage = '1234'" 2 50)
  [ "$edited" = 2 ] || fail "after the delete question, keys edited recno '$edited' (the focus did not come back to the grid)"
  # Text typed into a cell and not entered is kept when the window is closed.
  xdotool key F2 ctrl+a BackSpace 2>/dev/null
  xdotool type --delay 5 777 2>/dev/null
  shot 6-typed-before-close
  xdotool key alt+F4 2>/dev/null
  for i in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
  kill -0 $program 2>/dev/null && fail "Alt+F4 did not end the program"
  kept=$(query "SELECT group_concat(recno) FROM savedata WHERE voltage = '777'")
  [ "$kept" = 3 ] || fail "text typed and not entered before the close reached recno '$kept', not 3"
fi
kill $program 2>/dev/null || true
"$wineserver" -k > /dev/null 2>&1 || true
if [ $status != 0 ]; then
  echo "-- what the window's program printed"
  tr -d '\r' < "$work/gui/out.txt" 2>/dev/null | tail -40 || true
fi
[ $status = 0 ] && echo "the Windows program under Wine: ok"
exit $status

#!/usr/bin/env bash
# Runs the Win32 core test program under Wine, in a Wine prefix made for this run in a
# temporary folder and removed afterwards. Exits 77 (a skipped test for CTest) with a line
# saying why when the program was not built or Wine is not installed.
# Usage: wine-test.sh PROGRAM.exe [TEST CASE...]
set -u

skip() {
  echo "SKIPPED: $*"
  exit 77
}

program=${1:-}
shift || true
[ -n "$program" ] && [ -f "$program" ] ||
  skip "Win32 core tests not built: no mingw-w64 compiler (script/bootstrap installs g++-mingw-w64-x86-64-posix)"

wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
[ -n "$wine" ] || skip "Wine is not installed (script/bootstrap installs wine64), Win32 core tests not run"
wineserver=""
for candidate in "$(dirname "$wine")/wineserver" "$(command -v wineserver 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wineserver=$candidate
    break
  fi
done

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zqa-wineprefix.XXXXXX")
export WINEPREFIX
# No debug chatter, no offer to install Mono or Gecko into the new prefix, no menu entries.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1
  [ -n "$wineserver" ] && "$wineserver" -w >/dev/null 2>&1
  rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log"
}
trap cleanup EXIT

started=$(date +%s%N)
if ! "$wine" wineboot --init >"$WINEPREFIX.boot.log" 2>&1; then
  echo "FAILED: cannot create a Wine prefix:"
  cat "$WINEPREFIX.boot.log"
  exit 1
fi
# Without a window manager on the test display, Wine waits up to 2 s for each managed window
# to be unmapped; unmanaged windows are placed by Wine alone.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
prefixReady=$(date +%s%N)
echo "Wine prefix created in $(( (prefixReady - started) / 1000000 )) ms ($("$wine" --version 2>/dev/null))"

"$wine" "$program" "$@"
status=$?
echo "Wine test run took $(( ($(date +%s%N) - prefixReady) / 1000000 )) ms"
exit $status

#!/usr/bin/env bash
# run-under-wine.sh PREFIX PROGRAM [ARGS...]: runs a Windows console program under wine in the
# wine prefix PREFIX (created on first use), on the X display already set in DISPLAY.
set -uo pipefail
export WINEPREFIX="$1"; shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A wineserver started without this display would leave JUCE crashing when a window closes:
# stop any server of this prefix and let wine start a fresh one here.
"$wineserver" -k 2>/dev/null
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1
wine "$@"
status=$?
"$wineserver" -k 2>/dev/null
exit $status

# shellcheck shell=bash
# Sourced by the other scripts: the environment the Windows program runs in under Wine.
#
#   pl_wine_env       exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, LOCPATH, LC_ALL
#   pl_wine_session [folder...]   also makes sure of the locale, an X display, the prefix and a
#                     warm wineserver, and with the folders of built programs given, the prefix
#                     warmed up by a start of the program (pl_warm_up) and its desktop kept up
#                     (pl_keep_desktop); pl_wine_end undoes what the session started.
#
# Inputs: BUILD (the build tree, default build/ of the checkout), DPI (default 96; another value
# gets a prefix of its own, a copy of the first with that LogPixels), WINE_LOCALE (default zh_CN,
# code page 936; another, such as en_US for code page 1252, gets a prefix of its own too),
# DISPLAY (an Xvfb is started when it is unset), XVFB_SCREEN (default 1280x1024x24), WINE_SUITE
# (unset: the session's prefix; a name such as win32: a prefix of that suite's own, a copy of the
# session's, so that two suites run side by side, each with its own server and Xvfb).

pl_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(realpath -m "${BUILD:-$pl_root/build}")
DPI=${DPI:-96}
WINE_LOCALE=${WINE_LOCALE:-zh_CN}
pl_started_xvfb=
pl_started_wineserver=

pl_say() { echo "$*" >&2; }

pl_prefix_for() {  # dpi [locale]
  local prefix=$BUILD/wineprefix
  [[ -z ${WINE_SUITE:-} ]] || prefix+=-$WINE_SUITE
  [[ $1 == 96 ]] || prefix+=-$1
  [[ ${2:-zh_CN} == zh_CN ]] || prefix+=-${2}
  echo "$prefix"
}

pl_base_prefix() { [[ $DPI == 96 && $WINE_LOCALE == zh_CN ]]; }
pl_first_prefix() { pl_base_prefix && [[ -z ${WINE_SUITE:-} ]]; }

pl_wine_env() {
  export WINEPREFIX
  WINEPREFIX=$(pl_prefix_for "$DPI" "$WINE_LOCALE")
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts; no menu entries or file associations in $HOME.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine takes its ANSI code page (936), locale and default CJK fonts from the Unix locale, and
  # spells Chinese file names on disk in it, so it runs in a real zh_CN.UTF-8 of our own (or the
  # UTF-8 locale WINE_LOCALE names).
  export LOCPATH="$BUILD/locale"
  unset LANGUAGE
  # (bash warns when LC_ALL names a locale that is not there yet: pl_locale sets it then)
  [[ -f $LOCPATH/$WINE_LOCALE.UTF-8/LC_CTYPE ]] && { export LC_ALL=$WINE_LOCALE.UTF-8; } 2>/dev/null
  return 0
}

pl_locale() {
  local locale
  for locale in zh_CN "$WINE_LOCALE"; do
    [[ -f $BUILD/locale/$locale.UTF-8/LC_CTYPE ]] && continue
    mkdir -p "$BUILD/locale"
    # localedef exits 1 on mere warnings about the source; the files it wrote are what counts.
    localedef -i "$locale" -f UTF-8 "$BUILD/locale/$locale.UTF-8" 2>/dev/null || true
    [[ -f $BUILD/locale/$locale.UTF-8/LC_CTYPE ]] || { pl_say "localedef $locale.UTF-8 failed"; return 1; }
  done
  { export LC_ALL=$WINE_LOCALE.UTF-8; } 2>/dev/null
}

# Starts an Xvfb when DISPLAY is unset, on a display that the server chooses itself (-displayfd
# writes its number once it accepts clients): two suites started at once each get their own, where
# a free-looking number can be taken by another between the look and the start.
pl_xvfb() {
  [[ -n ${DISPLAY:-} ]] && return 0
  local screen=${XVFB_SCREEN:-1280x1024x24} number_file number i
  mkdir -p "$BUILD"
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$DPI" -nolisten tcp -noreset \
    3>"$number_file" >"$BUILD/xvfb${WINE_SUITE:+-$WINE_SUITE}.log" 2>&1 </dev/null &
  local pid=$!
  # A loaded machine may take seconds.
  for ((i = 0; i < 600; i++)); do
    number=$(head -n1 "$number_file")
    if [[ $number =~ ^[0-9]+$ ]] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
      rm -f "$number_file"
      export DISPLAY=":$number"
      pl_started_xvfb=$pid
      pl_say "started Xvfb on $DISPLAY"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  kill "$pid" 2>/dev/null || true
  pl_say "could not start Xvfb (see $BUILD/xvfb${WINE_SUITE:+-$WINE_SUITE}.log)"
  return 1
}

pl_reg_import() {  # file with the lines of a .reg after its header
  # regedit reads a UTF-16 file whatever the code page: the Chinese value names stay intact.
  local reg="$WINEPREFIX/pricelist.reg"
  { printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n'; sed 's/$/\r/' "$1"; } |
    iconv -f UTF-8 -t UTF-16LE >"$reg"
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
}

pl_settings_stamp() { sha1sum <"$pl_root/scripts/wineprefix.reg" | cut -d' ' -f1; }

pl_dpi_reg() {
  printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n\n' "$DPI"
  printf '[HKEY_CURRENT_CONFIG\\Software\\Fonts]\n"LogPixels"=dword:%08x\n' "$DPI"
}

pl_make_prefix() {
  local tmp
  tmp=$(mktemp)
  if pl_first_prefix; then
    pl_say "creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
    [[ -f $WINEPREFIX/system.reg ]] || { pl_say "wineboot failed"; rm -f "$tmp"; return 1; }
    # This Wine does not find the Marlett of fonts-wine by itself, and the caption buttons
    # drawn with it would show boxes.
    local marlett=/usr/share/wine/fonts/marlett.ttf
    [[ -f $marlett ]] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
    {
      cat "$pl_root/scripts/wineprefix.reg"
      echo
      pl_dpi_reg
    } >"$tmp"
  else
    # A copy of a ready prefix is much faster than a second wineboot: another DPI or locale is a
    # copy of its suite's first prefix, a suite's first prefix a copy of the session's.
    local base
    if pl_base_prefix; then
      base=$(WINE_SUITE= && pl_prefix_for 96)
      # shellcheck disable=SC2030  # the session's prefix, in a subshell of its own
      (WINE_SUITE= && pl_wine_env && pl_ensure_prefix) || { rm -f "$tmp"; return 1; }
    else
      base=$(pl_prefix_for 96)
      # shellcheck disable=SC2030  # the suite's first prefix, in a subshell of its own
      (DPI=96 WINE_LOCALE=zh_CN && pl_wine_env && pl_ensure_prefix) || { rm -f "$tmp"; return 1; }
    fi
    # shellcheck disable=SC2031
    pl_say "creating the Wine prefix $WINEPREFIX (LogPixels $DPI, $WINE_LOCALE)"
    rm -rf "$WINEPREFIX"
    cp -a "$base" "$WINEPREFIX"
    rm -f "$WINEPREFIX/.ready"
    # The settings again: the first prefix's server may not have written them to disk yet.
    {
      cat "$pl_root/scripts/wineprefix.reg"
      echo
      pl_dpi_reg
    } >"$tmp"
  fi
  pl_reg_import "$tmp"
  rm -f "$tmp"
  wineserver -w
  pl_settings_stamp >"$WINEPREFIX/.ready"
}

pl_prefix_current() { [[ -f $WINEPREFIX/.ready && $(cat "$WINEPREFIX/.ready") == "$(pl_settings_stamp)" ]]; }

# Creates the prefix once; an interrupted creation (no .ready) starts again, and so does a prefix
# made before the 32-bit Wine was installed: it cannot run 32-bit programs, nor any after that.
# A prefix made from an older scripts/wineprefix.reg gets the settings added since.
pl_ensure_prefix() {
  if [[ -f $WINEPREFIX/.ready && -d /usr/lib/i386-linux-gnu/wine && ! -d $WINEPREFIX/drive_c/windows/syswow64 ]]; then
    pl_say "the Wine prefix $WINEPREFIX is 64-bit only: making it again"
    rm -f "$WINEPREFIX/.ready"
  fi
  pl_prefix_current && return 0
  mkdir -p "$BUILD"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/.ready ]]; then
      pl_make_prefix
    elif ! pl_prefix_current; then
      pl_say "updating the settings of the Wine prefix $WINEPREFIX"
      # The prefix's server has them at once and writes them to disk when it ends (not waited
      # for: a server kept for the session does not end); a copy of the prefix gets them anew.
      pl_reg_import "$pl_root/scripts/wineprefix.reg"
      pl_settings_stamp >"$WINEPREFIX/.ready"
    fi
  ) 9>"$BUILD/.$(basename "$WINEPREFIX").lock"
}

# The session, and with the folders given (of built programs: pricelist.exe and warm_up.exe) a
# prefix ready for tests when the session starts its server.
pl_wine_session() {
  pl_wine_env
  pl_locale || return 1
  # Wine processes that once ran without X fail later on; give every one of them a display.
  pl_xvfb || return 1
  pl_ensure_prefix || return 1
  # A server left from before our new display would keep its desktop on a display that is gone.
  if [[ -n $pl_started_xvfb ]]; then wineserver -k 2>/dev/null || true; fi
  if ! pl_wineserver_running; then
    pl_wineserver_start ""
    pl_started_wineserver=1
    pl_warm_up "$@"
    pl_keep_desktop "$@"
  fi
}

# Wine closes the desktop a second after the last program on it ends, and the next program waits
# for a new one; the closing desktop, started by a test's program, holds the test's output open
# meanwhile: a second and more of every test. tools/keep_desktop.exe (of the first folder given
# that has it) keeps it up until the session's server ends.
pl_keep_desktop() {
  local folder
  for folder in "$@"; do
    [[ -f $folder/keep_desktop.exe ]] || continue
    wine "$folder/keep_desktop.exe" </dev/null >/dev/null 2>&1 &
    return 0
  done
  return 0
}

# A fresh server's first program waits for the desktop and reads every DLL and font from disk
# anew: on a loaded machine a test's first window then comes tens of seconds late. One start of
# the program of each folder given (those without the programs are passed over) does that once,
# before any test. Wine's services are up when the first `wine` returns (pl_wineserver_start).
pl_warm_up() {
  local folder out
  for folder in "$@"; do
    [[ -f $folder/warm_up.exe && -f $folder/pricelist.exe ]] || continue
    if out=$(wine "$folder/warm_up.exe" "$(winepath -w "$folder/pricelist.exe" 2>/dev/null)" </dev/null 2>&1); then
      pl_say "$(basename "$folder"): ${out//$'\r'/}"
    else
      pl_say "$(basename "$folder"): the warm-up of the Wine prefix failed: ${out//$'\r'/}"
    fi
  done
  return 0
}

# A server that outlives each program (for good, or [seconds] after the last one), and the
# services that the first program starts, started with /dev/null as their output: started by a
# test, they would hold its output pipe open, and ctest would wait for them.
pl_wineserver_start() {
  wineserver "-p${1:-}" </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

pl_wineserver_running() {
  local dev ino
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
  [[ -S $(printf '/tmp/.wine-%d/server-%x-%x/socket' "$(id -u)" "$dev" "$ino") ]]
}

pl_wine_end() {
  if [[ -n $pl_started_wineserver || -n $pl_started_xvfb ]]; then
    wineserver -k 2>/dev/null || true
    pl_started_wineserver=
  fi
  if [[ -n $pl_started_xvfb ]]; then
    kill "$pl_started_xvfb" 2>/dev/null || true
    wait "$pl_started_xvfb" 2>/dev/null || true
    pl_started_xvfb=
    unset DISPLAY
  fi
}

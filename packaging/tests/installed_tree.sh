#!/usr/bin/env bash
# The installed programs as a user runs them: `cmake --install` into a
# scratch prefix, then each program started from there with a scratch home.
# Checked: the layout (programs in bin/, Trawlbeam's window program in
# libexec/trawlbeam/, data in share/<program>/, no test helper installed),
# --help and --version without a display, data found in share/, settings
# and user files only in the XDG folders, nothing written into the
# installation (read-only unless run as root), and a reinstall that leaves
# the user's edited files alone.
#   installed_tree.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1
cmake=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
# Only this shell cleans up, never a subshell that a signal ends.
trap '[ "$BASHPID" = "$$" ] && chmod -R u+w "$work" && rm -rf "$work"' EXIT
prefix=$work/prefix
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY TESSARY_HOME

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
expect_file() { [ -f "$1" ] || fail "missing $1"; }

install_tree() {
  [ -d "$prefix" ] && chmod -R u+w "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
  chmod -R a-w "$prefix"
}
# Every path below the prefix with its size and time: the programs must not
# change any of it.
snapshot() { find "$prefix" -printf '%P %s %T@\n' | sort; }

# Waits (up to 20 s) until the test command succeeds; false when it never does.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts a window program offscreen, waits for the condition, then ends it.
run_window_until() {  # CONDITION PROGRAM [ARGS...]
  local condition=$1 pid
  shift
  # The process is the program itself (exec).
  (exec env QT_QPA_PLATFORM=offscreen "$@" >"$work/window.out" 2>&1) &
  pid=$!
  wait_for "$condition" || fail "$* never reached: $condition ($(cat "$work/window.out"))"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

install_tree

# Layout.
for program in scalora trawlbeam tessary dimlatch; do expect_file "$prefix/bin/$program"; done
expect_file "$prefix/libexec/trawlbeam/trawlbeam-window"
expect_file "$prefix/share/scalora/History.txt"
expect_file "$prefix/share/scalora/Languages/scalora.de.po"
expect_file "$prefix/share/trawlbeam/Trawlbeam-aide.html"
expect_file "$prefix/share/tessary/Config/Preferences.txt"
expect_file "$prefix/share/tessary/Read Me.html"
extra=$(ls "$prefix/bin" | grep -v -x -E 'scalora|trawlbeam|tessary|dimlatch' || true)
[ -z "$extra" ] || fail "bin/ holds more than the programs: $extra"
[ -z "$(find "$prefix" -type d -empty)" ] || fail "empty folders installed: $(find "$prefix" -type d -empty)"

# --help and --version: on stdout, status 0, no display, nothing on stderr.
declare -A version=([scalora]="Scalora 1.0" [trawlbeam]="Trawlbeam 1.7.3 (build 328)"
                    [tessary]="Tessary 0.9 Beta (build 60)" [dimlatch]="Dimlatch 1.0.0")
for program in scalora trawlbeam tessary dimlatch libexec/trawlbeam/trawlbeam-window; do
  path=$prefix/bin/$program
  [ "${program#libexec/}" != "$program" ] && path=$prefix/$program
  name=$(basename "$program")
  name=${name%-window}
  for option in --help --version; do
    status=0
    env -u QT_QPA_PLATFORM "$path" "$option" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 0 ] || fail "$program $option: exit status $status"
    [ ! -s "$work/err" ] || fail "$program $option wrote to stderr: $(cat "$work/err")"
    if [ "$option" = --version ]; then
      [ "$(cat "$work/out")" = "${version[$name]}" ] || fail "$program --version: '$(cat "$work/out")'"
    else
      grep -q -E "^(Usage|Utilisation) ?: $name " "$work/out" || fail "$program --help: $(head -1 "$work/out")"
    fi
  done
done

before=$(snapshot)

# Scalora: a display-less batch; the settings go to the XDG folder.
mkdir -p "$work/pictures"
cp "$source_dir/scalora/tests/fixtures/codecs/grey1.png" "$work/pictures/a.png"
settings=$XDG_CONFIG_HOME/Quillmoor/Scalora/Settings.ini
env -u QT_QPA_PLATFORM "$prefix/bin/scalora" --process --silent "$work/pictures/a.png" >"$work/out" 2>&1 ||
  fail "scalora --process --silent: $(cat "$work/out")"
expect_file "$work/pictures/Resized/a.png"
expect_file "$settings"

# Trawlbeam: the unattended search, and a window start that finds the
# window program in libexec/.
env -u QT_QPA_PLATFORM "$prefix/bin/trawlbeam" -o "$work/found.txt" -d "$work/pictures" -f "*.png" -s ||
  fail "trawlbeam -o: status $?"
grep -q "a.png" "$work/found.txt" || fail "trawlbeam -o found nothing: $(cat "$work/found.txt")"
window=$prefix/libexec/trawlbeam/trawlbeam-window
run_window_until '[ "$(readlink /proc/$pid/exe)" = "$window" ]' "$prefix/bin/trawlbeam" -s

# Tessary: the Config files are seeded into the XDG configuration folder,
# the drafts go to the XDG data folder.
run_window_until '[ -f "$XDG_CONFIG_HOME/Tessary/Preferences.txt" ] && [ -d "$XDG_DATA_HOME/Tessary/Drafts" ]' \
  "$prefix/bin/tessary"
expect_file "$XDG_CONFIG_HOME/Tessary/Menu_Insert.txt"

[ "$(snapshot)" = "$before" ] || fail "the programs wrote into the installation: $(diff <(echo "$before") <(snapshot))"

# The user edits both programs' settings; the same version is installed
# again over the first, and the programs run once more.
sed -i 's/^TargetWidth=.*/TargetWidth=37/' "$settings"
echo "[Branding]" >"$XDG_CONFIG_HOME/Tessary/Preferences.txt"
echo "Name=Mine" >>"$XDG_CONFIG_HOME/Tessary/Preferences.txt"
touch "$prefix/share/tessary/Config/Preferences.txt" 2>/dev/null || chmod -R u+w "$prefix"
touch "$prefix/share/tessary/Config/Preferences.txt"
install_tree
rm -rf "$work/pictures/Resized"
env -u QT_QPA_PLATFORM "$prefix/bin/scalora" --process --silent "$work/pictures/a.png" >/dev/null 2>&1 ||
  fail "scalora after the reinstall"
grep -q -x "TargetWidth=37" "$settings" || fail "the reinstall lost Scalora's settings: $(cat "$settings")"
# Its single-instance lock is taken after the folders were set up (and
# after any seeding).
rm -rf "${XDG_RUNTIME_DIR:?}"/*
run_window_until '[ -n "$(ls -A "$XDG_RUNTIME_DIR")" ]' "$prefix/bin/tessary"
grep -q -x "Name=Mine" "$XDG_CONFIG_HOME/Tessary/Preferences.txt" ||
  fail "the reinstall lost Tessary's preferences: $(cat "$XDG_CONFIG_HOME/Tessary/Preferences.txt")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installed tree: all checks passed"

#!/usr/bin/env bash
# The two programs' command lines as Linux programs have them: --help and --version on
# standard output with exit code 0, with no terminal (standard input closed) and on one;
# an unknown option one line on standard error and exit code 2. The door's own parameters
# keep their DOS-style refusal, and on a terminal that refusal's line comes after the
# terminal is put back.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
pager="$BUILD/pager/pager"
doorkit="$BUILD/tools/doorkit/doorkit"

# Runs a program with no terminal and standard input closed; leaves $work/out, $work/err, $rc.
run() {
  rc=0
  setsid -w "$@" <&- > "$work/out" 2> "$work/err" || rc=$?
}

expect_info() {
  local first=$1
  shift
  run "$@"
  [ "$rc" = 0 ] || fail "$*: exit code $rc"
  [ "$(head -1 "$work/out")" = "$first" ] || fail "$*: standard output starts $(head -1 "$work/out")"
  [ ! -s "$work/err" ] || fail "$*: standard error: $(cat "$work/err")"
}

expect_usage_error() {
  local line=$1
  shift
  run "$@"
  [ "$rc" = 2 ] || fail "$*: exit code $rc"
  [ "$(cat "$work/err")" = "$line" ] || fail "$*: standard error: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$*: standard output: $(cat "$work/out")"
}

expect_info "Usage: pager [--dropfile PATH] [NODE] [QUICK]" "$pager" --help
grep -q -- "--dropfile PATH" "$work/out" || fail "pager --help does not list --dropfile"
expect_info "Usage: pager [--dropfile PATH] [NODE] [QUICK]" env -u KORVEX "$pager" 1 --help
expect_info "pager 1.0 (door kit 1.2)" "$pager" --version
expect_info "doorkit 1.2" "$doorkit" --version
expect_info "doorkit: prepare and inspect a door board's files" "$doorkit" --help
expect_usage_error "pager: unknown option --frob (pager --help lists the options)" "$pager" --frob 1
expect_usage_error "pager: option --dropfile needs a path (pager --help lists the options)" \
  "$pager" 1 --dropfile
expect_usage_error "doorkit: The following argument was not expected: --frob (doorkit --help lists the commands)" \
  "$doorkit" show --frob x
expect_usage_error "doorkit: A subcommand is required (doorkit --help lists the commands)" "$doorkit"
expect_usage_error "doorkit: unknown command \"frob\" (doorkit --help lists the commands)" \
  "$doorkit" frob
# A bad node is the door's own refusal, not an option: exit code 1, its DOS-style line.
run env KORVEX="$work" DOORKIT_LOCAL=none "$pager" -1
[ "$rc" = 1 ] || fail "pager -1: exit code $rc"
[ "$(cat "$work/err")" = "pager: Nodenumber expected on Commandline [1-225]" ] ||
  fail "pager -1: standard error: $(cat "$work/err")"

# On a terminal: the help is plain text on it, and the shell gets the terminal back.
t -f /dev/null new-session -d -x 80 -y 25 -s door "env PS1='$ ' bash --norc --noprofile"
t send-keys -t door "$pager --help; echo help-rc=\$?" Enter
wait_for "help-rc=0"
t capture-pane -p -t door | grep -qxF "Usage: pager [--dropfile PATH] [NODE] [QUICK]" ||
  fail "the help on the terminal"
t send-keys -t door "clear; $doorkit --version; echo version-rc=\$?" Enter
wait_for "version-rc=0"
t capture-pane -p -t door | grep -qxF "doorkit 1.2" || fail "doorkit --version on the terminal"
# A refusal on the terminal: the door's screen, then its line once the terminal is back.
t send-keys -t door "clear; env -u KORVEX DOORKIT_SOUND=none $pager 1; echo refused-rc=\$?" Enter
wait_for "refused-rc=1"
t capture-pane -p -t door | grep -qxF "pager: Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)" ||
  fail "the refusal's line on the terminal"
t send-keys -t door "stty -a | grep -o ' icanon '; echo stty-done" Enter
wait_for "stty-done"
t capture-pane -p -t door | grep -qF " icanon " || fail "the terminal was left in raw mode"
echo "command_line: all checks passed"

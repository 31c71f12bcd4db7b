#!/bin/sh
# The processes of v820's commands on machines shared, busy and interrupted, as tables of
# cases: each its exit code, what it said, what it left in its temporary folder (each case has
# one of its own) and which processes run on its folders afterwards. The waits are for events:
# a line the command prints, its end.
#   busy     a logged-on machine printing, the logon's output
#   shared   two commands on one machine at once, the image being printed inside --out
#   signals  SIGINT, SIGTERM, SIGHUP and a closed standard output on temporary and named
#            machines
# usage: command_processes.sh busy|shared|signals V820 STATUSSEND ADDRESS
set -u
part=$1
v820=$2
statussend=$3
address=$4
wrap=$(dirname "$v820")/with-loopback-address
# The cases' folders in a short path: a machine's USB socket lies in its folder, and a socket's
# path is short. Kept when a case failed.
work=$(mktemp -d "${TMPDIR:-/tmp}/v820-processes-XXXXXX") || exit 1
export V820_ROOT=
failed=0

fail() {
  printf 'FAILED: %s\n' "$*"
  failed=1
}

# The processes (other than this script) whose command line or environment holds TEXT, in
# one line.
running() {
  # The text from a file: grep's own command line does not hold it.
  printf '%s\n' "$1" >"$work/.running"
  grep -lsF -f "$work/.running" /proc/[0-9]*/cmdline /proc/[0-9]*/environ |
    sed 's|^/proc/\([0-9]*\)/.*|\1|' | sort -un | grep -vx "$$" | tr '\n' ' '
}

# case NAME: a folder of the case's own, its temporary folder $tmp within.
case_folder() {
  dir=$work/$1
  tmp=$dir/tmp
  mkdir -p "$tmp"
  echo "case: $1"
}

# clean WHAT [PROCESS]: the case's temporary folder is empty and nothing runs on the case's
# folders, or only PROCESS (a logon's monitor).
clean() {
  left=$(ls -A "$tmp")
  [ -z "$left" ] || fail "$1: left in the temporary folder: $left"
  processes=$(running "$dir")
  [ "$processes" = "${2:+$2 }" ] || fail "$1: processes run: ${processes:-none}, not ${2:-none}"
}

# run CODE COMMAND...: the command, in the case's temporary folder, exits with CODE; its
# output in $dir/out and $dir/err.
run() {
  code=$1
  shift
  TMPDIR=$tmp "$@" >"$dir/out" 2>"$dir/err" </dev/null
  rc=$?
  [ "$rc" = "$code" ] || fail "$* exited $rc, not $code: $(cat "$dir/out" "$dir/err")"
}

said() {
  grep -qF -- "$2" "$dir/$1" || fail "no \"$2\" on the standard $1: $(cat "$dir/out" "$dir/err")"
}

# start COMMAND...: the command in the background ($pid), its standard output read through a
# FIFO on descriptor 3 into $dir/out, its standard error in $dir/err.
start() {
  rm -f "$dir/fifo" && mkfifo "$dir/fifo"
  TMPDIR=$tmp "$@" >"$dir/fifo" 2>"$dir/err" </dev/null &
  pid=$!
  exec 3<"$dir/fifo"
  : >"$dir/out"
}

# await TEXT: the started command's output up to a line that holds TEXT; false when the
# output ended before one.
await() {
  while IFS= read -r line <&3; do
    printf '%s\n' "$line" >>"$dir/out"
    case $line in *"$1"*) return 0 ;; esac
  done
  fail "the command ended before it said \"$1\": $(cat "$dir/out" "$dir/err")"
  return 1
}

# finish CODE: the started command ends with CODE; the rest of its output is read.
finish() {
  cat <&3 >>"$dir/out"
  exec 3<&-
  wait "$pid"
  rc=$?
  [ "$rc" = "$1" ] || fail "the started command exited $rc, not $1: $(cat "$dir/out" "$dir/err")"
}

# The one line an interrupted command says, and nothing else on its standard error.
interrupted() {
  [ "$(wc -l <"$dir/err")" = 1 ] || fail "not one line on the standard error: $(cat "$dir/err")"
  said err "$1"
}

# A machine logged on: its monitor serves (answers) and its process is $monitor.
log_on() {
  run 0 "$v820" install --root "$1"
  # The logon's output ends with the command: the monitor it started holds none of it.
  TMPDIR=$tmp "$v820" logon --root "$1" 2>&1 | tee "$dir/logon" | tail -n 1 >"$dir/last"
  grep -qF "the status monitor runs until" "$dir/last" || fail "logon's last line: $(cat "$dir/last")"
  monitor=$(sed -n 's/^v820: started TLV820: .* (process \([0-9]*\))$/\1/p' "$dir/logon")
  [ -n "$monitor" ] && kill -0 "$monitor" || fail "no monitor runs on $1"
}

serves() {
  [ "$("$statussend" --root "$1" --reply UnshowSM/V820/ 2>&1)" = IDOK ] ||
    fail "the monitor of $1 does not answer"
}

busy() {
  case_folder logged-on
  machine=$dir/machine
  log_on "$machine"
  run 0 "$v820" demo --root "$machine" --out "$dir/cards" --address "$address"
  said out "the status monitor already runs on the machine"
  cp "$dir/cards/card1-front-preview.png" "$dir/photo.png"
  run 0 "$v820" print --root "$machine" --out "$dir/cards" --address "$address" "$dir/photo.png"
  run 0 "$v820" sheet --device --root "$machine" --png "$dir/pages" --address "$address"
  run 0 "$v820" install --root "$machine"
  # A new file of the package is put in place beside the running monitor.
  printf 'other\n' >>"$machine/c/Windows/System32/TLV820StatusStr.ini"
  run 0 "$v820" install --root "$machine"
  serves "$machine"
  clean "a logged-on machine" "$monitor"
  "$statussend" --root "$machine" ExitStatus >/dev/null
}

shared() {
  # The second command is told at once, before it clears a picture; the first goes on.
  case_folder two-at-once
  machine=$dir/machine
  mkdir -p "$dir/second"
  : >"$dir/second/card1-front-preview.png"
  start "$v820" demo --root "$machine" --out "$dir/first" --address "$address"
  await "v820: machine $machine"
  # The command's process holds the machine while it is stopped.
  command=$(ps -o pid= --ppid "$pid" | tr -d ' ')
  kill -s STOP "$command"
  TMPDIR=$tmp "$v820" demo --root "$machine" --out "$dir/second" --address "$address" \
    >"$dir/out2" 2>"$dir/err2"
  rc=$?
  [ "$rc" = 1 ] && [ ! -s "$dir/out2" ] &&
    grep -qF "v820: the machine $machine is in use by process $command (another v820 command)" \
      "$dir/err2" || fail "the second command exited $rc: $(cat "$dir/out2" "$dir/err2")"
  [ -e "$dir/second/card1-front-preview.png" ] || fail "the second command cleared a picture"
  kill -s CONT "$command"
  finish 0
  clean "two commands at once"
  # Started together: each ends, done or told that the other holds the machine.
  TMPDIR=$tmp "$v820" demo --root "$machine" --out "$dir/first" --address "$address" \
    >"$dir/out1" 2>"$dir/err1" &
  first=$!
  cp "$dir/first/card1-front-preview.png" "$dir/photo.png"
  TMPDIR=$tmp "$wrap" "$v820" print --root "$machine" --out "$dir/second" --address @ADDRESS@ \
    "$dir/photo.png" >"$dir/out2" 2>"$dir/err2"
  second=$?
  wait "$first"
  first=$?
  for outcome in "$first:$dir/err1" "$second:$dir/err2"; do
    case ${outcome%%:*} in
      0) ;;
      1) grep -qF "is in use by process" "${outcome#*:}" || fail "failed: $(cat "${outcome#*:}")" ;;
      *) fail "exited ${outcome%%:*}: $(cat "${outcome#*:}")" ;;
    esac
  done
  clean "two commands started together"

  # The image being printed is never one of the pictures: refused before any machine.
  photo=$dir/photo.png
  case_folder image-in-out
  mkdir -p "$dir/cards"
  cp "$photo" "$dir/cards/card1-front-preview.png"
  run 1 "$v820" print --out "$dir/cards" --address "$address" "$dir/cards/card1-front-preview.png"
  said err "v820: $dir/cards/card1-front-preview.png is a picture that the print clears and writes"
  [ -s "$dir/out" ] && fail "the refused print said: $(cat "$dir/out")"
  cmp -s "$dir/cards/card1-front-preview.png" "$photo" || fail "the image was changed"
  clean "the image inside --out"
}

signals() {
  for signal in INT:2 TERM:15 HUP:1; do
    code=$((128 + ${signal#*:}))
    signal=${signal%:*}
    case_folder "$signal-temporary"
    start "$v820" demo --out "$dir/cards" --address "$address"
    await "the status monitor TLV820SM.exe runs" && kill -s "$signal" "$pid"
    finish "$code"
    interrupted "v820: interrupted by SIG$signal; the programs it started have ended, its temporary machine $tmp/v820-machine-"
    clean "SIG$signal"
  done

  case_folder INT-utility
  start "$v820" utility --out "$dir/pictures" --address "$address"
  await "the utility reads the printer" && kill -s INT "$pid"
  finish 130
  interrupted "v820: interrupted by SIGINT"
  clean "SIGINT of the utility"

  case_folder closed-output
  { TMPDIR=$tmp "$v820" demo --out "$dir/cards" --address "$address" 2>"$dir/err"
    echo $? >"$dir/code"; } | head -n 1 >"$dir/out"
  [ "$(cat "$dir/code")" = 141 ] || fail "the closed output: exit $(cat "$dir/code"), not 141"
  said out "v820: machine $tmp/v820-machine-"
  interrupted "v820: the standard output was closed (SIGPIPE); the programs it started have ended"
  clean "the closed output"

  # A named machine stays; the monitor the command started ends, a logon's goes on.
  case_folder TERM-named
  machine=$dir/machine
  start "$v820" demo --root "$machine" --out "$dir/cards" --address "$address"
  await "the status monitor TLV820SM.exe runs" && kill -s TERM "$pid"
  finish 143
  interrupted "v820: interrupted by SIGTERM; the programs it started have ended"
  grep -qF "temporary machine" "$dir/err" && fail "a temporary machine was said"
  [ -d "$machine/c/Windows/System32" ] || fail "the named machine went"
  clean "SIGTERM on a named machine"
  run 1 "$statussend" --root "$machine" ExitStatus
  said err "no status monitor runs on the machine"
  log_on "$machine"
  start "$v820" demo --root "$machine" --out "$dir/cards" --address "$address"
  await "the status monitor already runs on the machine" && kill -s INT "$pid"
  finish 130
  interrupted "v820: interrupted by SIGINT; the programs it started have ended"
  serves "$machine"
  clean "SIGINT on a logged-on machine" "$monitor"
  "$statussend" --root "$machine" ExitStatus >/dev/null
}

case $part in
  busy) busy ;;
  shared) shared ;;
  signals) signals ;;
  *) echo "usage: command_processes.sh busy|shared|signals V820 STATUSSEND ADDRESS"; exit 2 ;;
esac
if [ $failed = 0 ]; then rm -rf "$work"; else echo "the cases' folders are kept in $work"; fi
exit $failed

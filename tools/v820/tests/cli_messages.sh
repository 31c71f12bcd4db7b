#!/bin/sh
# What v820 and statussend say to the slips of a newcomer, as a table of cases: each the exit
# code and a piece of the message it must give ("slips"); or a machine's status monitor from
# the install to its end, reached by statussend before and after the logon ("logon").
# usage: cli_messages.sh slips|logon V820 STATUSSEND WORK_FOLDER
set -u
part=$1
v820=$2
statussend=$3
work=$4
rm -rf "$work" && mkdir -p "$work/full" && touch "$work/full/file" || exit 1
export V820_ROOT=
failed=0

# expect CODE TEXT COMMAND...: the command exits with CODE and its output holds TEXT.
expect() {
  code=$1
  text=$2
  shift 2
  # Through a file: a program the command starts (the logon's monitor) keeps its output open.
  "$@" >"$work/output" 2>&1
  rc=$?
  out=$(cat "$work/output")
  if [ "$rc" = "$code" ] && printf '%s\n' "$out" | grep -qF -- "$text"; then
    echo "ok: $*"
  else
    printf 'FAILED: %s\n  exit %s (expected %s), output:\n%s\n' "$*" "$rc" "$code" "$out"
    failed=1
  fi
}

slips() {
  expect 2 "logon needs the machine to log on to: v820 logon --root DIR" "$v820" logon
  expect 1 "no machine at $work/none: v820 install --root $work/none makes one" \
    "$v820" logon --root "$work/none"
  expect 2 "install needs the folder of the machine to install on" "$v820" install
  expect 1 "$work/full is not empty: the command makes a fresh machine, in a new or empty folder" \
    "$v820" utility --root "$work/full"
  expect 1 "$work/full is not empty" "$v820" status --png "$work/pictures" --root "$work/full"
  for command in demo "print $work/card.png" utility "sheet --png $work/pictures"; do
    # shellcheck disable=SC2086
    expect 2 "serves only on loopback addresses (127.X.Y.Z), not on 10.0.0.1" \
      "$v820" $command --address 10.0.0.1
  done
  expect 2 "name the machine: statussend --root DIR MESSAGE" "$statussend" ExitStatus
  expect 1 "no machine at $work/mistyped: v820 install --root $work/mistyped makes one" \
    "$statussend" --root "$work/mistyped" ExitStatus
  if [ -e "$work/mistyped" ]; then
    echo "FAILED: statussend made $work/mistyped"
    failed=1
  fi
}

logon() {
  machine=$work/machine
  expect 0 "the status texts are in C:\\Windows\\System32\\TLV820StatusStr.ini" \
    "$v820" install --root "$machine"
  expect 1 "no status monitor runs on the machine $machine: v820 logon --root $machine starts" \
    "$statussend" --root "$machine" "ShowStatus/V820/7/SN123/0x10/"
  # The monitor goes on after the logon: it is ended however the script ends.
  trap '"$statussend" --root "$machine" ExitStatus >/dev/null 2>&1' EXIT
  expect 0 "the status monitor runs until statussend --root $machine ExitStatus" \
    "$v820" logon --root "$machine"
  expect 0 "" "$statussend" --root "$machine" ExitStatus
}

case $part in
  slips) slips ;;
  logon) logon ;;
  *) echo "usage: cli_messages.sh slips|logon V820 STATUSSEND WORK_FOLDER"; exit 2 ;;
esac
exit $failed

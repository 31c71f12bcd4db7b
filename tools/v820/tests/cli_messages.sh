#!/bin/sh
# What v820 and statussend say to a newcomer, as tables of cases: each the exit code, the
# stream the message goes to and a piece of it.
#   slips     the command line's slips and help, the checks made before any machine
#   logon     a machine's monitor from its install to its end, through the logon and statussend
#   pictures  the pictures' folder of a run, and the ribbon the printer holds (needs ADDRESS)
# usage: cli_messages.sh slips|logon|pictures V820 STATUSSEND WORK_FOLDER [ADDRESS]
set -u
part=$1
v820=$2
statussend=$3
work=$4
address=${5:-}
rm -rf "$work" && mkdir -p "$work/full" && touch "$work/full/file" || exit 1
export V820_ROOT=
failed=0

fail() {
  printf 'FAILED: %s\n' "$*"
  failed=1
}

# expect CODE STREAM TEXT COMMAND...: the command exits with CODE and TEXT is in its STREAM:
# out (the standard output, the standard error empty), err (the standard error in one line,
# the standard output empty), list (the standard error in any number of lines, the standard
# output empty) or any (either).
expect() {
  code=$1
  stream=$2
  text=$3
  shift 3
  "$@" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  case $stream in
    out) got=$(cat "$work/out"); other=$(cat "$work/err") ;;
    err | list) got=$(cat "$work/err"); other=$(cat "$work/out") ;;
    *) got=$(cat "$work/out" "$work/err"); other= ;;
  esac
  if [ "$rc" != "$code" ]; then
    fail "$* exited $rc, not $code"
  elif ! printf '%s\n' "$got" | grep -qF -- "$text"; then
    fail "$* did not say \"$text\" on its standard $stream"
  elif [ "$stream" != any ] && [ -n "$other" ]; then
    fail "$* wrote to its other stream too"
  elif [ "$stream" = err ] && [ "$(wc -l <"$work/err")" != 1 ]; then
    fail "$*: more than one line on the standard error"
  else
    echo "ok: $*"
    return 0
  fi
  printf '  standard output:\n%s\n  standard error:\n%s\n' "$(cat "$work/out")" \
    "$(cat "$work/err")"
}

# A file of the PNG signature and a header claiming WIDTH x HEIGHT: png_header FILE W H.
png_header() {
  hex32() { printf '\\%03o\\%03o\\%03o\\%03o' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) \
    $(($1 >> 8 & 255)) $(($1 & 255)); }
  # shellcheck disable=SC2059
  printf "\\211PNG\\r\\n\\032\\n\\000\\000\\000\\015IHDR$(hex32 "$2")$(hex32 "$3")\\010\\002\\000\\000\\000" >"$1"
}

slips() {
  usage="see v820 --help"
  expect 2 list "Usage: v820 [OPTIONS] [SUBCOMMAND]" "$v820"
  for help in --help -h help; do
    expect 0 out "Print the sample card, both sides, over USB" "$v820" $help
  done
  expect 0 out "--fit" "$v820" help print
  expect 0 out "Usage: v820 print [OPTIONS] IMAGE.png" "$v820" print --help
  expect 0 out "v820 1.0" "$v820" --version
  expect 2 err "v820: unknown command \"frobnicate\"; $usage" "$v820" frobnicate
  expect 2 err "v820 help: unknown command \"frobnicate\"; $usage" "$v820" help frobnicate
  expect 2 err "v820 print: unknown option \"--bogus\"; see v820 print --help" \
    "$v820" print --bogus x.png
  expect 2 err "v820 print: unknown option \"--bogus\"" "$v820" print --bogus
  expect 2 err "v820 print: IMAGE.png is required" "$v820" print
  expect 2 err "v820 demo: unexpected argument \"stray\"; see v820 demo --help" "$v820" demo stray
  expect 2 err "v820 demo: \"--root\" needs a value" "$v820" demo --root
  expect 2 err "v820 sheet: --png is required" "$v820" sheet
  # An empty folder name is a slip, not the option left out.
  for command in "demo --root" "print --out" "utility --out" "sheet --png" "status --png" \
    "install --root" "logon --root"; do
    # shellcheck disable=SC2086
    expect 2 err "v820 ${command% *}: ${command#* }: an empty name is no folder" \
      "$v820" $command "" $([ "${command% *}" = print ] && echo x.png)
  done
  expect 2 err "statussend: --root: an empty name is no folder" "$statussend" --root "" ExitStatus
  expect 2 err "\"29\" is no ribbon: give its number 0-28 or its name" "$v820" demo --ribbon 29
  expect 0 out "ShowStatus/V820/7/SN123/0x10/" "$statussend" --help
  expect 0 out "--reply" "$statussend" --help
  expect 2 err "statussend: unknown option \"--bogus\"; see statussend --help" \
    "$statussend" --bogus

  expect 2 err "logon needs the machine to log on to: v820 logon --root DIR" "$v820" logon
  expect 1 err "no machine at $work/none: v820 install --root $work/none makes one" \
    "$v820" logon --root "$work/none"
  expect 2 err "install needs the folder of the machine to install on" "$v820" install
  expect 1 err "$work/full is not empty: the command makes a fresh machine, in a new or empty folder" \
    "$v820" utility --root "$work/full"
  expect 1 err "$work/full is not empty" "$v820" status --png "$work/pictures" --root "$work/full"
  for command in demo "print $work/card.png" utility "sheet --png $work/pictures"; do
    # shellcheck disable=SC2086
    expect 2 err "serves only on loopback addresses (127.X.Y.Z), not on 10.0.0.1" \
      "$v820" $command --address 10.0.0.1
  done
  for address in 127.0.0.256 garbage localhost 127.0.0 127.0.0.1.2 127.00.0.1 " 127.0.0.1"; do
    expect 2 err "v820: \"$address\" is no IPv4 address: the simulated printer serves on a loopback" \
      "$v820" demo --address "$address"
  done
  expect 2 err "name the machine: statussend --root DIR MESSAGE" "$statussend" ExitStatus
  expect 1 err "no machine at $work/mistyped: v820 install --root $work/mistyped makes one" \
    "$statussend" --root "$work/mistyped" ExitStatus
  [ -e "$work/mistyped" ] && fail "statussend made $work/mistyped"

  # Before any machine: the pictures' folder, then the machine's folder, then the address and
  # the image.
  file=$work/full/file
  for command in "print --address 10.0.0.1 $work/none.png" utility "sheet --device" status; do
    option=--out
    case $command in sheet* | status) option=--png ;; esac
    # shellcheck disable=SC2086
    expect 1 err "$file is a file: the pictures need a folder there" \
      "$v820" $command $option "$file" --root "$file"
  done
  expect 1 err "cannot make the pictures' folder $file/cards: Not a directory" \
    "$v820" demo --out "$file/cards"
  for command in "demo --address 10.0.0.1" "print $work/none.png" utility install logon \
    "status --png $work/pictures" "sheet --png $work/pictures"; do
    # shellcheck disable=SC2086
    expect 1 err "$file is a file: --root names the folder of a machine" \
      "$v820" $command --root "$file"
  done
  # A folder of other files is no machine, whatever command is given it.
  for command in demo "print $work/none.png" install "sheet --png $work/pictures"; do
    # shellcheck disable=SC2086
    expect 1 err "v820: $work/full is not empty and holds no machine: --root names a machine's folder" \
      "$v820" $command --root "$work/full"
  done
  [ -n "$(ls "$work/full")" ] && [ "$(ls "$work/full")" != file ] && fail "a machine was made"
  deep=$work/$(printf '%0120d' 0)
  expect 1 any "v820: the simulated printer's USB socket $deep/v820-usb.sock is a path of" \
    "$v820" demo --root "$deep"

  # The image, named in each message.
  images=$work/images
  mkdir -p "$images/folder.png"
  printf 'hello\n' >"$images/text.png"
  : >"$images/empty.png"
  printf '\211PNG\r\n\032\n\000\000' >"$images/cut.png"
  png_header "$images/huge.png" 20000 20000
  png_header "$images/wide.png" 100000 1
  png_header "$images/edge.png" 8193 10
  for case in "text.png:is not a PNG image" "empty.png:is empty" "cut.png:is cut off (truncated)" \
    "folder.png:is a folder" "huge.png:is 20000 x 20000 pixels; images up to 8192 x 8192" \
    "wide.png:is 100000 x 1 pixels" "edge.png:is 8193 x 10 pixels"; do
    name=${case%%:*}
    expect 1 err "v820: $images/$name ${case#*:}" "$v820" print --out "$work/cards" "$images/$name"
  done
  [ -e "$work/cards" ] && [ -n "$(ls "$work/cards")" ] && fail "pictures were written"
}

logon() {
  machine=$work/machine
  expect 0 out "the status texts are in C:\\Windows\\System32\\TLV820StatusStr.ini" \
    "$v820" install --root "$machine"
  [ "$(head -n 1 "$work/out")" = "v820: machine $machine" ] || fail "install: no machine line first"
  expect 1 err "no status monitor runs on the machine $machine: v820 logon --root $machine starts" \
    "$statussend" --root "$machine" "ShowStatus/V820/7/SN123/0x10/"
  expect 1 err "(an installed machine is taken by demo, print, sheet, install and logon)" \
    "$v820" utility --root "$machine"
  # The monitor goes on after the logon: it is ended however the script ends.
  trap '"$statussend" --root "$machine" ExitStatus >/dev/null 2>&1' EXIT
  expect 0 out "the status monitor runs until statussend --root $machine ExitStatus" \
    "$v820" logon --root "$machine"
  # Every program said to be started runs.
  process=$(sed -n 's/^v820: started TLV820: .* (process \([0-9]*\))$/\1/p' "$work/out")
  if [ -z "$process" ] || ! kill -0 "$process" 2>/dev/null; then
    fail "the logon's started monitor (process '$process') does not run"
  fi
  expect 0 out "the status monitor already runs on $machine" "$v820" logon --root "$machine"
  grep -q "started" "$work/out" && fail "the second logon said it started something"
  # What the monitor answered, and the messages it drops or takes in part.
  expect 0 out "statussend: the status monitor answered IDOK" \
    "$statussend" --root "$machine" "UnshowSM/V820/"
  expect 0 out "IDOK" "$statussend" --root "$machine" --reply "ShowSM/V820/"
  expect 0 out "statussend: the status monitor took the message; it gives no answer to it" \
    "$statussend" --root "$machine" "UpdateStatus/V820/7/0x45000000/0x4D000000/0x57000000/0/"
  expect 1 err "statussend: the status monitor dropped \"garbage\", no message it takes" \
    "$statussend" --root "$machine" garbage
  expect 1 err "statussend: the status monitor took only part of \"PageEnd/V820/\": its word takes 3 fields" \
    "$statussend" --root "$machine" PageEnd/V820/
  expect 0 out "statussend: the status monitor took ExitStatus and ends" \
    "$statussend" --root "$machine" ExitStatus
}

# The pictures of demo then print in one folder: the print's own and the image being printed.
pictures() {
  cards=$work/cards
  expect 0 out "card 1 back  preview" "$v820" demo --out "$cards" --address "$address"
  case $(head -n 1 "$work/out") in "v820: machine "*) ;; *) fail "demo: no machine line first" ;; esac
  cp "$cards/card1-front-preview.png" "$cards/photo.png"
  touch "$cards/card1-front-preview.png.bak" "$cards/card01-front-preview.png"
  # A picture of the folder is no image to print there: refused before anything is removed.
  expect 1 err "v820: $cards/card1-back-preview.png is a picture that the print clears and writes in $cards" \
    "$v820" print --out "$cards" --address "$address" "$cards/card1-back-preview.png"
  [ -e "$cards/card1-back-Black2-as-received.png" ] || fail "the refused print removed pictures"
  # The job's own ribbon in the printer: no question.
  expect 0 out "removed 6 pictures of an earlier run from $cards" \
    "$v820" print --ask-ribbon --ribbon YMCK --out "$cards" --address "$address" "$cards/photo.png"
  for kept in photo.png card1-front-preview.png.bak card01-front-preview.png \
    card1-front-preview.png; do
    [ -e "$cards/$kept" ] || fail "$kept was removed"
  done
  [ -e "$cards/card1-back-Black2-as-received.png" ] && fail "the demo's back is still there"

  # A ribbon the driver does not print with; one not the job's, without ribbon detection.
  expect 1 any "The Driver does not support the type of ribbon that the printer is using." \
    "$v820" demo --ribbon YMCKO --out "$cards" --address "$address"
  expect 1 any "The Ribbon Type of printer using is not the same with the driver's setting." \
    "$v820" demo --ask-ribbon --out "$cards" --address "$address"
  grep -qF "nobody at a terminal to ask: answering Cancel" "$work/out" || fail "no Cancel said"
  grep -qF "printing stopped before the job started, after the question from \"V820\" was answered Cancel" \
    "$work/err" || fail "no stop said"
  # Neither printed: the pictures of the last print stay.
  [ -e "$cards/card1-front-preview.png" ] || fail "a print that failed removed the pictures"
}

case $part in
  slips) slips ;;
  logon) logon ;;
  pictures) pictures ;;
  *) echo "usage: cli_messages.sh slips|logon|pictures V820 STATUSSEND WORK_FOLDER [ADDRESS]"; exit 2 ;;
esac
exit $failed

#!/bin/bash
# One machine's half of scripts/two-machines.sh's shared workload, modelled
# on tests/processes_test.cpp's local concurrency test: writers of one
# databank (set in place and by the standard method, append, remove,
# append-serial), the same in one `nuvik shell` process, a queue writer, a
# consumer (cfp-take), a reader (query, list) and a ticker whose values the
# other machine's reader checks for staleness.
#
#   workload.sh SIDE OTHER
# Environment: NUVIK (the binary), DRIVE (the folder of drive N:, where the
# databank N:\bank and the queue N:\orders.pof are), ROOT (this machine's
# NUVIK_ROOT), TEMP_WHERE (local: C:\Temp under ROOT; shared: N:\tmp-SIDE),
# CTL (the folder of the stop file), RES (results go to RES/SIDE), ROUNDS,
# ENTRIES, STABLE.
#
# It writes SIDE.writers-done to CTL once its writers are through, and stops
# its consumer and reader once CTL/stop exists (the host makes it when both
# machines' writers are through). Every nuvik call is logged in ops
# (command, exit status, seconds); failures' messages in ACTOR.err.
set -u
side=$1 other=$2
export NUVIK_ROOT=$ROOT NUVIK_DRIVE_N=$DRIVE NUVIK_PROGRAM_DIR='C:\Prog'
unset TEMP TMP NUVIK_DRIVE_C
mkdir -p "$ROOT/C/Prog"
if [ "$TEMP_WHERE" = shared ]; then
  mkdir -p "$DRIVE/tmp-$side"
  printf 'Temporary path=N:\\tmp-%s\r\n' "$side" > "$ROOT/C/FileLoc"
else
  mkdir -p "$ROOT/C/Temp"
  printf 'Temporary path=C:\\Temp\r\n' > "$ROOT/C/FileLoc"
fi
out=$RES/$side
mkdir -p "$out"
db='N:\bank'
queue='N:\orders.pof'
pad=xxxxxxxxxxxxxxx

# run ACTOR nuvik-arguments...: logs the call (command, exit status, start,
# end, last argument); its output to standard output.
run() {
  local actor=$1 start=$EPOCHREALTIME status
  shift
  "$NUVIK" "$@" 2>> "$out/$actor.err"
  status=$?
  echo "$1 $status $start $EPOCHREALTIME ${*: -1}" >> "$out/$actor.ops"
  return $status
}

writer() {
  local w=$side$1 k
  for ((k = 1; k <= ROUNDS; k++)); do
    run "$w" set "$db" "W$w" "v$k${pad:0:k % 4 * 5}" > /dev/null
    run "$w" set "$db" "A${w}_$k" new > /dev/null
    run "$w" append-serial "$db" Slot "$w-$k" > /dev/null
    ((k > 1)) && run "$w" remove "$db" "A${w}_$((k - 1))" > /dev/null
  done
}

shell_writer() {
  local w=${side}sh k script=
  for ((k = 1; k <= ROUNDS; k++)); do
    script+="set '$db' 'W$w' 'v$k${pad:0:k % 4 * 5}'"$'\n'
    script+="set '$db' 'A${w}_$k' new"$'\n'
    script+="append-serial '$db' Slot '$w-$k'"$'\n'
    ((k > 1)) && script+="remove '$db' 'A${w}_$((k - 1))'"$'\n'
  done
  run "$w" shell <<< "$script" > /dev/null
}

queue_writer() {
  local e
  for ((e = 1; e <= ENTRIES; e++)); do run "Q$side" cfp-write "$queue" "q$side-$e" > /dev/null; done
}

# Sets Tick<SIDE> to 1, 2, ... and notes when each set had returned.
ticker() {
  local t
  for ((t = 1; t <= ROUNDS * 4; t++)); do
    run "T$side" set "$db" "Tick$side" "$t" > /dev/null && echo "$t $EPOCHREALTIME" >> "$out/ticks"
  done
}

# Takes entries until the stop file exists and the queue is empty; an empty
# queue is looked at again after a short pause.
taker() {
  local entry status done
  : > "$out/taken"
  while :; do
    [ -e "$CTL/stop" ] && done=1 || done=0
    entry=$(run "C$side" cfp-take "$queue")
    status=$?
    if [ -n "$entry" ]; then
      printf '%s\n' "${entry%$'\r'}" >> "$out/taken"
      continue
    fi
    ((done)) && break
    sleep 0.05
  done
}

# Stable keys must read back as written; Tick<OTHER> is noted with the
# moment the query began.
# Stable keys must read back as written (a call that fails is counted with
# the failures, not here); Tick<OTHER> is noted with the moment the query
# began.
reader() {
  local n=0 s value listing start
  until [ -e "$CTL/stop" ]; do
    s=$((1 + n * 37 % STABLE))
    if value=$(run "R$side" query "$db" "S$s"); then
      [ "$value" = "stable $s" ] || echo "query S$s: '$value'" >> "$out/wrong"
    fi
    if ((n % 5 == 0)) && listing=$(run "R$side" list "$db"); then
      s=$(grep -c '^S[0-9]* = stable ' <<< "$listing")
      [ "$s" = "$STABLE" ] || echo "list: $s stable entries" >> "$out/wrong"
    fi
    start=$EPOCHREALTIME
    value=$(run "R$side" query "$db" "Tick$other") && echo "$start ${value:-0}" >> "$out/tick-reads"
    n=$((n + 1))
  done
  echo "$n" > "$out/reader-rounds"
}

: > "$out/wrong"
writers=()
writer 1 & writers+=($!)
writer 2 & writers+=($!)
shell_writer & writers+=($!)
queue_writer & writers+=($!)
ticker & writers+=($!)
taker & others=($!)
reader & others+=($!)
wait "${writers[@]}"
touch "$CTL/$side.writers-done"
wait "${others[@]}"
echo done

#!/usr/bin/env bash
# Two machines sharing one network drive, on this machine: what nuvik's
# databank and queue sharing does across NFSv4, and across two FUSE mounts of
# one folder.
#
#   scripts/two-machines.sh [NUVIK] [--out FILE] [--rounds N] [--lease SECONDS]
#       [--temp local|shared] [--mount-options OPTS] [--time-limit SECONDS]
#       [--tries N] [--no-guests] [--no-local] [--keep]
#
# NUVIK is a static nuvik (default build/release/nuvik; build it with
# cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
# -DNUVIK_EXPLORER=OFF && cmake --build build/release --target nuvik).
# Run as root, no terminal needed; 4 to 6 minutes here, more when ganesha
# crashes and a try is made again. Not run by test.sh: it boots two
# User-mode Linux guests.
#
# What it does:
#  1. Two guests (User-mode Linux, each its own NFSv4 client identity) mount
#     one NFSv4 export of nfs-ganesha, in a network namespace of their own
#     (a bridge 192.0.2.1/24, guests 192.0.2.11 and .12; no other address).
#     First the set-up is checked without nuvik: appends from each guest, a
#     2 MiB file read back on the other guest, an F_OFD_SETLK lock of one
#     guest that the other sees refused (EAGAIN). A failure there stops the
#     run as a harness fault, naming the step.
#  2. Both guests run the shared workload (scripts/two-machines/workload.sh,
#     after tests/processes_test.cpp) on one databank and one queue in the
#     export: lost updates, serials missing or twice, queue entries lost or
#     taken twice, wrong and stale reads.
#  3. How long a writer on B waits while A holds the databank's lock, and
#     what B sees when A is killed (its UML process, like a power cut) while
#     it holds the lock: B goes on once the server's lease (--lease, 10 s)
#     has run out, or gives up when nuvik's lock wait ends (60 s of pauses
#     between tries; each try over NFS adds a round trip to the server).
#  4. Without guests: the same workload on one local folder (the baseline)
#     and through two bindfs (FUSE) mounts of one folder, with the lock test
#     across the two mounts; and the f_type (statfs) of each file system.
# The figures table is printed and saved (--out; default
# build/two-machines.txt). Each guest's swap folder (TEMP) is local to it
# (a tmpfs; --temp shared: N:\tmp-A and N:\tmp-B on the export).
#
# Exit status: 0 measured (whatever the figures show), 2 a wrong command line
# or a missing program, 3 a harness fault (set-up check failed, ganesha died,
# a guest did not boot or answer, time limit): the figures measured before it
# are still printed, and the run folder is kept. ganesha 4.3 sometimes
# crashes (a segmentation fault under the workload's lock traffic): such a
# try is reported and the NFS run made again from scratch, up to --tries
# (3) times; --time-limit (1500 s) bounds each try. The guests mount with
# vers=4.0 (--mount-options): with vers=4.1 ganesha crashed in 3 of 6
# workloads here, with vers=4.0 in none of 5; nuvik's figures were alike.
# Nothing is left running: the server and guests live in PID and network
# namespaces that end with the script. The only change outside the run folder (/var/tmp/two-machines.*)
# is the link /lib/modules/VERSION -> /usr/lib/uml/modules/VERSION, made when
# missing, which the guests need to load the NFS modules.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
self=$here/$(basename "$0")
parts=$here/two-machines

usage() { sed -n '2,/^set -uo/p' "$self" | sed '$d; s/^# \{0,1\}//'; }

# ---------------------------------------------------------------- helpers --

# ms A B: B - A in whole milliseconds.
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }
# fact SECTION LABEL VALUE: a line of the figures' facts.
fact() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >> "$FACTS"; echo "  $2: $3"; }
alive() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status"; }

# The same workload on both sides, as two groups of host processes: CASE,
# the folder of drive N: for side A and for side B. Results in RUN/CASE.
pair() {
  local case=$1 drive_a=$2 drive_b=$3 limit=$4 start=$EPOCHREALTIME side pids=()
  local dir=$RUN/$case
  mkdir -p "$dir/ctl" "$dir/res"
  for side in A B; do
    local drive=$drive_a other=B
    [ "$side" = B ] && drive=$drive_b other=A
    ROOT=$dir/root$side DRIVE=$drive TEMP_WHERE=local CTL=$dir/ctl RES=$dir/res \
      NUVIK=$RUN/nuvik ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE \
      "$RUN/workload.sh" "$side" "$other" > "$dir/$side.log" 2>&1 &
    pids+=($!)
  done
  local deadline=$((SECONDS + limit))
  until [ -e "$dir/ctl/A.writers-done" ] && [ -e "$dir/ctl/B.writers-done" ]; do
    if ((SECONDS > deadline)); then
      kill "${pids[@]}" 2> /dev/null
      echo "$case: the writers did not finish in ${limit}s" >&2
      return 1
    fi
    sleep 0.1
  done
  touch "$dir/ctl/stop"
  wait "${pids[@]}"
  cp "$drive_a/bank" "$dir/bank"
  cp "$drive_a/orders.pof" "$dir/orders.pof" 2> /dev/null
  touch "$dir/complete"
  fact "workload wall times" "$case" "$(ms "$start" "$EPOCHREALTIME") ms"
}

# The databank of the workload: STABLE entries that no one changes.
new_bank() {
  mkdir -p "$1"
  rm -f "$1/bank" "$1/orders.pof"
  local s
  for ((s = 1; s <= STABLE; s++)); do printf 'S%d = stable %d\r\n' "$s" "$s"; done > "$1/bank"
}

# ------------------------------------------------- bindfs (own namespaces) --

inside_bindfs() {
  RUN=$1 FACTS=$1/facts
  source "$RUN/config"
  local base=$RUN/bindfs-folders
  mkdir -p "$base/real" "$base/m1" "$base/m2"
  if ! bindfs "$base/real" "$base/m1" || ! bindfs "$base/real" "$base/m2"; then
    fact "bindfs" "mount" "failed: bindfs could not mount (is /dev/fuse there?)"
    return 3
  fi
  fact "file systems (statfs f_type)" "bindfs mount" "0x$(stat -f -c %t "$base/m1") (FUSE 0x65735546)"
  fact "file systems (statfs f_type)" "folder under the bindfs mounts" "0x$(stat -f -c %t "$base/real")"
  # The lock of nuvik's writers through one mount, tried through the other.
  "$RUN/ofdlock" hold "$base/m1/.lk" 3 "$base/held" > "$base/hold.out" &
  local holder=$!
  for _ in $(seq 100); do [ -e "$base/held" ] && break; sleep 0.05; done
  local probe
  probe=$("$RUN/ofdlock" probe "$base/m2/.lk" 1)
  local same
  same=$("$RUN/ofdlock" probe "$base/m1/.lk" 1)
  wait "$holder"
  case $probe in
    granted*) fact "bindfs" "lock held through mount 1, tried through mount 2" "GRANTED at once: no exclusion across the mounts!" ;;
    timeout*) fact "bindfs" "lock held through mount 1, tried through mount 2" "refused (EAGAIN), ${probe#* * denials } times in 1 s" ;;
    *) fact "bindfs" "lock held through mount 1, tried through mount 2" "$probe" ;;
  esac
  case $same in
    timeout*) fact "bindfs" "the same, tried through mount 1" "refused (EAGAIN)" ;;
    *) fact "bindfs" "the same, tried through mount 1" "$same" ;;
  esac
  new_bank "$base/real"
  pair bindfs "$base/m1" "$base/m2" 600
  local status=$?
  umount "$base/m1" "$base/m2"
  return $status
}

# ------------------------------------------------ NFS (own namespaces) --

# A harness fault ends the run with status 3. One that comes before the two
# guests share the workload still gives the single-guest figures, when a
# guest has mounted the export and the server lives: both sides of the
# workload on that one guest (one NFS client).
fault() {
  echo "HARNESS FAULT: $*" >&2
  echo "$*" > "$TRY/fault"
  fact "harness" "HARNESS FAULT" "$*"
  if ((fallback)) && alive "$ganesha_pid"; then
    fallback=0
    local g
    for g in "${!mounted[@]}"; do
      if alive "${guest_pid[$g]}"; then
        for other in "${!guest_pid[@]}"; do [ "$other" = "$g" ] || unset "guest_pid[$other]"; done
        single_guest "$g"
        break
      fi
    done
  fi
  exit 3
}

# Both sides of the workload on guest G: what one machine's processes do
# over NFS, with no second client.
single_guest() {
  local g=$1 dir=$RUN/nfs-1guest start=$EPOCHREALTIME
  echo "== the workload with both sides on guest $g alone"
  new_bank "$exp_dir/work1"
  mkdir -p "$dir/res" "$dir/ctl"
  send "$g" "export DRIVE=\$MNT/work1 TEMP_WHERE=$TEMP_WHERE CTL=$dir/ctl RES=$dir/res ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE
ROOT=/tmp/nuvik1A $RUN/workload.sh A B & ROOT=/tmp/nuvik1B $RUN/workload.sh B A &
until [ -e $dir/ctl/A.writers-done ] && [ -e $dir/ctl/B.writers-done ]; do sleep 0.1; done
touch $dir/ctl/stop; wait"
  answer "$g" "$sent" 1200 "single-guest workload on guest $g"
  fact "workload wall times" "nfs-1guest (guest $g)" "$(ms "$start" "$EPOCHREALTIME") ms"
  cp "$exp_dir/work1/bank" "$dir/bank"
  cp "$exp_dir/work1/orders.pof" "$dir/orders.pof" 2> /dev/null
  touch "$dir/complete"
}

declare -A next_command=([A]=1 [B]=1) guest_pid=() mounted=()
ganesha_pid= fallback=0 exp_dir=

# Ganesha and every guest still meant to run must be up; what: the step.
check_alive() {
  alive "$ganesha_pid" || fault "$1: ganesha died (see $TRY/ganesha.log; a known crash of ganesha 4.3)"
  local g
  for g in "${!guest_pid[@]}"; do
    alive "${guest_pid[$g]}" || fault "$1: guest $g stopped (see $TRY/guest-$g.console)"
  done
}

# send GUEST SCRIPT: the guest runs SCRIPT next; its number is in $sent.
send() {
  local g=$1 n=${next_command[$1]}
  printf '%s\n' "$2" > "$CTL/$g.cmd.$n.tmp"
  mv "$CTL/$g.cmd.$n.tmp" "$CTL/$g.cmd.$n"
  next_command[$g]=$((n + 1))
  sent=$n
}

# answer GUEST N LIMIT WHAT: waits for the exit status of command N (in
# $status; its output in $output).
answer() {
  local g=$1 n=$2 deadline=$((SECONDS + $3))
  until [ -e "$CTL/$g.rc.$n" ]; do
    check_alive "$4"
    ((SECONDS > deadline)) && fault "$4: guest $g gave no answer in $3 s (NFS server not responding? see $TRY/guest-$g.console)"
    sleep 0.05
  done
  status=$(cat "$CTL/$g.rc.$n")
  output=$(cat "$CTL/$g.out.$n")
}

# on GUEST LIMIT WHAT SCRIPT: runs SCRIPT on GUEST and waits for it.
on() {
  send "$1" "$4"
  answer "$1" "$sent" "$2" "$3"
}

# waits until FILE exists (made by a guest).
await_file() {
  local deadline=$((SECONDS + $2))
  until [ -e "$1" ]; do
    check_alive "$3"
    ((SECONDS > deadline)) && fault "$3: $(basename "$1") not made in $2 s"
    sleep 0.02
  done
}

cleanup_nfs() {
  local g
  for g in "${!guest_pid[@]}"; do kill -KILL -- "-${guest_pid[$g]}" 2> /dev/null; done
  [ -n "$ganesha_pid" ] && kill "$ganesha_pid" 2> /dev/null
}

inside_nfs() {
  RUN=$1 TRY=$2 FACTS=$2/facts
  source "$RUN/config"
  CTL=$TRY/ctl
  trap cleanup_nfs EXIT
  exp_dir=$TRY/export
  mkdir -p "$CTL" "$exp_dir/check" "$TRY/uml" "$TRY/recovery"

  echo "== network namespace: bridge 192.0.2.1/24, taps for the guests"
  ip link set lo up &&
    ip link add br0 type bridge &&
    ip addr add 192.0.2.1/24 dev br0 &&
    ip link set br0 up &&
    ip tuntap add tap1 mode tap && ip link set tap1 master br0 && ip link set tap1 up &&
    ip tuntap add tap2 mode tap && ip link set tap2 master br0 && ip link set tap2 up ||
    fault "network: the bridge or a tap device could not be made"

  echo "== nfs-ganesha (lease ${LEASE} s)"
  cat > "$TRY/ganesha.conf" << END
NFS_CORE_PARAM { Protocols = 4; Bind_addr = 192.0.2.1; Enable_NLM = false; Enable_RQUOTA = false; Enable_UDP = false; }
NFSv4 { Lease_Lifetime = $LEASE; Graceless = true; RecoveryRoot = $TRY/recovery; }
EXPORT {
  Export_Id = 1; Path = $exp_dir; Pseudo = /export; Protocols = 4;
  Access_Type = RW; Squash = No_Root_Squash; SecType = sys;
  FSAL { Name = VFS; }
}
LOG { Default_Log_Level = WARN; }
END
  # -C: a crash leaves its stack in the log.
  ganesha.nfsd -F -C -f "$TRY/ganesha.conf" -L "$TRY/ganesha.log" -p "$TRY/ganesha.pid" &
  ganesha_pid=$!
  local deadline=$((SECONDS + 30))
  until (exec 3<> /dev/tcp/192.0.2.1/2049) 2> /dev/null; do
    alive "$ganesha_pid" || fault "ganesha: did not start (see $TRY/ganesha.log)"
    ((SECONDS > deadline)) && fault "ganesha: not listening on 192.0.2.1:2049 after 30 s"
    sleep 0.2
  done

  fallback=1
  echo "== booting guests A and B"
  local g address tap boot_start=$EPOCHREALTIME
  for g in A B; do
    address=192.0.2.11 tap=tap1
    [ "$g" = B ] && address=192.0.2.12 tap=tap2
    # gro=1: without it the host's large frames are dropped and transfers
    # of more than a few KiB stall.
    setsid linux.uml "umid=two-machines-$$-$g" "uml_dir=$TRY/uml" mem=384M \
      rootfstype=hostfs rootflags=/ rw "init=$RUN/guest-init.sh" \
      "GUEST=$g" "ADDR=$address" "RUN=$RUN" "CTL=$CTL" "MOUNT_OPTIONS=$MOUNT_OPTIONS" \
      "vec0:transport=tap,ifname=$tap,mtu=1500,gro=1" con=null con0=fd:0,fd:1 \
      < /dev/null > "$TRY/guest-$g.console" 2>&1 &
    guest_pid[$g]=$!
  done
  # Both boots are awaited before either is judged: one guest that mounted
  # the export may still give the single-guest figures.
  local deadline=$((SECONDS + 180)) ready
  booting() { [ ! -e "$CTL/$1.ready" ] && alive "${guest_pid[$1]}"; }
  while booting A || booting B; do
    ((SECONDS > deadline)) || ! alive "$ganesha_pid" && break
    sleep 0.1
  done
  for g in A B; do
    ready=$(cat "$CTL/$g.ready" 2> /dev/null)
    if [[ $ready == ok* ]]; then
      mounted[$g]=1
      fact "guests" "guest $g" "${ready#ok }"
    fi
  done
  for g in A B; do
    ready=$(cat "$CTL/$g.ready" 2> /dev/null)
    [ -n "${mounted[$g]:-}" ] || fault "boot of guest $g: ${ready:-no mounted export in 180 s} (see $TRY/guest-$g.console)"
  done
  fact "guests" "boot to mounted export (both)" "$(ms "$boot_start" "$EPOCHREALTIME") ms"
  fact "file systems (statfs f_type)" "NFS in the guests" "0x$(sed -n 's/.*f_type=\([^ ]*\).*/\1/p' "$CTL/A.ready") (NFS 0x6969)"
  fact "file systems (statfs f_type)" "the export's folder on the host" "0x$(stat -f -c %t "$exp_dir")"

  echo "== set-up check without nuvik"
  local before after clock=()
  for g in A B; do
    before=$EPOCHREALTIME
    on "$g" 30 "clock check" 'echo $EPOCHREALTIME'
    after=$EPOCHREALTIME
    clock+=("$g $(ms "$before" "$output")..$(ms "$output" "$after")")
    awk -v b="$before" -v t="$output" -v a="$after" 'BEGIN { exit !(t >= b - 0.05 && t <= a + 0.05) }' ||
      fault "clock check: guest $g's clock ($output) is not between the host's $before and $after"
  done
  fact "set-up check (no nuvik)" "guest clocks (ms after sending..ms before the answer)" "${clock[*]}"

  on A 60 "check: appends from guest A" 'for i in $(seq 50); do echo "A $i" >> $MNT/check/appends; done'
  [ "$status" = 0 ] || fault "check: appends from guest A failed: $output"
  on B 60 "check: appends from guest B" 'for i in $(seq 50); do echo "B $i" >> $MNT/check/appends; done'
  [ "$status" = 0 ] || fault "check: appends from guest B failed: $output"
  local expected
  expected=$({ for i in $(seq 50); do echo "A $i"; done; for i in $(seq 50); do echo "B $i"; done; } | sha256sum)
  for g in A B; do
    on "$g" 60 "check: reading the appends on guest $g" 'sha256sum < $MNT/check/appends; wc -l < $MNT/check/appends'
    [ "$(head -1 <<< "$output")" = "$expected" ] ||
      fault "check: guest $g reads the appends of both guests wrong ($(tail -1 <<< "$output") lines, expected 100: A's 50 then B's 50)"
  done
  [ "$(sha256sum < "$exp_dir/check/appends")" = "$expected" ] || fault "check: the server's file of appends is not A's 50 then B's 50 lines"
  fact "set-up check (no nuvik)" "appends" "50 lines from A, then 50 from B: both guests and the server read all 100 in order"

  local writer reader sums=()
  for writer in A B; do
    reader=B
    [ "$writer" = B ] && reader=A
    on "$writer" 120 "check: 2 MiB write on guest $writer" "head -c 2097152 /dev/urandom > \$MNT/check/big-$writer && sha256sum < \$MNT/check/big-$writer"
    [ "$status" = 0 ] || fault "check: 2 MiB write on guest $writer failed: $output"
    local written=$output
    before=$EPOCHREALTIME
    on "$reader" 120 "check: 2 MiB read on guest $reader" "sha256sum < \$MNT/check/big-$writer"
    [ "$output" = "$written" ] || fault "check: guest $reader reads guest $writer's 2 MiB file differently (a stall here: is gro=1 on the tap?)"
    sums+=("$writer->$reader $(ms "$before" "$EPOCHREALTIME") ms")
  done
  fact "set-up check (no nuvik)" "2 MiB written on one guest, read on the other" "same SHA-256 (${sums[*]})"

  rm -f "$CTL/A.lock-held"
  send A '$OFDLOCK hold $MNT/check/lk 6 $CTL/A.lock-held'
  local hold=$sent
  await_file "$CTL/A.lock-held" 60 "check: F_OFD_SETLK on guest A"
  on B 60 "check: the lock seen from guest B" '$OFDLOCK probe $MNT/check/lk 30'
  local probe=$output
  answer A "$hold" 30 "check: F_OFD_SETLK on guest A"
  [ "$status" = 0 ] || fault "check: guest A could not take the lock: $output"
  local held released granted denials
  held=$(sed -n 's/^held //p' <<< "$output")
  released=$(sed -n 's/^released //p' <<< "$output")
  granted=$(awk '$1 == "granted" { print $2 }' <<< "$probe")
  denials=$(awk '{ print $4 }' <<< "$probe")
  [ -n "$granted" ] || fault "check: guest B never got the lock that guest A released: $probe"
  [ "${denials:-0}" -gt 0 ] || fault "check: guest B got the lock while guest A held it (no EAGAIN): the lock does not reach across the guests"
  awk -v g="$granted" -v h="$held" 'BEGIN { exit !(g >= h + 5.5) }' ||
    fault "check: guest B got the lock $(ms "$held" "$granted") ms after guest A took it for 6 s"
  fact "set-up check (no nuvik)" "F_OFD_SETLK held 6 s on A, tried by B every 2 ms" "B refused (EAGAIN) $denials times, granted $(ms "$released" "$granted") ms after A's close returned (< 0: the server had released it before A's close returned)"

  fallback=0
  echo "== the workload on both guests"
  local work=$exp_dir/work
  new_bank "$work"
  mkdir -p "$RUN/nfs/res" "$RUN/nfs/ctl"
  local start=$EPOCHREALTIME runs=()
  for g in A B; do
    local other=B
    [ "$g" = B ] && other=A
    send "$g" "ROOT=/tmp/nuvik DRIVE=\$MNT/work TEMP_WHERE=$TEMP_WHERE CTL=$RUN/nfs/ctl RES=$RUN/nfs/res \
ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE $RUN/workload.sh $g $other"
    runs+=("$sent")
  done
  await_file "$RUN/nfs/ctl/A.writers-done" 900 "workload (writers of guest A)"
  await_file "$RUN/nfs/ctl/B.writers-done" 900 "workload (writers of guest B)"
  touch "$RUN/nfs/ctl/stop"
  answer A "${runs[0]}" 300 "workload (consumer and reader of guest A)"
  answer B "${runs[1]}" 300 "workload (consumer and reader of guest B)"
  fact "workload wall times" "nfs" "$(ms "$start" "$EPOCHREALTIME") ms"
  cp "$work/bank" "$RUN/nfs/bank"
  cp "$work/orders.pof" "$RUN/nfs/orders.pof" 2> /dev/null
  touch "$RUN/nfs/complete"
  fact "workload" "swap folder (TEMP) of each guest" \
    "$([ "$TEMP_WHERE" = shared ] && echo 'N:\tmp-A, N:\tmp-B on the export' || echo 'C:\Temp, local to the guest (tmpfs)')"

  # A nuvik call on a guest, timed: prints "STATUS START END" and its messages.
  local nuvik_env='export NUVIK_ROOT=/tmp/nuvik NUVIK_DRIVE_N=$MNT/work NUVIK_PROGRAM_DIR="C:\Prog"'
  timed() { echo "$nuvik_env; s=\$EPOCHREALTIME; \$NUVIK $* > /dev/null 2> /tmp/err; echo \"\$? \$s \$EPOCHREALTIME\"; cat /tmp/err"; }

  echo "== lock waits across the guests"
  local free=() i
  for i in 1 2 3; do
    on B 120 "lock wait: uncontended set on B" "$(timed set "'N:\\bank'" Uncontended "$i")"
    read -r st s e <<< "$output"
    free+=("$(ms "$s" "$e")")
  done
  fact "lock waits (nuvik set on B while A holds the databank's lock 3 s)" "uncontended set on B (3 runs, ms)" "${free[*]}"
  # B is told first and waits for A's marker itself, so that its set starts
  # within a poll of A taking the lock however slow the guests are.
  local waits=() after_release=() late=0
  for i in $(seq "$LOCK_ROUNDS"); do
    rm -f "$CTL/A.held.$i"
    send B "until [ -e \$CTL/A.held.$i ]; do sleep 0.01; done
$(timed set "'N:\\bank'" LockWait "$i")"
    local setter=$sent
    send A "\$OFDLOCK hold \$MNT/work/.bank.lock 3 \$CTL/A.held.$i"
    hold=$sent
    answer A "$hold" 60 "lock wait $i: A's lock"
    [ "$status" = 0 ] || fault "lock wait $i: guest A could not take the databank's lock: $output"
    held=$(sed -n 's/^held //p' <<< "$output")
    released=$(sed -n 's/^released //p' <<< "$output")
    answer B "$setter" 120 "lock wait $i: B's set"
    read -r st s e <<< "$output"
    if [ "$st" != 0 ]; then
      waits+=("failed($(tail -n +2 <<< "$output" | head -1))")
    elif awk -v s="$s" -v r="$released" 'BEGIN { exit !(s >= r) }'; then
      late=$((late + 1))
    elif awk -v e="$e" -v r="$released" 'BEGIN { exit !(e < r - 0.05) }'; then
      # B's set returned while A still held the lock.
      waits+=("EXCLUSION-BROKEN")
    else
      waits+=("$(ms "$s" "$released")")
      after_release+=("$(ms "$released" "$e")")
    fi
  done
  local label="lock waits (nuvik set on B while A holds the databank's lock 3 s)"
  fact "$label" "B's set began before A's release (ms)" "${waits[*]}$( ((late)) && echo " (and $late rounds where B began only after the release, not counted)")"
  fact "$label" "B's set returned after A's release (ms)" "${after_release[*]}"

  echo "== guest A killed while it holds the lock"
  rm -f "$CTL/A.kill-held"
  send A "\$OFDLOCK hold \$MNT/work/.bank.lock 600 \$CTL/A.kill-held"
  await_file "$CTL/A.kill-held" 60 "kill: A's lock"
  send B "$(timed set "'N:\\bank'" AfterKill yes)"
  local waiter=$sent
  sleep 2
  local killed=$EPOCHREALTIME
  kill -KILL -- "-${guest_pid[A]}"
  unset 'guest_pid[A]'
  answer B "$waiter" $((60 + 4 * LEASE + 60)) "kill: B's set after A was killed"
  read -r st s e <<< "$output"
  fact "guest A killed (SIGKILL to its UML) while it holds the lock; lease $LEASE s" \
    "B's set (started 2 s before the kill)" \
    "$([ "$st" = 0 ] && echo "done" || echo "FAILED: $(tail -n +2 <<< "$output" | head -1)"), exit $st, after $(ms "$s" "$e") ms"
  fact "guest A killed (SIGKILL to its UML) while it holds the lock; lease $LEASE s" \
    "B went on after the kill (ms)" "$(ms "$killed" "$e")"
  on B 120 "kill: the databank after the kill" "$nuvik_env; \$NUVIK check 'N:\\bank' > /tmp/check 2>&1
echo \"nuvik check exit \$?, AfterKill=\$(\$NUVIK query 'N:\\bank' AfterKill), S$STABLE=\$(\$NUVIK query 'N:\\bank' S$STABLE)\""
  fact "guest A killed (SIGKILL to its UML) while it holds the lock; lease $LEASE s" "the databank after it, read on B" "$output"
  check_alive "after the kill"

  echo "== stopping"
  touch "$CTL/B.halt"
  for _ in $(seq 200); do alive "${guest_pid[B]}" || break; sleep 0.1; done
  cleanup_nfs
  wait 2> /dev/null
  trap - EXIT
}

# ------------------------------------------------------------------ main --

if [ "${1:-}" = --inside-nfs ]; then
  inside_nfs "$2" "$3"
  exit $?
fi
if [ "${1:-}" = --inside-bindfs ]; then
  inside_bindfs "$2"
  exit $?
fi

nuvik=$repo/build/release/nuvik
out=$repo/build/two-machines.txt
ROUNDS=12 ENTRIES=15 STABLE=300 LEASE=10 TEMP_WHERE=local LOCK_ROUNDS=5
MOUNT_OPTIONS=vers=4.0 TIME_LIMIT=1500 TRIES=3 guests=1 local_cases=1 keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift ;;
    --rounds) ROUNDS=$2; shift ;;
    --lease) LEASE=$2; shift ;;
    --temp) TEMP_WHERE=$2; shift ;;
    --mount-options) MOUNT_OPTIONS=$2; shift ;;
    --time-limit) TIME_LIMIT=$2; shift ;;
    --tries) TRIES=$2; shift ;;
    --no-guests) guests=0 ;;
    --no-local) local_cases=0 ;;
    --keep) keep=1 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "two-machines.sh: unknown option $1" >&2; exit 2 ;;
    *) nuvik=$1 ;;
  esac
  shift
done
case $TEMP_WHERE in local | shared) ;; *) echo "two-machines.sh: --temp local or shared" >&2; exit 2 ;; esac
[[ $ROUNDS =~ ^[1-9][0-9]*$ && $LEASE =~ ^[1-9][0-9]*$ && $TIME_LIMIT =~ ^[1-9][0-9]*$ && $TRIES =~ ^[1-9][0-9]*$ ]] ||
  { echo "two-machines.sh: --rounds, --lease, --time-limit and --tries take whole numbers" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "two-machines.sh: run as root (network namespace, FUSE, UML)" >&2; exit 2; }
[ -x "$nuvik" ] || { echo "two-machines.sh: no nuvik at $nuvik (build the nuvik target first)" >&2; exit 2; }
if readelf -l "$nuvik" 2> /dev/null | grep -q 'Requesting program interpreter'; then
  echo "two-machines.sh: $nuvik is linked dynamically; the guests need the static (-static-pie) build" >&2
  exit 2
fi

packages=(user-mode-linux nfs-ganesha nfs-ganesha-vfs nfs-common kmod iputils-ping bindfs python3 gcc libc6-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { echo "two-machines.sh: could not install ${missing[*]}" >&2; exit 2; }
fi
kernel=$(ls /usr/lib/uml/modules 2> /dev/null | head -1)
[ -n "$kernel" ] || { echo "two-machines.sh: no modules in /usr/lib/uml/modules" >&2; exit 2; }
if [ ! -e "/lib/modules/$kernel" ]; then
  mkdir -p /lib/modules && ln -s "/usr/lib/uml/modules/$kernel" "/lib/modules/$kernel"
fi

# Not below /tmp: the guests mount a tmpfs of their own there.
RUN=$(mktemp -d /var/tmp/two-machines.XXXXXX)
chmod 755 "$RUN"
cp "$nuvik" "$RUN/nuvik"
cp "$parts/guest-init.sh" "$parts/workload.sh" "$RUN/"
cc -O2 -Wall -static -o "$RUN/ofdlock" "$parts/ofdlock.c" || { echo "two-machines.sh: the lock helper did not build" >&2; exit 2; }
cat > "$RUN/config" << END
ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE LEASE=$LEASE TEMP_WHERE=$TEMP_WHERE LOCK_ROUNDS=$LOCK_ROUNDS
MOUNT_OPTIONS='$MOUNT_OPTIONS'
END
FACTS=$RUN/facts
: > "$FACTS"
started=$EPOCHREALTIME
echo "two-machines: run folder $RUN"

result=0
if ((local_cases)); then
  echo "== one local folder, both sides on it (the baseline)"
  source "$RUN/config"
  new_bank "$RUN/local-folder"
  pair local "$RUN/local-folder" "$RUN/local-folder" 600 || result=3
  echo "== two bindfs mounts of one folder"
  timeout -k 10 900 unshare --kill-child -m -p --fork --mount-proc bash "$self" --inside-bindfs "$RUN" || result=3
fi
if ((guests)); then
  # A try that ganesha's crash ended is told and made again, from a new
  # server, new guests and a new export; any other fault ends the run.
  for ((try = 1; try <= TRIES; try++)); do
    TRY=$RUN/nfs-try$try
    mkdir -p "$TRY"
    rm -rf "$RUN/nfs" "$RUN/nfs-1guest"
    timeout -k 10 "$TIME_LIMIT" unshare --kill-child -n -p -m --fork --mount-proc bash "$self" --inside-nfs "$RUN" "$TRY"
    status=$?
    if [ "$status" = 0 ]; then
      cat "$TRY/facts" >> "$RUN/facts"
      break
    fi
    [ -e "$TRY/fault" ] || printf 'harness\tHARNESS FAULT\t%s\n' \
      "$([ "$status" = 124 ] && echo "time limit of $TIME_LIMIT s reached" || echo "the NFS run ended with status $status")" >> "$TRY/facts"
    if ((try < TRIES)) && grep -q 'ganesha died' "$TRY/fault" 2> /dev/null; then
      printf 'harness\ttry %d of %d\t%s\n' "$try" "$TRIES" "HARNESS FAULT, tried again: $(cat "$TRY/fault")" >> "$RUN/facts"
      continue
    fi
    cat "$TRY/facts" >> "$RUN/facts"
    result=3
    break
  done
fi

{
  echo "two-machines.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$repo" rev-parse --short HEAD 2> /dev/null), nuvik $nuvik"
  echo "rounds $ROUNDS, queue entries $ENTRIES per side, lease $LEASE s, mount $MOUNT_OPTIONS, load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "wall time $(ms "$started" "$EPOCHREALTIME") ms"
  echo
  python3 "$parts/figures.py" "$RUN" "$ROUNDS" "$ENTRIES" "$STABLE" local bindfs nfs nfs-1guest
} > "$RUN/figures.txt"
mkdir -p "$(dirname "$out")"
cp "$RUN/figures.txt" "$out"
echo
cat "$out"
echo
echo "figures saved to $out"
if ((result == 0 && !keep)); then
  rm -rf "$RUN"
else
  echo "run folder kept: $RUN"
fi
exit "$result"

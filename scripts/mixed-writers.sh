#!/bin/bash
# One folder, two systems: Linux nuvik and Windows nuvik.exe under Wine
# change one databank and one queue at once, each side running the shared
# workload of scripts/two-machines.sh (scripts/two-machines/workload.sh:
# writers setting, appending and removing entries, append-serial, a
# `nuvik shell` writer, a queue writer, a consumer and a reader). Side A is
# Linux, where the folder is drive N: through NUVIK_DRIVE_N; side B is
# Windows, where Wine's drive N: is the same folder. The figures
# (scripts/two-machines/figures.py) count lost updates, serials lost or
# given twice, queue entries lost or taken twice, and wrong reads.
#
# Before the workload, the lock check: a Linux open-file-description lock
# of the range the Linux writers take (the whole lock file) must keep
# nuvik.exe waiting, and one of a range disjoint from the Windows writers'
# (byte 0) must not; the run fails when either does otherwise.
#
#   scripts/mixed-writers.sh NUVIK NUVIK_EXE WINEPREFIX_TEMPLATE [RUN]
# Environment: ROUNDS (default 4), ENTRIES (10), STABLE (20).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
nuvik=$(realpath "$1") exe=$(realpath "$2") template=$3
RUN=${4:-$(mktemp -d /tmp/mixed-writers.XXXXXX)}
ROUNDS=${ROUNDS:-4} ENTRIES=${ENTRIES:-10} STABLE=${STABLE:-20}
export WINEDEBUG=-all
mkdir -p "$RUN"
FACTS=$RUN/facts
: > "$FACTS"

# The Windows side's prefix: its C: (which holds Windows) is ROOT/C of side
# B, its N: the folder.
prefix=$RUN/wineprefix
folder=$RUN/mixed-folder
rootB=$RUN/mixed/rootB
rm -rf "$prefix" "$rootB" && cp -a "$template" "$prefix"
mkdir -p "$folder" "$rootB"
ln -sfn "$prefix/drive_c" "$rootB/C"
ln -sfn "$folder" "$prefix/dosdevices/n:"
export WINEPREFIX=$prefix
wineserver -p 60 # one server for the whole run: each program starts at once
# A Windows program's standard output ends its lines with CR LF: the
# workload compares them as Linux lines.
cat > "$RUN/nuvik-wine" << EOF
#!/bin/bash
set -o pipefail
wine "$exe" "\$@" | tr -d '\r'
EOF
chmod +x "$RUN/nuvik-wine"

# lock_wait START LENGTH: milliseconds that nuvik.exe's set took while a
# Linux lock of the range was held for 3 s.
lock_wait() {
  local held=$RUN/held start end
  rm -f "$held"
  python3 - "$folder/.bank.lock" "$1" "$2" > "$held" << 'EOF' &
import fcntl, os, struct, sys, time
F_OFD_SETLK = 37  # the Linux writers' lock: of the open file description
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhxxxxqqixxxx", fcntl.F_WRLCK, 0, int(sys.argv[2]), int(sys.argv[3]), 0))
print("held", flush=True)
time.sleep(3)
EOF
  local locker=$!
  until [ -s "$held" ]; do sleep 0.02; done
  start=$EPOCHREALTIME
  local status=0
  "$RUN/nuvik-wine" set 'N:\bank' LockCheck "$1" > /dev/null || status=$?
  end=$EPOCHREALTIME
  wait "$locker"
  # A set that failed took no time that counts.
  ((status == 0)) || { echo -1 && return; }
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", (b - a) * 1000 }'
}

printf 'S0 = stable 0\r\n' > "$folder/bank"
# The first program starts Wine's services, which keep the standard streams
# they were given open: never a pipe that a caller reads to its end.
wine "$exe" --version < /dev/null > /dev/null 2>&1
if [ "$("$RUN/nuvik-wine" query 'N:\bank' S0)" != "stable 0" ]; then
  echo "mixed-writers: nuvik.exe does not read N:\bank under Wine" >&2
  exit 1
fi
overlapping=$(lock_wait 0 0)
disjoint=$(lock_wait 1 0)
printf 'lock\tnuvik.exe set under a Linux lock of the whole file\t%s ms\n' "$overlapping" >> "$FACTS"
printf 'lock\tnuvik.exe set under a Linux lock from byte 1 on\t%s ms\n' "$disjoint" >> "$FACTS"
echo "lock check: waited $overlapping ms under the whole-file lock, $disjoint ms under a lock from byte 1"
if ((overlapping < 2000 || disjoint >= 2000)); then
  echo "mixed-writers: the Windows writers' lock range does not meet the Linux writers' lock as it must" >&2
  exit 1
fi

# The workload, both sides at once on the one folder.
rm -f "$folder/bank" "$folder/.bank.lock"
for ((s = 1; s <= STABLE; s++)); do printf 'S%d = stable %d\r\n' "$s" "$s"; done > "$folder/bank"
dir=$RUN/mixed
mkdir -p "$dir/ctl" "$dir/res"
cp "$here/two-machines/workload.sh" "$RUN/workload.sh"
start=$EPOCHREALTIME
ROOT=$dir/rootA DRIVE=$folder TEMP_WHERE=local CTL=$dir/ctl RES=$dir/res NUVIK=$nuvik \
  ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE "$RUN/workload.sh" A B > "$dir/A.log" 2>&1 &
pids=($!)
ROOT=$rootB DRIVE=$folder TEMP_WHERE=local CTL=$dir/ctl RES=$dir/res NUVIK=$RUN/nuvik-wine \
  ROUNDS=$ROUNDS ENTRIES=$ENTRIES STABLE=$STABLE "$RUN/workload.sh" B A > "$dir/B.log" 2>&1 &
pids+=($!)
deadline=$((SECONDS + 1800))
until [ -e "$dir/ctl/A.writers-done" ] && [ -e "$dir/ctl/B.writers-done" ]; do
  if ((SECONDS > deadline)); then
    kill "${pids[@]}" 2> /dev/null
    echo "mixed-writers: the writers did not finish in 1800 s" >&2
    exit 1
  fi
  sleep 0.2
done
touch "$dir/ctl/stop"
wait "${pids[@]}"
cp "$folder/bank" "$dir/bank"
cp "$folder/orders.pof" "$dir/orders.pof" 2> /dev/null
touch "$dir/complete"
printf 'workload wall times\tmixed\t%s ms\n' "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }')" >> "$FACTS"
wineserver -k
python3 "$here/two-machines/figures.py" "$RUN" "$ROUNDS" "$ENTRIES" "$STABLE" mixed | tee "$RUN/figures.txt"
# Any figure marked bad (a "!" after it) fails the run.
! grep -qE '[0-9]!' "$RUN/figures.txt"

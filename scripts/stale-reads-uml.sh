#!/usr/bin/env bash
# Does a long-running reader answer an old value right after another process
# has written a new one? Boots Debian's User-mode Linux kernel (package
# user-mode-linux, Linux 6.1) as an ordinary process, no KVM, and runs there,
# on a tmpfs, ROUNDS rounds of: a write `set DB K vNNNN` by another process
# finishes, then one long-running `nuvik shell` (caches kept across lines)
# answers `query DB K`, and its answer is read before the next round. Every
# answer that is not the value just set is stale.
#
# Why a 6.1 guest: there a file's times come from a coarse clock (one tick,
# 10 ms in this kernel), so two in-place writes of the same length within one
# tick leave the file with the same modification time and length; a reader
# whose cache is checked by those alone keeps answering the old value. Newer
# kernels stamp a change finer when the old stamp was seen, which hides the
# fault. The guest also measures the grain of modification times on its tmpfs.
#
#   scripts/stale-reads-uml.sh [--rounds N] [--writer shell|process] [--timeout S] [--host] [NUVIK]
#
# NUVIK is the nuvik binary, build/release/nuvik by default; a static one runs
# in the guest as it is (the guest's root is the host's /, read through hostfs,
# so a dynamic one runs too, and the script says so). --rounds: 1000 by
# default. --writer: who writes each value: "shell" (the default), one more
# long-running `nuvik shell`, apart from the reader; "process", a `nuvik set`
# process per round. Starting a process in the guest takes longer than a tick
# (100-300 ms on a virtual machine), so with "process" two writes never share
# a tick and the guest shows nothing either way. --timeout: seconds for the
# whole guest, 300 by default. --host runs the same rounds on this machine's
# own kernel instead (in /dev/shm when it is a tmpfs), as a control.
#
# Prints one result line. Exit status: 0 no stale answer; 1 stale answers, or
# a nuvik command failed (a result about the product); 77 the harness could
# not run or measure (no linux.uml, no PID namespace, the guest did not boot
# or did not finish in time): no result about the product. Runs as root (the
# guest's PID namespace, its mount of a tmpfs); needs no terminal, no
# standard input and no network. Leaves no process and no file behind.
set -euo pipefail

readonly HARNESS=77

usage() {
  sed -n 's/^#   scripts/usage: scripts/p' "$0"
}

harness_failure() {
  echo "stale-reads-uml: harness failure (no result about nuvik): $*" >&2
  exit "$HARNESS"
}

# The rounds themselves. Runs in the guest (called by its init) or on the host.
# Writes key=value lines to standard output; the caller reads them.
#   run_rounds DIR ROUNDS NUVIK WRITER
# WRITER "process": each value is set by its own `nuvik set` process.
# WRITER "shell": by one long-running `nuvik shell`, a process apart from the
# reader's, that answers each set line once the write is done.
run_rounds() {
  local dir=$1 rounds=$2 nuvik=$3 writer=$4
  local db='C:\Data\bank'
  export NUVIK_ROOT=$dir/drives NUVIK_PROGRAM_DIR='C:\Prog'
  mkdir -p "$NUVIK_ROOT/C/Prog" "$NUVIK_ROOT/C/Data"

  echo "kernel=$(uname -r)"
  echo "fs=$(stat -f -c %T "$dir")"
  echo "writer=$writer"

  # Every value is five characters long, so every set writes in place and
  # leaves the file's length as it was.
  if ! "$nuvik" set "$db" K v---- >/dev/null 2>"$dir/nuvik.err"; then
    echo "error=the first nuvik set failed: $(head -c 300 "$dir/nuvik.err")"
    return 0
  fi
  # The rounds are driven by perl (perl-base, on every Debian system), which
  # reads and writes a pipe with one system call where bash makes dozens:
  # in the guest each one costs tens of microseconds, and bash made a round
  # last several ticks, so that two writes never shared one.
  # It reports what nuvik did (error=...) and exits 0; any other exit is its own.
  local status=0
  perl -e "$(rounds_program)" "$nuvik" "$db" "$rounds" "$writer" 2>"$dir/nuvik.err" || status=$?
  if [ $status != 0 ]; then
    echo "harness=perl, which drives the rounds, stopped with status $status: $(head -c 300 "$dir/nuvik.err" | tr '\n' ' ')"
  elif [ -s "$dir/nuvik.err" ]; then
    echo "stderr=$(head -c 300 "$dir/nuvik.err" | tr '\n' ' ')"
  fi
}

rounds_program() {
  cat <<'PERL'
use strict;
use warnings;
use IPC::Open2;
use POSIX ();

my ($nuvik, $db, $rounds, $writer) = @ARGV;
# A shell that died answers a write to its pipe with an error, not a signal.
$SIG{PIPE} = 'IGNORE';
$| = 1;
my %pending;

# The next line from FH without its end; undef after 30 s or at its end.
sub next_line {
    my ($fh) = @_;
    my $fd = fileno $fh;
    $pending{$fd} //= '';
    while ($pending{$fd} !~ /\n/) {
        my $ready = '';
        vec($ready, $fd, 1) = 1;
        return undef unless select($ready, undef, undef, 30) > 0;
        return undef unless sysread($fh, $pending{$fd}, 4096, length $pending{$fd});
    }
    $pending{$fd} =~ s/^([^\n]*)\n//;
    return $1;
}

# Seconds since boot, to the hundredth: enough for the mean of many rounds.
sub uptime {
    open(my $fh, '<', '/proc/uptime') or return undef;
    my ($seconds) = split ' ', scalar <$fh>;
    return $seconds;
}

my ($from_reader, $to_reader, $from_writer, $to_writer);
my $reader_pid = open2($from_reader, $to_reader, $nuvik, 'shell');
my $writer_pid;
$writer_pid = open2($from_writer, $to_writer, $nuvik, 'shell') if $writer eq 'shell';

# One line in, one line out: the shell prints a value (an absent one as an
# empty line), and an error only on standard error, which the time limit
# catches.
sub ask {
    syswrite($to_reader, "query '$db' K\n") or return undef;
    return next_line($from_reader);
}

# Returns once the write of VALUE is done; false when it failed.
sub write_value {
    my ($value) = @_;
    if ($writer eq 'process') {
        my $pid = fork // return 0;
        if ($pid == 0) {
            open(STDOUT, '>', '/dev/null');
            exec($nuvik, 'set', $db, 'K', $value) or POSIX::_exit(127);
        }
        waitpid($pid, 0);
        return $? == 0;
    }
    syswrite($to_writer, "set '$db' K $value\n") or return 0;
    my $written = next_line($from_writer);
    return defined $written && $written eq $value;
}

my ($stale, $done, $examples, $previous, $error) = (0, 0, 0, 'v----', '');
# The first query fills the reader's cache with the value before round 0.
my $answer = ask();
if (!defined $answer) {
    $error = "the reader's nuvik shell gave no answer to the first query";
} elsif ($answer ne 'v----') {
    $error = "the reader's nuvik shell answered \"$answer\" to the first query, not v----";
}
my $start = uptime();
for (my $i = 0; $i < $rounds && $error eq ''; $i++) {
    my $value = sprintf 'v%04d', $i;
    if (!write_value($value)) {
        $error = "nuvik set ($writer) failed in round $i";
        last;
    }
    $answer = ask();
    if (!defined $answer) {
        $error = "the reader's nuvik shell gave no answer in round $i";
        last;
    }
    $done = $i + 1;
    if ($answer ne $value) {
        $stale++;
        print "stale_previous=1\n" if $answer eq $previous;
        if ($examples < 5) {
            print "example=round $i: set $value, the reader answered \"$answer\"\n";
            $examples++;
        }
    }
    $previous = $value;
}
my $end = uptime();
if ($done > 0 && defined $start && defined $end) {
    printf "round_us=%.0f\n", ($end - $start) * 1e6 / $done;
}

close $to_reader;
close $to_writer if defined $to_writer;
waitpid($reader_pid, 0);
$error ||= "the reader's nuvik shell exited with a failure" if $? != 0;
if (defined $writer_pid) {
    waitpid($writer_pid, 0);
    $error ||= "the writer's nuvik shell exited with a failure" if $? != 0;
}
print "error=$error\n" if $error ne '';
print "rounds=$done\nstale=$stale\n";
PERL
}

# The grain of modification times on DIR's file system: appends one byte to
# each of COUNT files in a tight loop (bash builtins, no process per file),
# so each write stamps its file with the clock of the write path, then looks
# at the distinct times. Twice: once with files nobody looked at since their
# last change; once with files written, looked at (stat, as the test builtin
# does) and written again at once, as a reader sees a databank between two
# writes: a kernel may stamp a change finer when the coarse stamp would hide
# it from someone who saw the old one (Linux from 6.13 does, 6.1 does not).
#   measure_grain DIR [COUNT]
measure_grain() {
  local dir=$1/grain count=${2:-1000} i pass
  for pass in unseen seen; do
    mkdir -p "$dir"
    for ((i = 0; i < count; i++)); do : >"$dir/$i"; done
    if [ $pass = seen ]; then
      for ((i = 0; i < count; i++)); do printf x >>"$dir/$i"; [ -f "$dir/$i" ]; printf x >>"$dir/$i"; done
    else
      for ((i = 0; i < count; i++)); do printf x >>"$dir/$i"; done
    fi
    # Seconds and nanoseconds apart: a double cannot hold both exactly.
    (cd "$dir" && stat -c '%.9Y' -- *) | sort -u | awk -F. -v count="$count" -v pass="$pass" '
      NR == 1 { s0 = $1 }
      { t[NR] = ($1 - s0) * 1e9 + $2 }
      END {
        n = NR
        for (i = 2; i <= n; i++) d[i - 1] = t[i] - t[i - 1]
        m = n - 1
        # Insertion sort: a few thousand values at most.
        for (i = 2; i <= m; i++) { v = d[i]; j = i - 1; while (j >= 1 && d[j] > v) { d[j + 1] = d[j]; j-- } d[j + 1] = v }
        printf "grain_%s=%d files, their times span %.0f ns, %d distinct", pass, count, (n > 1 ? t[n] - t[1] : 0), n
        if (m > 0) printf "; steps between them: min %.0f ns, median %.0f ns, max %.0f ns", d[1], d[int((m + 1) / 2)], d[m]
        printf "\n"
      }'
    rm -rf "$dir"
  done
}

# The guest's side, started by its init with the host's / as its root.
#   --in-guest RESULT ROUNDS NUVIK WRITER MOUNTPOINT
in_guest() {
  local result=$1 rounds=$2 nuvik=$3 writer=$4 mnt=$5
  local why
  {
    if ! why=$(mkdir -p "$mnt" 2>&1 && mount -t tmpfs -o size=64m tmpfs "$mnt" 2>&1); then
      echo "harness=the guest could not mount a tmpfs on $mnt: $why"
    else
      run_rounds "$mnt" "$rounds" "$nuvik" "$writer"
      measure_grain "$mnt"
      umount "$mnt" || true
    fi
    echo "finished=1"
  } >"$result.part" 2>&1
  mv "$result.part" "$result"
  sync
}

# Reads RESULT's key=value lines, prints the result line and the figures,
# and returns the exit status.
#   report RESULT WHERE
report() {
  local result=$1 where=$2
  get() { sed -n "s/^$1=//p" "$result" | head -n 1; }
  local kernel fs rounds stale error previous
  grep -q '^finished=1$' "$result" || harness_failure "$where did not finish its rounds"
  error=$(get harness)
  [ -z "$error" ] || harness_failure "$error"
  kernel=$(get kernel)
  fs=$(get fs)
  rounds=$(get rounds)
  stale=$(get stale)
  rounds=${rounds:-0} stale=${stale:-0}
  error=$(get error)
  previous=$(grep -c '^stale_previous=1$' "$result" || true)
  sed -n 's/^example=/  /p' "$result"
  if [ -n "$(get grain_unseen)" ]; then
    echo "  file times on $fs, files not looked at since their change: $(get grain_unseen)"
    echo "  file times on $fs, each file written, looked at (stat) and written again: $(get grain_seen)"
  fi
  if [ "$rounds" -gt 0 ]; then
    echo "  writer: $(get writer), $(get round_us) us a round (a write and a query)"
    echo "stale answers: $stale of $rounds (kernel $kernel, $fs, $where)"
  fi
  if [ "$stale" -gt 0 ]; then
    echo "  $previous of them were the value of the round before"
  fi
  if [ -n "$error" ]; then
    echo "stale-reads-uml: nuvik failed: $error" >&2
    if [ -n "$(get stderr)" ]; then echo "  its standard error: $(get stderr)" >&2; fi
    return 1
  fi
  [ "$stale" -eq 0 ] || return 1
  return 0
}

if [ "${1:-}" = --in-guest ]; then
  shift
  in_guest "$@"
  exit 0
fi

rounds=1000
writer=shell
guest_timeout=300
on_host=0
nuvik=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --timeout) guest_timeout=${2:?}; shift 2 ;;
    --host) on_host=1; shift ;;
    --writer) writer=${2:?}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) [ -z "$nuvik" ] || { usage >&2; exit 2; }; nuvik=$1; shift ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]{0,3}$ ]] || { echo "stale-reads-uml: --rounds takes 1 to 9999" >&2; exit 2; }
[[ $writer =~ ^(shell|process)$ ]] || { echo "stale-reads-uml: --writer takes shell or process" >&2; exit 2; }
[[ $guest_timeout =~ ^[1-9][0-9]*$ ]] || { echo "stale-reads-uml: --timeout takes seconds" >&2; exit 2; }

script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
repo=$(cd "$(dirname "$0")/.." && pwd)
nuvik=${nuvik:-$repo/build/release/nuvik}
[ -x "$nuvik" ] || harness_failure "no nuvik binary at $nuvik (build the nuvik target first)"
nuvik=$(cd "$(dirname "$nuvik")" && pwd)/$(basename "$nuvik")

# A binary with no program interpreter and no shared libraries is static.
if ! command -v readelf >/dev/null; then
  echo "note: no readelf (binutils) to check that $nuvik is static"
elif ! readelf -h "$nuvik" >/dev/null 2>&1; then
  echo "note: $nuvik is no ELF binary; the guest runs it through the host's files (hostfs)"
elif readelf -lW "$nuvik" 2>/dev/null | grep -q 'Requesting program interpreter' ||
  readelf -dW "$nuvik" 2>/dev/null | grep -q '(NEEDED)'; then
  echo "note: $nuvik is not static; it runs in the guest through the host's own libraries (hostfs)"
else
  echo "nuvik: $nuvik (static)"
fi

work=
guest_pid=
cleanup() {
  if [ -n "$guest_pid" ]; then
    # Ending unshare ends the first process of the guest's PID namespace,
    # and with it every other one there (the kernel's and its processes,
    # which put themselves in a session of their own).
    kill -KILL "$guest_pid" 2>/dev/null || true
    wait "$guest_pid" 2>/dev/null || true
  fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ $on_host = 1 ]; then
  command -v perl >/dev/null || harness_failure "perl not found"
  base=${TMPDIR:-/tmp}
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ] || base=/dev/shm
  work=$(mktemp -d "$base/stale-reads.XXXXXX")
  start=$SECONDS
  {
    run_rounds "$work" "$rounds" "$nuvik" "$writer"
    measure_grain "$work"
    echo "finished=1"
  } >"$work/result" 2>&1
  status=0
  report "$work/result" "this machine, no guest" || status=$?
  echo "wall time: $((SECONDS - start)) s"
  exit $status
fi

command -v linux.uml >/dev/null || harness_failure "linux.uml not found (Debian package user-mode-linux)"
command -v perl >/dev/null || harness_failure "perl not found"
work=$(mktemp -d "${TMPDIR:-/tmp}/stale-reads-uml.XXXXXX")
mkdir "$work/uml"
cat >"$work/init" <<EOF
#!/bin/bash
# The guest's first process: the kernel gives it no PATH and no /proc.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C
mount -t proc proc /proc
mount -t sysfs sysfs /sys
# /dev is the guest's own devtmpfs: the tmpfs goes there, not on the host.
bash '$script' --in-guest '$work/result' $rounds '$nuvik' $writer /dev/stale-reads
poweroff -f -f || echo o >/proc/sysrq-trigger
sleep 60
EOF
chmod +x "$work/init"

# A PID namespace of its own, so that no process of the guest can outlive
# the run: root makes one as it is, another user within a user namespace.
namespace=(unshare --pid --fork --kill-child)
if ! "${namespace[@]}" true 2>/dev/null; then
  namespace=(unshare --user --map-root-user --pid --fork --kill-child)
  "${namespace[@]}" true 2>/dev/null ||
    harness_failure "cannot make a PID namespace for the guest (unshare --pid)"
fi

start=$SECONDS
# umid and uml_dir keep the guest apart from other guests. The console reads
# nothing (/dev/null) and writes to a file: no terminal needed.
"${namespace[@]}" -- timeout -k 10 "$guest_timeout" linux.uml \
  umid="stale-reads-$$" uml_dir="$work/uml" mem=512M \
  rootfstype=hostfs rootflags=/ rw init="$work/init" \
  con=null con0=fd:0,fd:1 </dev/null >"$work/console.log" 2>&1 &
guest_pid=$!
guest_status=0
wait "$guest_pid" || guest_status=$?
guest_pid=
elapsed=$((SECONDS - start))

if [ ! -f "$work/result" ]; then
  echo "--- the guest's console, last lines ---" >&2
  tail -n 25 "$work/console.log" >&2 || true
  if [ $guest_status = 124 ] || [ $guest_status = 137 ]; then
    harness_failure "the guest did not finish within $guest_timeout s"
  fi
  harness_failure "the guest wrote no result (linux.uml exit status $guest_status)"
fi
status=0
report "$work/result" "User-mode Linux guest" || status=$?
echo "wall time: $elapsed s (boot and $rounds rounds)"
exit $status

#!/bin/bash
# The init of a User-mode Linux guest of scripts/two-machines.sh. The guest
# boots the host's root (hostfs) and gets from the kernel command line:
# GUEST (A or B), ADDR (its address), RUN (the run folder on the host: the
# programs), CTL (the folder of commands on the host), MOUNT_OPTIONS. It
# mounts the export at /tmp/nfs and then runs the commands that the host
# drops into CTL: GUEST.cmd.N, one after the other, each
# with its output in GUEST.out.N and its exit status in GUEST.rc.N; the file
# GUEST.halt stops it. All that it keeps for itself is on a tmpfs (/tmp).
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
ctl=$CTL
export CTL MNT=/tmp/nfs NUVIK=$RUN/nuvik OFDLOCK=$RUN/ofdlock

say() {
  printf '%s\n' "$*" > "$ctl/$GUEST.ready.tmp"
  mv "$ctl/$GUEST.ready.tmp" "$ctl/$GUEST.ready"
}
finish() {
  # Unmounting returns the client's state to the server; a dead server must
  # not keep the guest up.
  timeout 10 umount /tmp/nfs 2>/dev/null
  halt -f
}

# Its own NFSv4 client identity: both guests boot the same root, and the
# server would take one for a reboot of the other and drop its locks.
hostname "guest$GUEST"
ip link set lo up
if ! { ip addr add "$ADDR/24" dev vec0 && ip link set vec0 up; }; then
  say "fault network: $ADDR could not be set on vec0 (the vector driver's device)"
  finish
fi
if ! modprobe nfs nfs4_unique_id="guest$GUEST" || ! modprobe nfsv4; then
  say "fault modprobe nfs: are the modules at /lib/modules/$(uname -r)?"
  finish
fi
mkdir -p /tmp/nfs
if ! timeout 60 mount -t nfs4 -o "$MOUNT_OPTIONS" 192.0.2.1:/export /tmp/nfs 2> /tmp/mount.err; then
  say "fault mount: $(tr '\n' ' ' < /tmp/mount.err)"
  finish
fi
say "ok kernel=$(uname -r) f_type=$(stat -f -c %t /tmp/nfs) mount=$(grep ' /tmp/nfs ' /proc/mounts | cut -d' ' -f3,4)"

n=1
while :; do
  if [ -e "$ctl/$GUEST.cmd.$n" ]; then
    bash "$ctl/$GUEST.cmd.$n" > "$ctl/$GUEST.out.$n" 2>&1
    echo $? > "$ctl/$GUEST.rc.$n.tmp"
    mv "$ctl/$GUEST.rc.$n.tmp" "$ctl/$GUEST.rc.$n"
    n=$((n + 1))
  elif [ -e "$ctl/$GUEST.halt" ]; then
    finish
  else
    sleep 0.05
  fi
done

#!/bin/bash
# A private print spooler for the print tests: two cupsd instances of our own,
# each with a PDF queue (the cups-pdf backend), reachable only through unix
# sockets inside DIR. The user's own printers, spooler and configuration are
# never touched:
#   - each cupsd has its own ServerRoot, spool, cache, state and log folders
#     under DIR and listens on DIR/<instance>/cups.sock only;
#   - the cups-pdf backend reads its settings from /etc/cups/cups-pdf-QUEUE.conf
#     (the folder is compiled in), so each cupsd runs in a private mount
#     namespace in which DIR/<instance>/etc is mounted over /etc/cups. Outside
#     that namespace /etc/cups stays as it was.
# Instance "main" has the queue as its default printer; instance "nodefault"
# has the same kind of queue but no default printer.
#
# The queue uses the backend's own PPD without options, so the settings below
# are the ones that apply. CUPS turns each job into PostScript for the backend,
# which has Ghostscript write the PDF; that PDF has no usable text layer, so
# the cupsd keeps each job's document as it was sent (PreserveJobFiles): the
# tests read the text from that and count and look at the pages of the PDF.
#
# Installs nothing. Needs: cups (cupsd), cups-client (lpadmin, lpstat),
# printer-driver-cups-pdf, root (mount namespace, and cups-pdf runs as root),
# mountpoint (util-linux).
#
#   cups-sandbox.sh start DIR   start both instances, write DIR/env
#   cups-sandbox.sh stop DIR    stop them (DIR is left for the caller)
# DIR must be short: a unix socket path has at most 107 bytes.

set -u

QUEUE=hafez-pdf
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
BACKEND=/usr/lib/cups/backend/cups-pdf

die() { echo "cups-sandbox: $*" >&2; exit 1; }

check_prerequisites() {
    [ "$(id -u)" = 0 ] || die "needs root (the cups-pdf backend and the mount namespace)"
    command -v cupsd >/dev/null || PATH=$PATH:/usr/sbin
    for tool in cupsd lpadmin lpstat unshare mount mountpoint umount; do
        command -v "$tool" >/dev/null || die "$tool not found"
    done
    [ -x "$BACKEND" ] || die "$BACKEND not found (printer-driver-cups-pdf)"
    [ -r "$PPD" ] || die "$PPD not found (printer-driver-cups-pdf)"
    getent group lp >/dev/null || die "group lp missing"
    choose_namespace
}

# How each cupsd gets a mount namespace of its own in which /etc/cups can be
# covered without the cover reaching any other namespace. Normally every
# mount in it is made private (NAMESPACE=root). Where the root is no mount
# point (a chroot) its propagation cannot be changed, so /etc/cups itself is
# first made a mount point, by binding it onto itself, and that mount is made
# private (NAMESPACE=etc); where the chroot's file system is shared with the
# outside, the self-bind reaches it too, and stop takes it away there.
choose_namespace() {
    local err err2
    if err=$(unshare --mount --propagation private true 2>&1); then
        NAMESPACE=root
        return
    fi
    mountpoint -q /etc/cups && touch "$DIR/etc-cups-was-mounted"
    if err2=$(unshare --mount --propagation unchanged \
        sh -c 'mount --bind /etc/cups /etc/cups && mount --make-private /etc/cups' 2>&1); then
        NAMESPACE=etc
        unbind_etc_cups
        return
    fi
    die "cannot make a private mount namespace here: $err; with /etc/cups bound onto itself: $err2"
}

# The self-bind of NAMESPACE=etc, where it reached this namespace.
unbind_etc_cups() {
    [ -e "$DIR/etc-cups-was-mounted" ] && return
    while mountpoint -q /etc/cups; do umount /etc/cups || break; done
}

write_config() {
    local inst=$1
    local d=$DIR/$inst
    mkdir -p "$d/etc/ppd" "$d/cache" "$d/state" "$d/log" "$d/pdf" "$d/pdf-spool" "$d/gstmp" "$d/spool/tmp"
    # Filters run as lp: they must be able to walk down to the spool and
    # write their temporary files.
    chmod 755 "$DIR" "$d"
    chown root:lp "$d/spool" "$d/spool/tmp"
    chmod 710 "$d/spool"
    chmod 1770 "$d/spool/tmp"
    chmod 1777 "$d/gstmp"

    cat >"$d/etc/cups-files.conf" <<EOF
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
SystemGroup root
User lp
Group lp
FileDevice No
EOF
    cat >"$d/etc/cupsd.conf" <<EOF
Listen $d/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultEncryption Never
MaxJobs 0
MaxJobsPerPrinter 0
MaxJobsPerUser 0
PreserveJobHistory Yes
PreserveJobFiles Yes
MaxJobTime 600
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    # Read by the backend as /etc/cups/cups-pdf-$QUEUE.conf inside the namespace.
    # Label 1 names each file job_<id>-<title>.pdf, which ties it to its job.
    cat >"$d/etc/cups-pdf-$QUEUE.conf" <<EOF
Out $d/pdf
AnonDirName $d/pdf
Spool $d/pdf-spool
Log $d/log
LogType 1
GSTmp $d/gstmp
Grp lp
Label 1
TitlePref 1
Truncate 64
EOF
}

start_instance() {
    local inst=$1 makeDefault=$2
    local d=$DIR/$inst
    write_config "$inst"
    # The namespace lives as long as cupsd: unshare execs the shell, which
    # execs cupsd, so the pid we keep is cupsd's.
    local private=(--propagation private) cover='mount --bind "$1/etc" /etc/cups'
    if [ "$NAMESPACE" = etc ]; then
        private=(--propagation unchanged)
        cover="mount --bind /etc/cups /etc/cups && mount --make-private /etc/cups && $cover"
    fi
    echo "$NAMESPACE" >"$DIR/namespace"
    unshare --mount "${private[@]}" \
        sh -c "$cover"' && exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' \
        sh "$d" </dev/null >"$d/log/cupsd.out" 2>&1 &
    echo $! >"$d/sandbox.pid"

    local tries=0
    # lpstat -r exits 0 either way: read what it says.
    until lpstat -h "$d/cups.sock" -r 2>/dev/null | grep -q 'is running'; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$(cat "$d/sandbox.pid")" 2>/dev/null; then
            cat "$d/log/cupsd.out" "$d/log/error_log" >&2 2>/dev/null
            die "cupsd ($inst) did not come up"
        fi
        sleep 0.1
    done
    lpadmin -h "$d/cups.sock" -p "$QUEUE" -E -v "cups-pdf:/$QUEUE" -P "$PPD" 2>"$d/log/lpadmin.out" \
        || { cat "$d/log/lpadmin.out" >&2; die "could not add the queue ($inst)"; }
    if [ "$makeDefault" = yes ]; then
        lpadmin -h "$d/cups.sock" -d "$QUEUE" || die "could not make the queue the default ($inst)"
    fi
}

stop_instance() {
    local d=$DIR/$1
    [ -f "$d/sandbox.pid" ] || return 0
    local pid
    pid=$(cat "$d/sandbox.pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    fi
    rm -f "$d/sandbox.pid"
}

[ $# -eq 2 ] || die "usage: $0 start|stop DIR"
DIR=$(cd "$2" 2>/dev/null && pwd) || die "no folder $2"

case $1 in
start)
    check_prerequisites
    [ ${#DIR} -le 80 ] || die "folder path too long for a unix socket: $DIR"
    start_instance main yes
    start_instance nodefault no
    mkdir -p "$DIR/client"
    # Clients read client.conf and the system lpoptions from CUPS_SERVERROOT:
    # an empty folder keeps the machine's own defaults out of the tests.
    cat >"$DIR/env" <<EOF
export CUPS_SERVER='$DIR/main/cups.sock'
export CUPS_SERVERROOT='$DIR/client'
export HAFEZ_CUPS_SANDBOX='$DIR'
export HAFEZ_CUPS_QUEUE='$QUEUE'
export HAFEZ_CUPS_PDF_DIR='$DIR/main/pdf'
export HAFEZ_CUPS_SPOOL_DIR='$DIR/main/spool'
export HAFEZ_CUPS_NODEFAULT_SERVER='$DIR/nodefault/cups.sock'
unset PRINTER LPDEST
EOF
    ;;
stop)
    stop_instance main
    stop_instance nodefault
    [ "$(cat "$DIR/namespace" 2>/dev/null)" = etc ] && unbind_etc_cups
    ;;
*)
    die "usage: $0 start|stop DIR"
    ;;
esac

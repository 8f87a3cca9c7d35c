#!/usr/bin/env bash
# Prints a two-page score through `melonta --print` (the print command's own
# printing code) to a CUPS queue of the cups-pdf driver, on a cupsd started
# here with a private configuration, and checks that a two-page A4 PDF
# arrives in the queue's output folder.
# Usage: print_cups.sh MELONTA MAKE_LONG_SCORE DATA_DIR EXAMPLE.mlo
# Exit code 77 (skipped) with the reason where CUPS cannot run.
set -u
melonta=$1 make_score=$2 data_dir=$3 example=$4

skip() { echo "SKIP: $*"; exit 77; }
for tool in cupsd lpadmin lpstat pdfinfo; do
    command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null || skip "$tool is not installed (cups, poppler-utils)"
done
export PATH=$PATH:/usr/sbin
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x "$backend" ] || skip "the cups-pdf backend is missing (printer-driver-cups-pdf)"
[ -f "$ppd" ] || skip "the cups-pdf PPD is missing (printer-driver-cups-pdf)"
# cupsd runs the cups-pdf backend as root only when it runs as root itself;
# the backend reads its per-queue settings from /etc/cups.
[ "$(id -u)" -eq 0 ] || skip "cupsd with the cups-pdf backend needs root"
[ -w /etc/cups ] || skip "/etc/cups is not writable for the queue's settings"

work=$(mktemp -d /tmp/melonta-cups.XXXXXX)
queue="MelontaE2E$$"
queue_conf="/etc/cups/cups-pdf-$queue.conf"
cupsd_pid=""
cleanup() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    rm -f "$queue_conf"
    [ -n "${MELONTA_KEEP_CUPS_DIR:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/{conf/ppd,spool/tmp,cache,state,log,out,anon,user/config,user/data,user/cache,user/runtime}
chmod 0700 "$work/user/runtime"
chmod 0777 "$work/out" "$work/anon"
# Filters run as the user lp: they need to reach the spool and its temporary files.
chmod 0755 "$work"
chmod 1777 "$work/spool/tmp"
chgrp lp "$work/spool" && chmod 0710 "$work/spool"

cat >"$work/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
FileDevice No
CONF
cat >"$work/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel debug
Browsing No
WebInterface No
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
CONF
cat >"$queue_conf" <<CONF
Out $work/out
AnonDirName $work/anon
Spool $work/spool/cups-pdf
Grp root
Log $work/log
CONF

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER="$work/cups.sock"
for _ in $(seq 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    kill -0 "$cupsd_pid" 2>/dev/null || skip "cupsd did not start: $(tail -3 "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tr '\n' ' ')"
    sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd does not answer on its socket"
lpadmin -p "$queue" -v "cups-pdf:/$queue" -E -P "$ppd" -o PageSize=A4 2>"$work/log/lpadmin.err" \
    || skip "lpadmin cannot add the PDF queue: $(cat "$work/log/lpadmin.err")"

score="$work/two-pages.mlo"
QT_QPA_PLATFORM=offscreen MELONTA_DATA_DIR="$data_dir" "$make_score" "$example" "$score" 2 || { echo "FAIL: cannot make the two-page score"; exit 1; }

export XDG_CONFIG_HOME="$work/user/config" XDG_DATA_HOME="$work/user/data" XDG_CACHE_HOME="$work/user/cache"
export XDG_RUNTIME_DIR="$work/user/runtime" MELONTA_DATA_DIR="$data_dir"
# A queue that does not exist: one line naming the queues there are.
if "$melonta" --print "$score" --printer "NoSuchQueue$$" 2>"$work/log/unknown.err" \
    || ! grep -q "no printer is called \"NoSuchQueue$$\" (printers: .*$queue" "$work/log/unknown.err"; then
    echo "FAIL: an unknown printer is not reported: $(cat "$work/log/unknown.err")"
    exit 1
fi
if ! "$melonta" --print "$score" --printer "$queue" 2>"$work/log/melonta.err"; then
    echo "FAIL: melonta --print: $(cat "$work/log/melonta.err")"
    exit 1
fi

# Done when the queue is empty again; a failed filter stops the queue's job.
pdf=""
for _ in $(seq 600); do
    if ! lpstat -o "$queue" 2>/dev/null | grep -q .; then
        pdf=$(find "$work/out" -name '*.pdf' -size +0 2>/dev/null | head -1)
        [ -n "$pdf" ] && break
    fi
    grep -q "Filter failed\|Backend failed" "$work/log/error_log" 2>/dev/null && break
    sleep 0.1
done
if [ -z "$pdf" ] || grep -q "Filter failed\|Backend failed" "$work/log/error_log" 2>/dev/null; then
    echo "FAIL: no complete PDF in the queue's output folder"
    tail -20 "$work/log/error_log" 2>/dev/null
    exit 1
fi
info=$(pdfinfo "$pdf")
echo "$info" | grep -E "^(Pages|Page size):"
echo "$info" | grep -qE "^Pages: +2$" || { echo "FAIL: the printed PDF does not have two pages"; exit 1; }
echo "$info" | grep -qE "^Page size: +595(\.[0-9]+)? x 842(\.[0-9]+)? pts" || { echo "FAIL: the pages are not A4"; exit 1; }
echo "PASS: two A4 pages printed through CUPS"

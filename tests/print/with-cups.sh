#!/bin/bash
# Runs COMMAND with the private print spooler of cups-sandbox.sh up and
# CUPS_SERVER pointing at it, then stops the spooler and removes its folder.
#   tests/print/with-cups.sh ctest --test-dir build --output-on-failure
# Where the spooler cannot be started (not root, no cups-pdf, no mount
# namespace) COMMAND still runs, without it: the print tests then skip, or
# fail under CI=true.
# A "Default" line in the user's ~/.cups/lpoptions still overrides the
# spooler's default printer for COMMAND; the spooler tests then stop with a
# message saying so. Exits with COMMAND's status.

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

dir=$(mktemp -d /tmp/hfzcups.XXXXXX) || exit 1
cleanup() {
    "$here/cups-sandbox.sh" stop "$dir"
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if error=$("$here/cups-sandbox.sh" start "$dir" 2>&1); then
    # shellcheck disable=SC1091
    . "$dir/env"
    echo "with-cups: private spooler at $CUPS_SERVER" >&2
else
    echo "$error" >&2
    echo "with-cups: running without a print spooler; print tests will skip (fail under CI=true)" >&2
    # The print tests give it as their reason.
    export HAFEZ_CUPS_SANDBOX_ERROR="${error##*cups-sandbox: }"
fi

"$@"

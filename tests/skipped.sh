#!/bin/sh
# Why tests skipped in the last ctest run of BUILD: ctest names a test whose
# cases all skipped, but not the reason the test program gave.
#   tests/skipped.sh BUILD
log=${1:-build}/Testing/Temporary/LastTest.log
[ -r "$log" ] || exit 0
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /^hafez-skipped: / { sub(/^hafez-skipped: /, ""); print "  " name ": " $0 }' "$log" | sort

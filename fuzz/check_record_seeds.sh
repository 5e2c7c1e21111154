#!/bin/bash
# Whether the run record target's seeds are what the seed writer writes now:
# a seed left from an older record layout no longer reaches the reader's
# deeper checks. Usage: check_record_seeds.sh WRITER CORPUS_DIRECTORY
set -euo pipefail
writer=$1
corpus=$2
written=$(mktemp -d)
trap 'rm -rf "$written"' EXIT
"$writer" "$written" >/dev/null
stale=0
for seed in "$written"/*; do
    name=$(basename "$seed")
    if ! cmp -s "$seed" "$corpus/$name"; then
        echo "stale or missing seed: $name" >&2
        stale=1
    fi
done
if [ "$stale" -ne 0 ]; then
    echo "write them again: record_seed_writer $corpus" >&2
fi
exit "$stale"

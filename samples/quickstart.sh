#!/bin/sh
# The README's quick start: runs its commands in the current folder, each shown
# after "$ " before its output. Usage: sh samples/quickstart.sh PATH/TO/vasket
# (make demo runs it in a scratch folder). A test checks that the README shows
# these lines, and this output, exactly.
set -e
bin=${1:?usage: quickstart.sh PATH/TO/vasket}
vasket() { "$bin" "$@"; }

while IFS= read -r line; do
    printf '$ %s\n' "$line"
    eval "$line" </dev/null
done <<'QUICKSTART'
printf 'Hello from the host\n' > HELLO
printf '$.HELLO FF1900 FF8023 Locked\n' > HELLO.inf
printf 'Notes for the disc\n' > NOTES
printf '3000 0\n' > NOTES.inf
vasket -new games.ssd
vasket -a games.ssd HELLO NOTES
vasket -c games.ssd
vasket -e games.ssd
cat 'games.$_HELLO.inf'; echo
vasket -icrc 'games.$_HELLO' 'games.$_NOTES'
QUICKSTART

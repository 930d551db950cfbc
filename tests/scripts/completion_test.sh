#!/bin/bash
# The bash completion, called as bash calls it: option words first (every word of
# vasket -H among them), the density word after -interss and -splitds, the boot
# option after -opt and its image, then files.
# Usage: completion_test.sh completion/vasket.bash PATH/TO/vasket
set -u
export LC_ALL=C
source "$1" || exit 1
bin=$2
failed=0

offered() { # the words on the line, the last one being completed
    COMP_WORDS=(vasket "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _vasket
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '; else echo; fi
}
expect() { # expected words, then the line
    local want=$1 got
    shift
    got=$(offered "$@")
    if [[ $got != "$want" ]]; then
        echo "vasket $* <TAB>: offered [$got], expected [$want]"
        failed=1
    fi
}

[[ $(complete -p vasket) == *"-F _vasket"* ]] || { echo "no completion registered for vasket"; failed=1; }

all=" $(offered '') "
for word in $("$bin" -H | awk '$1 ~ /^-/ { sub(/\[.*/, "", $1); gsub("/", " ", $1); print $1 }') \
    -new -title -opt -lock -unlock -ren --help --version -check -json; do
    [[ $all == *" $word "* ]] || { echo "option word $word is not offered"; failed=1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch games.ssd 'games.$_ELITE' notes two.dsd 'two.DSD%' && mkdir games

expect '-e -e# -eb -ed -er -es' -e
expect '-a -ab -ar' -a
expect '-s -s# -splitds' -s
expect '-icrc -interss' -i
expect '-max -mdrive -mget -min -mlock -mnew -mput -mrm -munlock' -m
expect '-mlock' -ml
expect '-c -check -crc' -c
expect 'games games.$_ELITE games.ssd' -json ga
expect '-V' -V
expect '' games
expect 'dd sd' -interss ''
expect 'dd' -splitds d
expect 'games games.$_ELITE games.ssd' -interss dd ga
expect 'games games.$_ELITE games.ssd' -c ga
expect 'notes' -a games.ssd n
expect 'two.dsd two.dsd:0 two.dsd:2' -crc two.dsd
expect 'two.DSD% two.DSD%:0 two.DSD%:2' -d 'two.DSD%'
expect 'two.dsd' -interss sd two.dsd
expect 'games games.$_ELITE games.ssd' -mput beeb.mmb 3 ga
expect 'games.$_ELITE' -icrc 'games.$'
expect '' -V ''
expect '' -xcrc ''
expect '--help --version' --
expect '' --help ''
expect '-title' -t
expect '-unlock' -u
expect 'games games.$_ELITE games.ssd' -lock ga
expect '0 1 2 3' -opt games.ssd ''
expect '' -opt games.ssd 2 ''
expect 'games games.$_ELITE games.ssd' -opt ga
exit $failed

#!/bin/bash
# The bash completion, called as bash calls it: option words first (every word of
# vasket -H among them), the density word after -interss and -splitds, the boot
# option after -opt and its image, then files, with the sides of a .dsd and the
# images of an MMB file after every command whose row in the table takes them.
# Usage: completion_test.sh completion/vasket.bash PATH/TO/vasket PATH/TO/command_lists
set -u
export LC_ALL=C
source "$1" || exit 1
absolute() { printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"; }
bin=$(absolute "$2")
lists=$(absolute "$3")
failed=0
PATH="$(dirname "$bin"):$PATH"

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

# The block that comes from the table is what the table gives now.
diff -u <("$lists" completion) <(sed -n '/^# BEGIN table of commands/,/^# END table of commands/p' "$1") ||
    { echo "the completion's block differs from the table of commands: run make completion"; failed=1; }

# A line as bash hands it over: split at blanks and at each run of ':', the
# word under the cursor last (empty after a blank).
offered_line() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"${line//:/ : }"
    [[ $line == *[[:blank:]] ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vasket
    unset COMP_LINE COMP_POINT
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '; else echo; fi
}
expect_line() { # expected words, then the line
    local got
    got=$(offered_line "$2")
    if [[ $got != "$1" ]]; then
        echo "$2<TAB>: offered [$got], expected [$1]"
        failed=1
    fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch games.ssd 'games.$_ELITE' notes two.dsd 'two.DSD%' disc.ADL && mkdir games
"$bin" -new beeb.ssd && "$bin" -mnew beeb.mmb && "$bin" -mput beeb.mmb 5 beeb.ssd >/dev/null &&
    "$bin" -mput beeb.mmb 12 beeb.ssd >/dev/null && rm beeb.ssd || { echo "no MMB file made"; failed=1; }

# Each row of the table: sides and MMB images where it takes them, file names
# alone where it takes neither; for a command of many images at every place.
while IFS=$'\t' read -r word letters group takes every offers usage; do
    [[ $offers == files || $offers == boot_option ]] || continue
    sides='two.dsd' images='beeb.mmb'
    [[ $takes == side || $takes == side_or_mmb_image || $takes == any_image ]] && sides='two.dsd two.dsd:0 two.dsd:2'
    [[ $takes == side_or_mmb_image || $takes == any_image ]] && images='beeb.mmb beeb.mmb:12 beeb.mmb:5'
    expect "$sides" "$word" two.dsd
    expect "$images" "$word" beeb.mmb
    if ((every)); then
        expect "$sides" "$word" games.ssd two.dsd
        expect "$images" "$word" two.dsd beeb.mmb
    fi
done < <("$lists" words)

# The words that bash splits at ':' are taken whole, and only what follows the
# last ':' is offered, as bash replaces only that.
expect_line '0 2' 'vasket -c two.dsd:'
expect_line '2' 'vasket -crc two.dsd:2'
expect_line '12' 'vasket -check games.ssd beeb.mmb:1'
expect_line '12 5' 'vasket -json two.dsd:2 beeb.mmb:'
expect_line '0 1 2 3' 'vasket -opt two.dsd:2 '
expect_line '' 'vasket -opt beeb.mmb:5 1 '
expect_line 'games games.$_ELITE games.ssd' 'vasket -check two.dsd:0 ga'
expect_line 'games games.$_ELITE games.ssd' 'vasket -c ga'
expect_line '' 'vasket -mput beeb.mmb:'

# An ADFS image where the command reads or changes one, never as the image of
# one that changes only a DFS image.
expect_line 'disc.ADL' 'vasket -crc dis'
expect_line 'disc.ADL' 'vasket -check games.ssd dis'
expect_line 'disc.ADL' 'vasket -d dis'
expect_line 'disc.ADL' 'vasket -cdir dis'
expect_line '' 'vasket -40 dis'
expect_line '' 'vasket -mput dis'
expect_line 'disc.ADL' 'vasket -a games.ssd dis'
expect_line 'disc.ADL' 'vasket -type dis'

expect '-e -e# -eb -ed -er -es' -e
expect '-a -ab -ar' -a
expect '-s -s# -splitds' -s
expect '-icrc -interss' -i
expect '-max -mdrive -mextend -mget -min -mlock -mnew -mput -mrecat -mrestore -mrm -munlock' -m
expect '-mlock' -ml
expect '-c -cdir -check -crc' -c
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
expect '-title -txt2bas -type' -t
expect '-unlock' -u
expect 'games games.$_ELITE games.ssd' -lock ga
expect '0 1 2 3' -opt games.ssd ''
expect '' -opt games.ssd 2 ''
expect 'games games.$_ELITE games.ssd' -opt ga
exit $failed

#!/bin/bash
# The documents name the commands of the table of commands, and no others. Every
# word of the table stands in the README's command sections (in a heading, but
# for -V, -H, --help and --version), in the manual page's synopsis and in the tags
# of its OPTIONS entries, in --help and in the completion's word list; every
# option word found there is a word of the table, or a prefix word with its
# letters (-es, -abr). The commands with a usage line print it when their
# arguments are missing.
# Usage: document_check.sh PATH/TO/command_lists PATH/TO/vasket README.md man/vasket.1 completion/vasket.bash
set -u
export LC_ALL=C
absolute() { printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"; }
lists=$(absolute "$1") bin=$(absolute "$2") readme=$3 page=$4 completion=$5
failed=0

declare -A letters_of group_of usage_of takes_of
words=()
while IFS=$'\t' read -r word letters group takes every offers usage; do
    words+=("$word")
    letters_of[$word]=$letters group_of[$word]=$group usage_of[$word]=$usage takes_of[$word]=$takes
done < <("$lists" words)
((${#words[@]})) || { echo "no rows from $lists"; exit 1; }

# A word of the table, or a prefix word followed by some of its letters.
known() {
    local word=$1 w rest
    [[ -n ${letters_of[$word]+set} ]] && return 0
    for w in "${words[@]}"; do
        [[ ${letters_of[$w]} == - || $word != "$w"?* ]] && continue
        rest=${word#"$w"}
        [[ $rest != *[!"${letters_of[$w]}"]* ]] && return 0
    done
    return 1
}

# check WHAT WANTED < the option words found there: WANTED is "all" or
# "commands" (every word but those of the information group).
check() {
    local what=$1 wanted=$2 word found=" "
    while read -r word; do
        [[ -z $word ]] && continue
        found+="$word "
        known "$word" || { echo "$what names $word, which is no word of the table of commands"; failed=1; }
    done < <(sort -u)
    for word in "${words[@]}"; do
        [[ $wanted == commands && ${group_of[$word]} == information ]] && continue
        [[ $found == *" $word "* ]] || { echo "$what does not name $word"; failed=1; }
    done
}

# The README's command sections: from "## Commands" to the next "## ".
commands_section=$(awk '/^## / { s = ($0 == "## Commands") } s' "$readme")
check "the README's command headings" commands < <(grep '^### ' <<<"$commands_section" |
    grep -o -- ' --\?[a-z0-9][a-z0-9#]*' | sed 's/^ //')
check "the README's command sections" all < <(grep -o -- '`-[^` ]*\|vasket --\?[A-Za-z0-9#]*' <<<"$commands_section" |
    sed 's/^`//; s/^vasket //')

# The manual page: the words after "vasket" in its synopsis, and the tags of the
# entries under OPTIONS (each the line after .TP); fonts taken out.
section() { awk -v h=".SH $1" '/^\.SH / { s = ($0 == h); next } s' "$page" | sed 's/\\f[BIRP]//g'; }
man_words() { grep -o '\(^\|[^A-Za-z0-9]\)\\-\(\\-\)\?[A-Za-z0-9#]*' | sed 's/^[^\\]*//; s/\\-/-/g'; }
check "the manual page's synopsis" all < <(section SYNOPSIS | man_words)
check "the manual page's OPTIONS entries" all < <(section OPTIONS | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' | man_words)

# --help: the option words at the start of each entry (-40|-80|-max, -V, --version).
check "--help" all < <("$bin" --help | grep '^  -' | awk '{ print $1, $2 }' |
    sed 's/\[[^]]*\]//g; s/, / /; s/ [^-].*//; s/ $//' | tr ' |' '\n\n')

# The completion's word list: what it offers for the option word.
check "the completion's word list" all < <(bash -c 'source "$1"; COMP_WORDS=(vasket ""); COMP_CWORD=1; _vasket;
    printf "%s\n" "${COMPREPLY[@]}"' - "$completion")

# A command with a usage line prints it when an argument is missing: after the
# image or MMB file alone, or, for a command of that name only, one too many
# (nothing at all for one that takes a list alone).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
for word in "${words[@]}"; do
    usage=${usage_of[$word]}
    [[ -z $usage ]] && continue
    rm -f d.ssd b.mmb
    "$bin" -new d.ssd && "$bin" -mnew b.mmb || { echo "no image made"; failed=1; }
    name=d.ssd
    [[ ${takes_of[$word]} == mmb_file ]] && name=b.mmb
    read -ra parts <<<"${usage#Usage: }"
    [[ ${parts[0]} == vasket ]] && parts=("${parts[@]:1}")
    args=("$word" "$name")
    # A list alone after the word (-txt2bas TEXT...) is missing when nothing follows.
    if ((${#parts[@]} <= 2)); then
        [[ ${parts[-1]} == *... ]] && args=("$word") || args+=(x)
    fi
    out=$("$bin" "${args[@]}" </dev/null)
    status=$?
    if [[ $out != "$usage" || $status != 1 ]]; then
        echo "vasket ${args[*]}: status $status, printed [$out], expected the usage line [$usage]"
        failed=1
    fi
done
exit $failed

# Bash completion for vasket: the option word first; then what the table of
# commands gives for it: the density word after -interss and -splitds, the boot
# option after the image of -opt, and file names, with the sides of a
# double-sided image (games.dsd:0, games.dsd:2) and the images of an MMB file
# (beeb.mmb:12) wherever the command takes them; an ADFS image (games.adl)
# only where the command reads it.

# BEGIN table of commands: written by `make completion` from src/command_table.cpp
_vasket_words='-c -crc -e -es -ed -e# -eb -er -a -ab -ar -d -new -40 -80 -max -min -title -opt -lock -unlock -ren -cdir -check -json -list -type -dump -mnew -mput -mget -mlock -munlock -mrm -mdrive -mextend -mrestore -mrecat -interss -splitds -ddos2dfs -w62dfs -icrc -y -s -s# -x -xcrc -bas2txt -txt2bas -V --version -H --help'
# What the arguments of the option word $1 are: _vasket_takes (none, image, side,
# side_or_mmb_image, any_image, mmb_file), _vasket_every (1: every argument is an image name)
# and _vasket_offers (nothing, files, density, boot_option).
_vasket_row()
{
    case $1 in
    -c | -crc | -d | -min | -title | -lock | -unlock | -ren | -cdir | -list | -type | -dump) _vasket_takes=any_image _vasket_every=0 _vasket_offers=files ;;
    -new | -max) _vasket_takes=image _vasket_every=0 _vasket_offers=files ;;
    -40 | -80) _vasket_takes=side _vasket_every=0 _vasket_offers=files ;;
    -opt) _vasket_takes=any_image _vasket_every=0 _vasket_offers=boot_option ;;
    -check | -json) _vasket_takes=any_image _vasket_every=1 _vasket_offers=files ;;
    -mnew | -mput | -mget | -mlock | -munlock | -mrm | -mdrive | -mextend | -mrestore | -mrecat) _vasket_takes=mmb_file _vasket_every=0 _vasket_offers=files ;;
    -interss | -splitds) _vasket_takes=none _vasket_every=0 _vasket_offers=density ;;
    -ddos2dfs | -w62dfs | -icrc | -y | -x | -bas2txt | -txt2bas) _vasket_takes=none _vasket_every=0 _vasket_offers=files ;;
    -xcrc | -V | --version | -H | --help) _vasket_takes=none _vasket_every=0 _vasket_offers=nothing ;;
    -e* | -a*) _vasket_takes=any_image _vasket_every=0 _vasket_offers=files ;;
    -s*) _vasket_takes=none _vasket_every=0 _vasket_offers=files ;;
    *) _vasket_takes=none _vasket_every=0 _vasket_offers=files ;;
    esac
}
# END table of commands

# The words up to the cursor, in _vasket_line, with what bash split at a ':'
# (a character of COMP_WORDBREAKS) joined again: beeb.mmb:12 arrives as
# beeb.mmb, : and 12. Pieces are joined only where the line has no blank
# between them.
_vasket_whole_words()
{
    local i word gap line=${COMP_LINE-} at=0
    _vasket_line=()
    for ((i = 0; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        gap=0
        if [[ -n $line ]]; then
            while [[ ${line:at:1} == [[:blank:]] ]]; do
                ((at++, gap = 1))
            done
            ((at += ${#word}))
        fi
        if ((i > 2 && !gap)) && [[ $word == :* || ${COMP_WORDS[i - 1]} == *: ]]; then
            _vasket_line[-1]+=$word
        else
            _vasket_line+=("$word")
        fi
    done
}

# The image names that `cur` may still become: the sides of an existing .dsd
# (or of its backup .dsd%), the formatted images of an existing MMB file (the
# lines of the table that `vasket -c` lists).
_vasket_image_names()
{
    local file=$cur name number kind
    [[ $cur == *:* && ! -e $cur ]] && file=${cur%:*}
    [[ -f $file ]] || return
    kind=${file,,}
    [[ $kind =~ \.dsd%*$ ]] && kind=.dsd
    case $kind in
    .dsd)
        [[ $_vasket_takes == side || $_vasket_takes == side_or_mmb_image || $_vasket_takes == any_image ]] || return
        for name in "$file:0" "$file:2"; do
            [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
        done
        ;;
    *.mmb)
        [[ $_vasket_takes == side_or_mmb_image || $_vasket_takes == any_image ]] || return
        while read -r number; do
            name=$file:$number
            [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
        done < <("${COMP_WORDS[0]}" -c "$file" 2>/dev/null | awk '/^Image / { t = 1; next } /^$/ { t = 0 } t { print $1 }')
        ;;
    esac
}

# Leaves the ADFS images (.adf, .ads, .adm, .adl in any case) out of COMPREPLY.
_vasket_drop_adfs()
{
    local i
    for i in "${!COMPREPLY[@]}"; do
        case ${COMPREPLY[i],,} in
        *.adf | *.ads | *.adm | *.adl) unset 'COMPREPLY[i]' ;;
        esac
    done
    COMPREPLY=("${COMPREPLY[@]}")
}

_vasket()
{
    local cur cword _vasket_line _vasket_takes _vasket_every _vasket_offers
    _vasket_whole_words
    cword=$((${#_vasket_line[@]} - 1))
    cur=${_vasket_line[cword]}
    COMPREPLY=()
    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$_vasket_words" -- "$cur")
        return
    fi
    _vasket_row "${_vasket_line[1]}"
    case $_vasket_offers in
    nothing) return ;;
    boot_option)
        if ((cword == 3)); then
            mapfile -t COMPREPLY < <(compgen -W '0 1 2 3' -- "$cur")
            return
        fi
        ((cword > 3)) && return
        ;;
    density)
        if ((cword == 2)); then
            mapfile -t COMPREPLY < <(compgen -W 'sd dd' -- "$cur")
            return
        fi
        ;;
    esac
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    if ((cword == 2 || _vasket_every)); then
        _vasket_image_names
        [[ $_vasket_takes == none || $_vasket_takes == any_image ]] || _vasket_drop_adfs
    fi
    # bash replaces only what follows the last ':' of the word.
    if [[ $cur == *:* && ${COMP_WORDBREAKS-:} == *:* ]]; then
        local before=${cur%"${cur##*:}"} i
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=${COMPREPLY[i]#"$before"}
        done
    fi
}
complete -F _vasket vasket

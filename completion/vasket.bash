# Bash completion for vasket: the option word first; for -interss and -splitds
# the density word next, for -opt the boot option after the image; then file
# names, and for a double-sided image (.dsd, or its backup .dsd%) of an image
# command its sides as well (games.dsd:0, games.dsd:2).

_vasket()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W '-c -crc -e -es -ed -e# -eb -er -a -ab -ar -d
            -new -40 -80 -max -min -y -s -s# -x -icrc -xcrc -interss -splitds -ddos2dfs -w62dfs
            -title -opt -lock -unlock -ren -mnew -mput -mget -mlock -munlock -mrm -mdrive -check -json -V -H --help --version' -- "$cur")
        return
    fi
    case ${COMP_WORDS[1]} in
    -V | -H | -xcrc | --help | --version) return ;;
    -opt)
        if ((COMP_CWORD == 3)); then
            mapfile -t COMPREPLY < <(compgen -W '0 1 2 3' -- "$cur")
            return
        fi
        ((COMP_CWORD > 3)) && return
        ;;
    -interss | -splitds)
        if ((COMP_CWORD == 2)); then
            mapfile -t COMPREPLY < <(compgen -W 'sd dd' -- "$cur")
            return
        fi
        ;;
    esac
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    case ${COMP_WORDS[1]} in
    -c | -crc | -e* | -a* | -d | -min | -40 | -80 | -max | -title | -opt | -lock | -unlock | -ren)
        if ((COMP_CWORD == 2)) && [[ -f $cur && ${cur,,} =~ \.dsd%*$ ]]; then
            COMPREPLY=("$cur" "$cur:0" "$cur:2")
        fi
        ;;
    esac
}
complete -F _vasket vasket

# Bash completion for vasket: the option word first; for -interss and -splitds
# the density word next; then file names.

_vasket()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W '-c -crc -e -es -ed -e# -eb -er -a -ab -ar -d
            -new -40 -80 -max -min -y -s -s# -x -icrc -xcrc -interss -splitds -ddos2dfs -w62dfs
            -check -json -V -H' -- "$cur")
        return
    fi
    case ${COMP_WORDS[1]} in
    -V | -H | -xcrc) return ;;
    -interss | -splitds)
        if ((COMP_CWORD == 2)); then
            mapfile -t COMPREPLY < <(compgen -W 'sd dd' -- "$cur")
            return
        fi
        ;;
    esac
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _vasket vasket

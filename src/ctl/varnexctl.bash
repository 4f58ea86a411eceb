# Bash completion for varnexctl: commands, options, formats and port names.

_varnexctl()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --format)
            COMPREPLY=($(compgen -W "text json csv" -- "$cur"))
            return ;;
        --port)
            local names
            names=$(varnexctl ports --format csv 2>/dev/null | tail -n +2 | cut -d, -f1)
            COMPREPLY=($(compgen -W "$names" -- "$cur"))
            [[ $cur == /* ]] && COMPREPLY+=($(compgen -f -- "$cur"))
            return ;;
        --plan)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --report)
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --hold)
            # grab --hold is a switch; test --hold takes milliseconds
            [[ " ${COMP_WORDS[*]} " == *" test "* ]] && return ;;
        --board|--timeout|--speed|--force|--max|--min|--interval|--count|--cycles|--pause|--sample|--dut|--station|--operator)
            return ;;
    esac
    local commands="ports status release grab set-opening read-opening save estop zero send monitor test"
    local options="--port --board --timeout --format --speed --force --hold --wait --max --min --watch
                   --interval --count --cycles --pause --sample --plan --dut --station --operator --report
                   --help --version"
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
}
complete -F _varnexctl varnexctl

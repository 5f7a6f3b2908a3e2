#!/usr/bin/env bash
# Prints sanitizer reports (the files given) with each frame's function and source line.
# test.sh runs the suite with symbolize=0: at every exit the leak check matches its suppressions
# by library, and symbolizing the frames below them doubled the start of each process. So the
# names are looked up here instead, and only for a run that reported something.
set -uo pipefail

frame='^( *#([0-9]+) 0x[0-9a-f]+) +\((.+)\+0x([0-9a-f]+)\)$'
cat "$@" | while IFS= read -r line; do
    if [[ $line =~ $frame ]] && [ -r "${BASH_REMATCH[3]}" ]; then
        prefix=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]} module=${BASH_REMATCH[3]}
        offset=$((16#${BASH_REMATCH[4]}))
        # Below the first frame the address is where a call returns to: the call is before it.
        if [ "$number" -gt 0 ]; then offset=$((offset - 1)); fi
        where=$(addr2line -f -C -i -p -e "$module" "$(printf '0x%x' "$offset")" 2> /dev/null)
        if [ -n "$where" ] && [[ $where != '?? '* ]]; then
            first=${where%%$'\n'*}
            echo "$prefix in $first (${module}+0x${BASH_REMATCH[4]})"
            [ "$first" != "$where" ] && sed 's/^/        /' <<< "${where#*$'\n'}"
            continue
        fi
    fi
    echo "$line"
done

#!/bin/sh
# The README's quick start: its command block ends with the commands of
# samples/quickstart.sh, and the transcript shown after it is what the script
# prints when run in an empty folder.
# Usage: quickstart_test.sh README.md samples/quickstart.sh PATH/TO/vasket
absolute() { (cd "$(dirname "$1")" && printf '%s/%s\n' "$(pwd)" "$(basename "$1")"); }
readme=$1 script=$(absolute "$2") bin=$(absolute "$3")
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

readme_block() { # the Nth fenced block of the section "## Quick start"
    awk -v n="$1" '/^## / { in_section = ($0 == "## Quick start"); next }
        in_section && /^```/ { if (in_block) { in_block = 0; seen++ } else in_block = 1; next }
        in_section && in_block && seen == n - 1 { print }' "$readme"
}
sed -n "/^done <<'QUICKSTART'\$/,/^QUICKSTART\$/p" "$script" | sed '1d;$d' >"$scratch/commands"
readme_block 1 | tail -n "$(wc -l <"$scratch/commands")" >"$scratch/readme-commands"
readme_block 2 >"$scratch/readme-transcript"
mkdir "$scratch/run" && (cd "$scratch/run" && sh "$script" "$bin") >"$scratch/transcript" || {
    echo "samples/quickstart.sh failed"; cat "$scratch/transcript"; exit 1; }

status=0
[ -s "$scratch/commands" ] || { echo "no commands found in $script"; status=1; }
diff -u "$scratch/commands" "$scratch/readme-commands" || { echo "the README's quick-start commands differ from the script"; status=1; }
diff -u "$scratch/transcript" "$scratch/readme-transcript" || { echo "the README's quick-start transcript differs from the script's output"; status=1; }
exit $status

#!/bin/bash
# The help, the manual page and the README name the same options: every --option that --help
# lists is in the manual page and in the README's command lines (`zelmaro ...` spans), and
# neither names one that --help does not.
# Usage: option_docs.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"

options_in() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
"$zelmaro" --help | options_in > help.txt
sed 's/\\-/-/g' "$source_dir/data/zelmaro.6.in" | options_in > manual.txt
grep -o '`\(build/\)\?zelmaro\( [^`]*\)\?`' "$source_dir/README.md" | options_in > readme.txt
[ "$(wc -l < help.txt)" -ge 10 ] || fail "--help lists only: $(tr '\n' ' ' < help.txt)"
for document in manual readme; do
    missing=$(comm -23 help.txt "$document.txt" | tr '\n' ' ')
    extra=$(comm -13 help.txt "$document.txt" | tr '\n' ' ')
    [ -z "$missing" ] || fail "the $document lacks $missing"
    [ -z "$extra" ] || fail "the $document names $extra, which --help does not"
done

finish "options of the help, the manual and the README"

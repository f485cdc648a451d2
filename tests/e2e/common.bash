# Shared by the whole-program scripts: sourced as `source common.bash ZELMARO SOURCE_DIR [PNG_PROBE]`.
# Runs in a fresh folder holding a copy of the shipped TOP10.TBL, removed at exit; fail() counts
# failures and finish() reports them as the exit status.
set -u
zelmaro=$1 source_dir=$2 probe=${3:-$(dirname "$1")/tests/png_probe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source_dir/data/TOP10.TBL" .
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program on the script given on standard input; sets $status.
run() {
    cat > script.txt
    status=0
    "$zelmaro" --headless --script script.txt || status=$?
}

# finish NAME: prints the verdict and exits with it.
finish() {
    [ "$failures" -eq 0 ] && echo "$1: all checks passed"
    exit $((failures > 0))
}

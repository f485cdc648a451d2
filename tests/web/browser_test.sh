#!/bin/bash
# The browser test (browser_test.mjs, or the TEST given, with its further arguments) on the
# site that scripts/web builds in build-web/site, with puppeteer-core installed from the lock
# file first; skipped (77) when the site has not been built (scripts/test builds it).
# Usage: browser_test.sh ZELMARO SOURCE_DIR [TEST ARGUMENTS...]
set -u
zelmaro=$1 source_dir=$2
site="$source_dir/build-web/site"
if [ ! -f "$site/zelmaro.wasm" ]; then
    echo "SKIP: no browser build in $site (scripts/web --build-only makes it)"
    exit 77
fi
cd "$source_dir/tests/web" || exit 1
if ! npm ci --prefer-offline --no-audit --no-fund > npm.log 2>&1; then
    cat npm.log
    exit 1
fi
exec node "${3:-browser_test.mjs}" "$site" "$zelmaro" "$source_dir" "${@:4}"

#!/usr/bin/env bash
# The browser tests: builds the browser build (scripts/web.sh --build-only), installs Chromium
# and puppeteer-core, and drives the page in headless Chromium emulating a phone. Needs the
# desktop program built in build/ (the tests compare the two), as scripts/test.sh leaves it.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/packages.sh
# Any chromium on the path will do; Debian's otherwise.
command -v chromium >/dev/null || install_missing "web tests" chromium
WINGFIRE_WERROR="${WINGFIRE_WERROR:-ON}" bash scripts/web.sh --build-only
cd tests/web
# puppeteer-core brings no browser of its own; the tests start Debian's.
npm ci --no-audit --no-fund --loglevel=error
WINGFIRE_NATIVE_BUILD="${WINGFIRE_NATIVE_BUILD:-$PWD/../../build}" node --test --test-concurrency=1

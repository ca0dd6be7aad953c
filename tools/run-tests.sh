#!/usr/bin/env bash
# Runs every suite, keeps going when one fails, and ends with one summary line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=test-results
rm -rf "$out"
mkdir -p "$out"

only="${VEYRA_TEST_SUITES:-ctest vitest e2e}"

if [[ " $only " == *" ctest "* ]]; then
  echo "== C++ (ctest)"
  ctest --test-dir shell/build --output-on-failure --output-junit "$root/$out/ctest-junit.xml" 2>&1 | tail -n 40
  echo "${PIPESTATUS[0]}" > "$out/ctest.status"
fi

if [[ " $only " == *" vitest "* ]]; then
  echo "== web unit tests (vitest)"
  npx vitest run --reporter=default --reporter=json --outputFile.json="$out/vitest-report.json"
  echo $? > "$out/vitest.status"
fi

if [[ " $only " == *" e2e "* ]]; then
  echo "== browser tests (playwright + chromium + synapse)"
  npx playwright test -c tests/e2e/playwright.config.ts
  echo $? > "$out/e2e.status"
fi

echo
node tools/test-summary.mjs "$out"

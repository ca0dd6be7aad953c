#!/usr/bin/env bash
# Desktop shell benchmarks under a private Xvfb: cold start to the start
# page's first script (median of 5), PSS of the whole process tree with the
# start page loaded, and the executable's size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exec node "$root/shell/bench/startup.mjs" --shell "${VEYRA_SHELL_BIN:-$root/shell/build/veyra}"

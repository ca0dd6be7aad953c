#!/usr/bin/env bash
# Runs every benchmark; each prints one figure per line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
shopt -s nullglob
for b in bench/*.bench.mjs; do
  echo "== $b"
  node "$b" || status=1
done
for b in shell/bench/*.sh; do
  echo "== $b"
  bash "$b" || status=1
done
[ -n "$(ls bench/*.bench.mjs shell/bench/*.sh 2>/dev/null)" ] || echo "no benchmarks yet"
exit $status

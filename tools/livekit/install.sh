#!/usr/bin/env bash
# Builds the LiveKit SFU from the Go module proxy into .cache/livekit/bin when
# it is missing. Every Go folder (module cache, build cache) stays under
# .cache/ so later runs reuse it and nothing is written elsewhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(cat "$root/tools/livekit/LIVEKIT_VERSION")
cache="$root/.cache/livekit"
bin="$cache/bin/livekit-server"
stamp="$cache/bin/version"

if [ -x "$bin" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
if ! command -v go >/dev/null; then
  for candidate in /usr/local/go/bin /usr/lib/go/bin; do
    [ -x "$candidate/go" ] && PATH="$candidate:$PATH" && break
  done
fi
if ! command -v go >/dev/null; then
  echo "[install] the Go toolchain is required to build the LiveKit server (go not found)" >&2
  exit 1
fi

echo "[install] LiveKit server $version (go install, cached under .cache/livekit)"
mkdir -p "$cache/bin"
export GOPATH="$cache/gopath" GOMODCACHE="$cache/gomodcache" GOCACHE="$cache/gocache" GOBIN="$cache/gobin"
export GOFLAGS="-buildvcs=false -modcacherw" CGO_ENABLED=0
go install "github.com/livekit/livekit-server/cmd/server@$version"
mv -f "$GOBIN/server" "$bin"
echo "$version" > "$stamp"

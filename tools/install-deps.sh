#!/usr/bin/env bash
# Installs what the build and the tests need and is missing: Debian packages,
# the npm packages (cached under .cache/npm) and the Synapse venv.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libbrotli-dev brotli libsodium-dev minisign libcurl4-openssl-dev nlohmann-json3-dev
  libgtest-dev googletest
  chromium xvfb xauth dbus-x11 fonts-noto-color-emoji
  python3 python3-venv curl ca-certificates
  coturn
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[install] apt packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null; then
  echo "[install] Node.js 20 or newer is required (node not found)" >&2
  exit 1
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "[install] Node.js 20 or newer is required (found $(node --version))" >&2
  exit 1
fi

# npm packages: reinstall only when the lock file changed.
if [ ! -f node_modules/.veyra-lock ] || ! cmp -s package-lock.json node_modules/.veyra-lock; then
  echo "[install] npm packages"
  npm ci --cache "$root/.cache/npm" --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.veyra-lock
fi

bash tools/homeserver/install.sh
# The LiveKit SFU for conferences, built from the Go module proxy into .cache/livekit.
bash tools/livekit/install.sh

#!/usr/bin/env bash
# Installs the pinned Synapse into a project-local venv. Safe to run again:
# it does nothing when the pinned version is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$(cat "$here/SYNAPSE_VERSION")
venv="${VEYRA_SYNAPSE_VENV:-$root/.cache/synapse-venv}"
stamp="$venv/.installed-$version"
if [ -f "$stamp" ]; then exit 0; fi
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3)
echo "[homeserver] installing matrix-synapse $version into $venv"
rm -rf "$venv"
"$py" -m venv "$venv"
"$venv/bin/pip" install --quiet --disable-pip-version-check \
  --cache-dir "$root/.cache/pip" "matrix-synapse==$version"
touch "$stamp"

#!/usr/bin/env bash
# Builds the Debian package of the desktop build: the shell with its embedded
# web client as the "veyra" command, a desktop entry, the icon in the hicolor
# theme, and the libraries it needs as dependencies (read from the binary).
#
#   bash tools/package/build-deb.sh [SHELL_BINARY] [OUT_DIR]
#
# Writes OUT_DIR/veyra_<version>_amd64.deb (default: shell/build/veyra, build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-$root/shell/build/veyra}
out=${2:-$root/build}
[ -x "$binary" ] || { echo "[package] no shell binary at $binary (run make build first)" >&2; exit 1; }

# The package's version is the shell's: it names the native build the client reports.
version=$(sed -n 's/^project(veyra_shell VERSION \([0-9.]*\).*/\1/p' "$root/shell/CMakeLists.txt")
[ -n "$version" ] || { echo "[package] cannot read the shell's version" >&2; exit 1; }
arch=$(dpkg --print-architecture)
app_id=chat.veyra.desktop

stage=$(mktemp -d "${TMPDIR:-/tmp}/veyra-package-XXXXXX")
trap 'rm -rf "$stage"' EXIT
pkg=$stage/pkg

install -D -m 0755 "$binary" "$pkg/usr/bin/veyra"
install -D -m 0644 "$root/shell/icons/icon.png" "$pkg/usr/share/icons/hicolor/256x256/apps/veyra.png"
install -D -m 0644 "$root/public/favicon.svg" "$pkg/usr/share/icons/hicolor/scalable/apps/veyra.svg"
install -D -m 0644 "$root/tools/package/veyra.desktop" "$pkg/usr/share/applications/$app_id.desktop"
install -d "$pkg/usr/share/doc/veyra"
gzip -9n -c "$root/tools/package/changelog" > "$pkg/usr/share/doc/veyra/changelog.gz"

# The libraries the binary links, as dpkg-shlibdeps finds them on this system.
mkdir -p "$stage/debian"
printf 'Source: veyra\n\nPackage: veyra\nArchitecture: %s\n' "$arch" > "$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O -e "$pkg/usr/bin/veyra" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "[package] dpkg-shlibdeps found no dependencies" >&2; exit 1; }
rm -rf "$stage/debian"

size=$(du -sk "$pkg" | cut -f1)
install -d "$pkg/DEBIAN"
cat > "$pkg/DEBIAN/control" <<CONTROL
Package: veyra
Version: $version
Architecture: $arch
Maintainer: Veyra developers <developers@veyra.chat>
Installed-Size: $size
Depends: $shlibs
Recommends: gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, xdg-utils
Section: net
Priority: optional
Homepage: https://veyra.chat
Description: secure Matrix messenger
 Veyra is a desktop messenger for the Matrix protocol with end-to-end
 encryption, one-to-one and group calls, folders, an archive and
 installable mini-apps. This package holds the desktop shell with the
 web client built in.
CONTROL

mkdir -p "$out"
deb="$out/veyra_${version}_${arch}.deb"
dpkg-deb --build -Zxz --root-owner-group "$pkg" "$deb" >/dev/null
echo "[package] $deb"

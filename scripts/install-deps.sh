#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when they are all present.
# Packages are installed without their recommendations, so everything the code needs at run time
# is named here, recommended or not (fonts-urw-base35: libwmf draws no metafile without it;
# librsvg2-common: gdk-pixbuf's SVG loader, which draws the SVG libemf2svg makes of an enhanced
# metafile).
set -euo pipefail
packages=(cmake g++ make pkg-config git googletest libgtest-dev libgmock-dev
          libxml2-dev liblog4cxx-dev libsimpleini-dev uuid-dev clang-format ninja-build lld
          libcairo2-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra fonts-noto-core
          fonts-noto-cjk python3
          libgdk-pixbuf-2.0-dev libwmf-0.2-7-gtk fonts-urw-base35
          libemf2svg-dev libemf2svg1 librsvg2-common)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

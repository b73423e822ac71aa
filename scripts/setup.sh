#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Qualon needs.
# Safe to run again: apt only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang llvm libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-tools-dev qt6-tools-dev-tools libqt6sql6-psql libqt6opengl6-dev
  qt6-image-formats-plugins libgl-dev qt6-svg-dev libqt6svg6 qt6-l10n-tools qt6-translations-l10n
  libcurl4-openssl-dev
  libopencv-dev
  libbenchmark-dev
  postgresql postgresql-client libpq-dev
  nginx-light
  poppler-utils cups libcups2-dev printer-driver-cups-pdf imagemagick
  xauth xvfb xdotool
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests start their own nginx and PostgreSQL; the distribution's services are not needed.
if command -v systemctl >/dev/null 2>&1; then
  "${sudo_cmd[@]}" systemctl disable --now nginx >/dev/null 2>&1 || true
fi

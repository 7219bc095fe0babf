#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use (skips what is already there).
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache patch
    juce-modules-source
    libgtest-dev libbenchmark-dev libebur128-dev
    libclang-rt-19-dev
    xvfb xauth libx11-dev libxtst-dev libxdamage-dev libxres-dev openbox
    fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with "test", the ones the
# tests need), skipping those already present.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config git
          qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
          libsqlite3-dev libpq-dev libzip-dev libgsf-1-dev pxlib-dev qtkeychain-qt6-dev libicu-dev
          fonts-dejavu-core qt6-translations-l10n xvfb xauth)
if [[ "${1:-}" == "test" ]]; then
    packages+=(postgresql poppler-utils python3-xlwt)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

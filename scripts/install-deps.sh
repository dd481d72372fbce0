#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# it only asks apt for what is missing. Works as root or through sudo.
set -euo pipefail

PKGS=(
  build-essential clang libclang-rt-14-dev cmake ninja-build pkg-config ccache
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev librecast-dev libopenal-dev
  nlohmann-json3-dev libimgui-dev libstb-dev libvorbis-dev libsqlite3-dev libtinygltf-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils fonts-dejavu-core
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Nimbrel need,
# skipping those already present. Uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libcurl4-openssl-dev nlohmann-json3-dev libboost-date-time-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool python3 unzip zip
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--runtime-only" ]; then
  PACKAGES=(cmake g++ make pkg-config libwxgtk3.2-dev libcurl4-openssl-dev nlohmann-json3-dev
            libboost-date-time-dev xvfb xauth)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

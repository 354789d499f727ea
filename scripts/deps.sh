#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Nimbrel need,
# skipping those already present. Uses sudo when not run as root. The chart's
# "Arial" fonts are drawn in Liberation Sans, the face of the same metrics.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libcurl4-openssl-dev nlohmann-json3-dev libboost-date-time-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool openbox python3 unzip zip imagemagick
  clang libclang-rt-14-dev locales
  fonts-liberation
)
if [ "${1:-}" = "--runtime-only" ]; then
  PACKAGES=(cmake g++ make pkg-config libwxgtk3.2-dev libcurl4-openssl-dev nlohmann-json3-dev
            libboost-date-time-dev xvfb xauth fonts-liberation)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The tests check that a decimal-comma locale never reaches the files.
ensure_test_locale() {
  if [ "${1:-}" != "--runtime-only" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale "${1:-}"
  exit 0
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale "${1:-}"

#!/usr/bin/env bash
# Installs the Debian packages that building and testing Pellucor need, when any is missing.
# Sourced by run.sh and test.sh; safe to run again (installs nothing when all are present).
set -euo pipefail

PELLUCOR_PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev libsodium-dev libasound2-dev
  unrtf poppler-utils desktop-file-utils openssl python3 tzdata locales
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

pellucor_install_deps() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

pellucor_install_deps "${PELLUCOR_PACKAGES[@]}"

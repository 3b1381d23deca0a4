#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing taxdesk.
# Idempotent: packages already present are not installed again.
set -euo pipefail

packages=(
  cmake ninja-build make g++ g++-multilib lib32asan8 lib32ubsan1
  clang libclang-rt-14-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth imagemagick googletest
  python3 python3-pefile fonts-liberation ghostscript
  zlib1g-dev liblz4-dev zlib1g-dev:i386 liblz4-dev:i386 opensp ofx python3-xapian sqlite3 libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"

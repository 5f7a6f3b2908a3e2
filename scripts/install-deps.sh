#!/usr/bin/env bash
# Installs the Debian 12 packages Trevasol needs (root: it runs apt-get).
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also what the tests need (a Firebird server, LibreOffice
#                                    without its GUI for the tests that read its workbooks)
#   scripts/install-deps.sh --bench  also what the benchmarks compare against
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache mold
    qt6-base-dev qt6-base-dev-tools
    libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
    libgsf-1-dev libxlsxwriter-dev libzip-dev libexpat1-dev libgcrypt20-dev
    xdg-utils xdg-user-dirs qt6-translations-l10n
    dpkg-dev file
)
for arg in "$@"; do
    case "$arg" in
        --test) packages+=(firebird3.0-server python3-xlrd desktop-file-utils libreoffice-calc-nogui) ;;
        --bench) packages+=(python3-openpyxl unzip time) ;;
        *) echo "uso: $0 [--test] [--bench]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Faltan paquetes (${missing[*]}); instalelos como root: sudo $0 $*" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

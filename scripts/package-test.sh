#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a scratch root with dpkg -x and runs the
# installed programs from there: trevasol-cli with --carpeta, and without it in the user's
# folders, which an installed copy uses even where it could write (as root can).
#   scripts/package-test.sh [BUILD_DIR]      (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "package-test: $*" >&2
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
deb=$(echo "$scratch"/pkg/trevasol_*.deb)
[ -f "$deb" ] || fail "no .deb in $scratch/pkg"

# Dependencies come from the linked libraries (dpkg-shlibdeps), and the machine can meet them.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6widgets6 libzip4 libxlsxwriter; do
    grep -q "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
apt-get install -s -q "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt cannot install the package"; }

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/trevasol ./usr/bin/trevasol-cli ./usr/share/applications/trevasol.desktop \
    ./usr/share/icons/hicolor/scalable/apps/trevasol.svg ./usr/share/man/man1/trevasol-cli.1.gz; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done

root=$scratch/root
dpkg -x "$deb" "$root"
cli=$root/usr/bin/trevasol-cli
if ldd "$cli" "$root/usr/bin/trevasol" | grep "not found"; then
    fail "a linked library is missing"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/trevasol.desktop" || fail "bad desktop entry"
fi
zcat "$root/usr/share/man/man1/trevasol-cli.1.gz" | grep -q '^\.TH TREVASOL-CLI 1' || fail "bad manual page"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$cli" --version)" = "trevasol-cli $version" ] || fail "trevasol-cli --version"
[ "$("$root/usr/bin/trevasol" --version)" = "trevasol $version" ] || fail "trevasol --version"

# --carpeta: the demo store and zentaflo.ini there.
store=$scratch/tienda
"$cli" --carpeta "$store" demo >/dev/null
"$cli" --carpeta "$store" estado >"$scratch/estado.txt" || { cat "$scratch/estado.txt"; fail "estado with --carpeta"; }
grep -qx "Configuracion: $store/zentaflo.ini" "$scratch/estado.txt" || fail "estado: $(cat "$scratch/estado.txt")"
grep -qx "Base de datos: $store/demo/trevasol-demo.fdb" "$scratch/estado.txt" || fail "estado: $(cat "$scratch/estado.txt")"
grep -q "^Almacen: " "$scratch/estado.txt" || fail "estado: $(cat "$scratch/estado.txt")"

# No --carpeta: the user's folders, templates in the current folder, nothing beside the program.
mkdir -p "$scratch/home" "$scratch/trabajo"
(
    cd "$scratch/trabajo"
    export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
    "$cli" demo >/dev/null
    "$cli" estado >"$scratch/estado-usuario.txt"
    "$cli" plantilla productos >/dev/null
) || { cat "$scratch/estado-usuario.txt" >&2; fail "the user's folders"; }
grep -qx "Configuracion: $scratch/config/trevasol/zentaflo.ini" "$scratch/estado-usuario.txt" ||
    fail "estado: $(cat "$scratch/estado-usuario.txt")"
[ -f "$scratch/data/trevasol/demo/trevasol-demo.fdb" ] || fail "no demo database in XDG_DATA_HOME"
ls "$scratch"/data/trevasol/LogTrevasol/*/*/*/Bitacora_*.txt >/dev/null 2>&1 || fail "no log in XDG_DATA_HOME"
[ -f "$scratch/trabajo/Plantilla_Productos.xls" ] || fail "no template in the current folder"
[ "$(ls "$root/usr/bin")" = "$(printf 'trevasol\ntrevasol-cli')" ] || fail "files beside the program: $(ls "$root/usr/bin")"

echo "package-test: $(basename "$deb") installs and runs"

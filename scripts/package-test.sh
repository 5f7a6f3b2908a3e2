#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a scratch root with dpkg -x and runs the
# installed programs from there: trevasol-cli with --carpeta, and without it in the user's
# folders, which an installed copy uses even where it could write (as root can).
#   scripts/package-test.sh [BUILD_DIR]      (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

scratch=$(mktemp -d)
created_user=
cleanup() {
    rm -rf "$scratch"
    if [ -n "$created_user" ]; then userdel --remove "$created_user" 2>/dev/null || true; fi
}
trap cleanup EXIT
# A normal user below runs the installed programs from here.
chmod 755 "$scratch"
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
    ./usr/share/icons/hicolor/scalable/apps/trevasol.svg ./usr/share/man/man1/trevasol-cli.1.gz \
    ./usr/share/man/man1/trevasol.1.gz; do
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
zcat "$root/usr/share/man/man1/trevasol.1.gz" | grep -q '^\.TH TREVASOL 1' || fail "bad window manual page"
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

# A normal desktop user, on a machine where the Firebird server package makes the common lock
# folder (/tmp/firebird) its group's: demo, estado, plantilla and an import in the user's own
# folders, then the store root made above, which an administrator shared with the user.
if [ "$(id -u)" = 0 ]; then
    user=trevasol-prueba
    if ! id "$user" >/dev/null 2>&1; then
        useradd --create-home --shell /bin/sh "$user"
        created_user=$user
    fi
    as_user() { runuser -u "$user" -- "$@"; }
else
    user=$(id -un)
    as_user() { "$@"; }
fi
mine=$scratch/usuario
mkdir -p "$mine/trabajo" "$mine/tienda-root"
chown -R "$user" "$mine"
run_as_user() {
    as_user env HOME="$mine" XDG_CONFIG_HOME="$mine/config" XDG_DATA_HOME="$mine/data" \
        XDG_RUNTIME_DIR= sh -c 'cd "$1" && shift && exec "$@"' sh "$mine/trabajo" "$@"
}
run_as_user "$cli" demo >"$scratch/u-demo.txt" 2>&1 || fail "demo as $user: $(cat "$scratch/u-demo.txt")"
run_as_user "$cli" estado >"$scratch/u-estado.txt" 2>&1 || fail "estado as $user: $(cat "$scratch/u-estado.txt")"
grep -q "^Bloqueos de Firebird: " "$scratch/u-estado.txt" || fail "estado as $user: $(cat "$scratch/u-estado.txt")"
grep -q "^Almacen: " "$scratch/u-estado.txt" || fail "estado as $user: $(cat "$scratch/u-estado.txt")"
run_as_user "$cli" plantilla productos >"$scratch/u-plantilla.txt" 2>&1 ||
    fail "plantilla as $user: $(cat "$scratch/u-plantilla.txt")"
template=$mine/trabajo/Plantilla_Productos.xls
[ -f "$template" ] || fail "no template for $user"
run_as_user "$cli" importar productos "$template" --verificar --guardar >"$scratch/u-importar.txt" 2>&1 ||
    fail "importar as $user: $(cat "$scratch/u-importar.txt")"
if grep -q "Error\|StoreError\|WorkbookError" "$scratch/u-importar.txt"; then
    fail "importar as $user: $(cat "$scratch/u-importar.txt")"
fi

# The store root made: its file shared with the user, as an administrator would.
chgrp "$(id -gn "$user")" "$store/demo/trevasol-demo.fdb"
chmod 660 "$store/demo/trevasol-demo.fdb"
chmod 755 "$store" "$store/demo"
printf '[Base_Datos]\r\nRuta=%s\r\n' "$store/demo/trevasol-demo.fdb" >"$mine/tienda-root/zentaflo.ini"
chown -R "$user" "$mine/tienda-root"
run_as_user "$cli" --carpeta "$mine/tienda-root" estado >"$scratch/u-root.txt" 2>&1 ||
    fail "root's store as $user: $(cat "$scratch/u-root.txt")"
grep -q "^Lista de precios: " "$scratch/u-root.txt" || fail "root's store as $user: $(cat "$scratch/u-root.txt")"
run_as_user "$cli" --carpeta "$mine/tienda-root" importar productos "$template" --verificar --guardar \
    >"$scratch/u-root-importar.txt" 2>&1 || fail "importar into root's store as $user: $(cat "$scratch/u-root-importar.txt")"

echo "package-test: $(basename "$deb") installs and runs, for root and for $user"

#!/usr/bin/env bash
# Builds Trevasol and opens it on the demo store database (embedded Firebird, no server).
# Installs missing Debian packages first, which needs root.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# The flags test.sh gives build/, so neither command makes the other compile everything again.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" > /dev/null
cmake --build build --target trevasol trevasol-cli

# The demo database and its zentaflo.ini go beside the executables, once.
build/bin/trevasol-cli demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No hay pantalla para abrir la ventana. Use la linea de comandos, por ejemplo:"
    echo "  build/bin/trevasol-cli estado"
    echo "  build/bin/trevasol-cli plantilla productos"
    echo "  build/bin/trevasol-cli importar productos ARCHIVO --verificar --guardar"
    build/bin/trevasol-cli estado
    exit 0
fi
exec build/bin/trevasol "$@"

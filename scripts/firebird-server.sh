#!/bin/bash
# Starts or stops a Firebird 3 server on localhost:3050 for the server tests
# (tests/store/StoreServerTest), on a machine without an init system.
#
#   eval "$(scripts/firebird-server.sh start)"   # starts it and exports the test settings
#   scripts/firebird-server.sh stop
#
# "start" prints the export lines for TREVASOL_TEST_SERVER, TREVASOL_USUARIO and TREVASOL_CLAVE;
# the password line reads the server's password file when evaluated, so the password itself is
# never printed. Needs root and the Debian package firebird3.0-server.
set -euo pipefail

RUN_DIR=/run/firebird3.0
GUARD_PID="$RUN_DIR/trevasol-fbguard.pid"
SERVER_PID="$RUN_DIR/firebird.pid"
PASSWORD_FILE=/etc/firebird/3.0/SYSDBA.password
PORT=3050

port_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null
}

print_environment() {
    echo "export TREVASOL_TEST_SERVER=localhost"
    echo "export TREVASOL_USUARIO=SYSDBA"
    echo "export TREVASOL_CLAVE=\"\$(. $PASSWORD_FILE && printf %s \"\$ISC_PASSWORD\")\""
}

start() {
    if [ ! -x /usr/sbin/fbguard ]; then
        echo "firebird-server: /usr/sbin/fbguard is missing; install firebird3.0-server" >&2
        exit 1
    fi
    if port_answers; then
        echo "firebird-server: something already answers on port $PORT; using it" >&2
        print_environment
        return
    fi
    mkdir -p "$RUN_DIR"
    chown firebird:firebird "$RUN_DIR"
    # fbguard keeps the server running and restarts it if it dies; it runs as firebird. A
    # caller's embedded-engine settings (a test's own FIREBIRD folder) are not the server's.
    setsid env -u FIREBIRD -u FIREBIRD_LOCK setpriv --reuid=firebird --regid=firebird --init-groups \
        /usr/sbin/fbguard -forever -pidfile "$SERVER_PID" </dev/null >/dev/null 2>&1 &
    echo $! >"$GUARD_PID"
    for _ in $(seq 1 100); do
        if port_answers; then
            print_environment
            return
        fi
        sleep 0.2
    done
    echo "firebird-server: the server did not answer on port $PORT within 20 s" >&2
    exit 1
}

stop() {
    if [ -f "$GUARD_PID" ]; then
        local guard
        guard=$(cat "$GUARD_PID")
        # fbguard stops the server it watches when it is asked to end.
        kill "$guard" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$guard" 2>/dev/null || break
            sleep 0.2
        done
        rm -f "$GUARD_PID"
    fi
    if [ -f "$SERVER_PID" ]; then
        local server
        server=$(cat "$SERVER_PID")
        if kill -0 "$server" 2>/dev/null; then
            kill "$server" 2>/dev/null || true
        fi
        rm -f "$SERVER_PID"
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac

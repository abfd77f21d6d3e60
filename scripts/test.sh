#!/usr/bin/env bash
# Builds Velmora and runs the whole test suite on both engines: SQLite always,
# PostgreSQL on a throwaway local cluster that lives only as long as this script.
#
#   bash scripts/test.sh [ctest options]    e.g. -R test_db
#   bash scripts/test.sh --pg-only [cmd...] start the cluster only; run cmd with
#                                           VELMORA_TEST_PG set, or just check it
#   bash scripts/test.sh --sanitize [...]   then build build-asan/ with AddressSanitizer
#                                           and UBSan and run the suite there too; any
#                                           report fails the run
#
# VELMORA_TEST_PG already set: that server is used and no cluster is started;
# set but empty: SQLite only. CI=true: a PostgreSQL that cannot start is a failure.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

say() { printf 'test: %s\n' "$*"; }
warn() { printf 'test: warning: %s\n' "$*" >&2; }
die() { printf 'test: error: %s\n' "$*" >&2; exit 1; }

in_ci() { [[ -n "${CI:-}" && "${CI:-}" != false && "${CI:-}" != 0 ]]; }

pg_only=0
sanitize=0
if [[ "${1:-}" == --pg-only ]]; then
  pg_only=1
  shift
elif [[ "${1:-}" == --sanitize ]]; then
  sanitize=1
  shift
elif [[ "${1:-}" == -h || "${1:-}" == --help ]]; then
  sed -n '2,13p' "$0"
  exit 0
fi

# --- throwaway PostgreSQL cluster -------------------------------------------

pg_dir=""
pg_bin=""
pg_port=""
pg_user=""   # OS account that owns the cluster

# Runs a command as the cluster's owner: initdb refuses to run as root. From /,
# since the owner may not be allowed into the clone's folder.
as_owner() {
  if ((EUID == 0)); then
    (cd / && runuser -u "$pg_user" -- "$@")
  else
    "$@"
  fi
}

# Quiet on purpose: this runs after CTest's summary, which must stay the last
# thing printed.
stop_pg() {
  [[ -n "$pg_dir" && -d "$pg_dir" ]] || return 0
  if [[ -f "$pg_dir/data/postmaster.pid" ]]; then
    if ! as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1; then
      local pid
      pid="$(head -n1 "$pg_dir/data/postmaster.pid" 2>/dev/null || true)"
      if [[ "$pid" =~ ^[0-9]+$ ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
    fi
  fi
  rm -rf "$pg_dir"
  pg_dir=""
}

port_in_use() {
  # A refused connection means nobody listens there.
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Starts the cluster and sets pg_password; returns non-zero with a reason on
# stderr when PostgreSQL is not usable here.
start_pg() {
  # 15 is what Debian 12 ships; take any other installed one if that is missing.
  local initdb=/usr/lib/postgresql/15/bin/initdb candidate
  if [[ ! -x "$initdb" ]]; then
    initdb=""
    for candidate in /usr/lib/postgresql/*/bin/initdb; do
      [[ -x "$candidate" ]] && initdb="$candidate"
    done
  fi
  if [[ -z "$initdb" ]]; then
    warn "PostgreSQL server binaries not found under /usr/lib/postgresql (package postgresql)"
    return 1
  fi
  pg_bin="$(dirname "$initdb")"

  if ((EUID == 0)); then
    pg_user=postgres
    if ! id -u "$pg_user" >/dev/null 2>&1; then
      warn "running as root but there is no 'postgres' account to own the cluster"
      return 1
    fi
  else
    pg_user="$(id -un)"
  fi

  # Short fixed parent: the socket path must stay under ~100 characters.
  pg_dir="$(mktemp -d /tmp/velmora-pg.XXXXXX)" || return 1
  chmod 700 "$pg_dir"
  ((EUID == 0)) && chown "$pg_user:" "$pg_dir"

  if ! as_owner "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 --no-sync >"$pg_dir/initdb.log" 2>&1; then
    warn "initdb failed:"
    sed 's/^/    /' "$pg_dir/initdb.log" >&2
    return 1
  fi
  # Durability buys nothing for a cluster that is deleted afterwards.
  cat >>"$pg_dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$pg_dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF

  local port tries=0
  for ((port = 55432; port < 55532; port++)); do
    port_in_use "$port" && continue
    if as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
         -o "-p $port" start >/dev/null 2>&1; then
      pg_port="$port"
      break
    fi
    # Someone may have taken the port between the check and the start.
    if grep -q 'could not bind\|Address already in use' "$pg_dir/server.log" 2>/dev/null && ((++tries < 5)); then
      : >"$pg_dir/server.log"
      continue
    fi
    warn "PostgreSQL did not start:"
    sed 's/^/    /' "$pg_dir/server.log" >&2 || true
    return 1
  done
  if [[ -z "$pg_port" ]]; then
    warn "no free port between 55432 and 55531"
    return 1
  fi

  pg_password="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  if ! as_owner "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg_dir" -p "$pg_port" -U postgres -d postgres \
        -c "create role velmora_test login createdb createrole password '$pg_password'" \
        -c "create database velmora_test owner velmora_test" >"$pg_dir/psql.log" 2>&1; then
    warn "could not create the test role and database:"
    sed 's/^/    /' "$pg_dir/psql.log" >&2
    return 1
  fi
  # The fixtures log in over TCP with the password, so check exactly that.
  if ! PGPASSWORD="$pg_password" "$pg_bin/psql" -X -q -At -h 127.0.0.1 -p "$pg_port" \
        -U velmora_test -d velmora_test -c 'select 1' >/dev/null 2>"$pg_dir/psql.log"; then
    warn "the test role cannot log in over 127.0.0.1:"
    sed 's/^/    /' "$pg_dir/psql.log" >&2
    return 1
  fi
}

# Proves what the fixtures rely on: a password login over TCP that may create
# and drop its own databases.
check_pg() {
  local db="velmora_check_$$"
  PGPASSWORD="$pg_password" "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U velmora_test "$db" &&
  PGPASSWORD="$pg_password" "$pg_bin/psql" -X -q -At -h 127.0.0.1 -p "$pg_port" -U velmora_test -d "$db" \
    -c 'create table t (id integer primary key)' -c 'insert into t values (1)' -c 'select count(*) from t' &&
  PGPASSWORD="$pg_password" "$pg_bin/dropdb" -h 127.0.0.1 -p "$pg_port" -U velmora_test "$db"
}

trap stop_pg EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- build --------------------------------------------------------------------

((pg_only)) || bash scripts/setup.sh

# --- engines ------------------------------------------------------------------

pg_password=""
if [[ -n "${VELMORA_TEST_PG+set}" ]]; then
  if [[ -z "$VELMORA_TEST_PG" ]]; then
    in_ci && die "VELMORA_TEST_PG is empty, but CI runs both engines"
    say "VELMORA_TEST_PG is empty: SQLite only"
    unset VELMORA_TEST_PG VELMORA_REQUIRE_PG
  else
    say "PostgreSQL from VELMORA_TEST_PG"
    export VELMORA_TEST_PG
    export VELMORA_REQUIRE_PG="${VELMORA_REQUIRE_PG:-1}"
  fi
else
  say "starting a throwaway PostgreSQL cluster"
  if start_pg; then
    export VELMORA_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$pg_port;Database=velmora_test;User ID=velmora_test;Password=$pg_password"
    export VELMORA_REQUIRE_PG=1
    say "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}') on 127.0.0.1:$pg_port (folder $pg_dir)"
  else
    stop_pg
    in_ci && die "PostgreSQL could not be started, and CI must test both engines"
    warn "PostgreSQL could not be started: running the tests on SQLite only"
    unset VELMORA_TEST_PG VELMORA_REQUIRE_PG
  fi
fi

if ((pg_only)); then
  [[ -n "${VELMORA_TEST_PG:-}" ]] || die "no PostgreSQL to offer"
  if (($# > 0)); then
    say "running: $*"
    "$@"
    exit
  fi
  if [[ -n "$pg_password" ]]; then
    check_pg >/dev/null || die "createdb/dropdb as velmora_test failed"
    say "velmora_test logs in with its password and can create and drop databases"
  fi
  say "VELMORA_TEST_PG=$VELMORA_TEST_PG"
  exit 0
fi

# --- tests --------------------------------------------------------------------

# The fixtures give every test its own PostgreSQL database, so two at a time is fine.
rc=0
ctest --test-dir build --output-on-failure --no-tests=error -j2 "$@" || rc=$?
((sanitize)) || exit "$rc"

# --- the same suite under AddressSanitizer and UBSan -----------------------------

san_flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
if [[ ! -f build-asan/build.ninja ]]; then
  say "configuring build-asan/ (AddressSanitizer, UBSan)"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # -O1 with line tables only: reports keep their file and line, and the second
  # build costs far less than an optimised one with full debug information.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None "${launcher[@]}" \
    "-DCMAKE_CXX_FLAGS=-O1 -g1 $san_flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
fi
say "building build-asan/"
cmake --build build-asan -j "$(nproc 2>/dev/null || echo 2)"
# Leaks inside Qt's and fontconfig's own caches are listed in the suppressions;
# any other report stops the test with a failure.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
say "running the suite under the sanitizers"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j2 "$@" || rc=$?
exit "$rc"

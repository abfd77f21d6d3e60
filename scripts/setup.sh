#!/usr/bin/env bash
# Installs what Velmora needs to build, test and run on Debian, then configures
# and builds it. Safe to run again: it installs only what is missing and
# configures only once (later builds rerun CMake by themselves when needed).
#
#   bash scripts/setup.sh             packages, configure, build
#   bash scripts/setup.sh --app       packages, configure, build only the console
#                                     and velmora-db (what scripts/start.sh runs);
#                                     leaves out the packages only the tests use
#   bash scripts/setup.sh --deps-only packages only
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

deps_only=0
for_tests=1
targets=()
case "${1:-}" in
  "") ;;
  --deps-only) deps_only=1 ;;
  --app) for_tests=0; targets=(--target velmora velmora-db) ;;
  -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
  *) die "unknown option '$1' (try --help)" ;;
esac

packages=(
  # toolchain
  cmake ninja-build g++
  # Qt 6 widgets, SQL drivers for both engines; Qt's GUI headers want GL
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  # libpq: the server connection's socket, to give up on a server that hangs
  libpq-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # spreadsheets of the timesheet reports; reading report PDFs back in tests
  libxlsxwriter-dev poppler-utils unzip
  # a PostgreSQL server for the tests' second engine
  postgresql
  # running the window without a desktop, and screenshots of it
  xvfb xauth fonts-dejavu-core imagemagick
  # toolbar and tree icons: a freedesktop icon theme and Qt's SVG icon engine
  breeze-icon-theme libqt6svg6
  # a font with Arial's measures for the reports
  fonts-liberation2
  # file-type icons of the attachments list
  adwaita-icon-theme
  # a second RTF reader that checks the notes we write
  unrtf
  # connection passwords in the desktop's keyring: QtKeychain, which reaches the
  # Secret Service through libsecret
  qtkeychain-qt6-dev libsecret-1-0
)

# Only the tests use these; --app leaves them out, so that the first start stays
# quick. "a|b": either one installed will do; a is the one installed.
test_packages=(
  # how LibreOffice reads the notes and spreadsheets we write: its build without
  # windows (a full LibreOffice already there is kept)
  "libreoffice-writer-nogui|libreoffice-writer" "libreoffice-calc-nogui|libreoffice-calc"
  # throwaway certificates for a test server that offers SSL
  openssl
  # a real Secret Service on a bus of the test's own, for the keyring tests
  gnome-keyring dbus-daemon
)

installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" == installed ]]
}

# missing_of ARRAY ENTRY...: appends to ARRAY each entry with no alternative installed.
missing_of() {
  local -n into="$1"
  local entry p alternatives
  shift
  for entry in "$@"; do
    IFS='|' read -ra alternatives <<<"$entry"
    for p in "${alternatives[@]}"; do
      installed "$p" && continue 2
    done
    into+=("${alternatives[0]}")
  done
}

missing=()
missing_of missing "${packages[@]}"
test_missing=()
if ((for_tests)); then
  missing_of test_missing "${test_packages[@]}"
fi
all_missing=("${missing[@]}" "${test_missing[@]}")

if ((${#all_missing[@]} == 0)); then
  say "all packages present"
else
  command -v apt-get >/dev/null || die "apt-get not found; install by hand: ${all_missing[*]}"
  if ((EUID == 0)); then
    as_root=(env)
  elif command -v sudo >/dev/null; then
    as_root=(sudo env)
  else
    die "not root and no sudo; install by hand: ${all_missing[*]}"
  fi
  say "installing: ${all_missing[*]}"
  # -q twice keeps apt to a few lines; no stdin in CI, so nothing may prompt.
  "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq
  if ((${#missing[@]})); then
    "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
  fi
  # LibreOffice's recommends (perl, a terminal, AppArmor) would double its
  # packages, and a conversion without windows uses none of them.
  if ((${#test_missing[@]})); then
    "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${test_missing[@]}" </dev/null
  fi
  say "packages installed"
fi

((deps_only)) && exit 0

# build.ninja rather than the cache: a configure that failed half-way leaves a
# cache behind but no build file, and must run again.
if [[ ! -f build/build.ninja ]]; then
  say "configuring build/ (Ninja, RelWithDebInfo)"
  log="$(mktemp)"
  # ccache, where the machine has it, as the sanitizer build in scripts/test.sh uses it.
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    die "cmake configure failed"
  fi
  rm -f "$log"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
say "building ${targets[*]:-everything} with -j$jobs"
cmake --build build -j "$jobs" "${targets[@]}"
say "build ready in build/"

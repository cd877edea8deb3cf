#!/usr/bin/env bash
# Installs what is missing, builds everything in the test build (build/: Debug
# with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test, the
# data layer's also against a throw-away PostgreSQL server; the data layer,
# schema, start-up, journal and attach suites once more in Europe/Kyiv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
bash tools/build.sh

read -r pgdir pgconn < <(bash tools/pg.sh start)
trap 'bash tools/pg.sh stop "$pgdir"' EXIT
# A second server initialised with the C locale, as an administrator may have
# set one up: the data layer's suites run against it once more.
read -r pgdir_c pgconn_c < <(bash tools/pg.sh start C)
trap 'bash tools/pg.sh stop "$pgdir"; bash tools/pg.sh stop "$pgdir_c"' EXIT
export VORN_TEST_PG="$pgconn"
export VORN_TEST_PG_C="$pgconn_c"

status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=$?
VORN_TEST_PG="$pgconn_c" ctest --test-dir build --output-on-failure -j"$(nproc)" -L '^db$' "$@" ||
    status=$?
# The suites of stored dates once more in the firm's own time zone, whose
# clocks change (and once skipped midnights): stored values are wall-clock
# ones kept in UTC, so a value built in local time is off there and nowhere
# else. The suites that name their own zones already ran in both.
TZ=Europe/Kyiv ctest --test-dir build --output-on-failure -j"$(nproc)" \
    -L '^(db|schema|startup|journal|attach)$' -LE '^zones$' "$@" || status=$?
exit "$status"

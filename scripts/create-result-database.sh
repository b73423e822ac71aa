#!/usr/bin/env bash
# Creates the nine tables of the result database (base/database/sql/qualon-schema.sql) in
# an existing PostgreSQL database. Safe to run again: tables that exist are kept as they are.
#
# Usage: create-result-database.sh [URI]
#   URI  the engine's database URI, psql://user[:password]@host[:port]/database (user and
#        password may be percent-encoded; no port means 5432, no database means "tarn").
#        Without a URI, psql's own environment (PGHOST, PGPORT, PGUSER, PGDATABASE) applies.
#
# The password reaches psql through PGPASSWORD, never on a command line, and is never printed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
schema="$here/../base/database/sql/qualon-schema.sql"

usage() {
  echo "usage: $0 [psql://user[:password]@host[:port]/database]" >&2
  exit 2
}

# Percent-decoding of one URI part.
decode() {
  local text="${1//\\/\\\\}"
  printf '%b' "${text//%/\\x}"
}

args=()
if [ $# -gt 1 ]; then
  usage
elif [ $# -eq 1 ]; then
  uri="$1"
  re='^psql://(([^:@/]*)(:([^@/]*))?@)?(\[[^]/]*\]|[^:/]*)(:([0-9]+))?(/([^?#]*))?$'
  if [[ ! "$uri" =~ $re ]]; then
    echo "$0: not a database URI of the form psql://user[:password]@host[:port]/database" >&2
    exit 2
  fi
  user="$(decode "${BASH_REMATCH[2]}")"
  password="$(decode "${BASH_REMATCH[4]}")"
  host="${BASH_REMATCH[5]}"
  host="${host#[}"
  host="${host%]}"
  port="${BASH_REMATCH[7]:-5432}"
  database="$(decode "${BASH_REMATCH[9]}")"
  [ -n "$database" ] || database=tarn
  args+=(--port "$port" --dbname "$database")
  [ -z "$host" ] || args+=(--host "$host")
  [ -z "$user" ] || args+=(--username "$user")
  if [ -n "$password" ]; then
    export PGPASSWORD="$password"
  fi
fi

exec psql -X -q -v ON_ERROR_STOP=1 --no-password "${args[@]}" -f "$schema"

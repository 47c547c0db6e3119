#!/usr/bin/env bash
# The include-order check passes on the tree and fails on a copy with one upward include
# planted in it, in src/ and in server/, naming the file and both folders.
set -euo pipefail
source_dir=$1
check="$source_dir/scripts/check-includes"
"$check" "$source_dir" || { echo "the tree itself fails the check"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/CMakeLists.txt" "$work/"
cp -r "$source_dir/src" "$work/src"
cp -r "$source_dir/server" "$work/server"

# Plants FILE including HEADER in the copy; the check must refuse it with REPORT.
refuses() {
  local file=$1 header=$2 report=$3 out
  printf '#pragma once\n#include "%s"\n' "$header" > "$work/$file"
  if out=$("$check" "$work" 2>&1); then
    echo "a planted upward include in $file passed the check"
    exit 1
  fi
  grep -qF "$file:2: includes \"$header\" of $report" <<<"$out" ||
    { echo "unexpected report: $out"; exit 1; }
}
# Plants FILE including HEADER in the copy; the check must let it pass.
allows() {
  printf '#pragma once\n#include "%s"\n' "$2" > "$work/$1"
  "$check" "$work" || { echo "a downward include in $1 failed the check"; exit 1; }
}

refuses src/tillaccounts/planted.h shell/shell.h "src/shell, which comes after src/tillaccounts"
allows src/tillaccounts/planted.h platform/base/status.h
# server/ has its own order: the shop's rows may not reach up into the commit path.
refuses server/shop/planted.h service/commit_queue.h \
  "server/service, which comes after server/shop"
allows server/shop/planted.h store/connection.h
allows server/shop/planted.h platform/base/status.h
echo "include-order check: passes the tree, refuses the planted upward includes"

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
printf '#pragma once\n#include "shell/shell.h"\n' > "$work/src/tillaccounts/planted.h"
if out=$("$check" "$work" 2>&1); then
  echo "a planted upward include passed the check"
  exit 1
fi
grep -q 'src/tillaccounts/planted.h:2: includes "shell/shell.h" of src/shell, which comes after src/tillaccounts' <<<"$out" ||
  { echo "unexpected report: $out"; exit 1; }

# A downward include stays allowed.
printf '#pragma once\n#include "platform/base/status.h"\n' > "$work/src/tillaccounts/planted.h"
"$check" "$work" || { echo "a downward include failed the check"; exit 1; }

# server/ has its own order: the shop's rows may not reach up into the commit path.
printf '#pragma once\n#include "service/commit_queue.h"\n' > "$work/server/shop/planted.h"
if out=$("$check" "$work" 2>&1); then
  echo "a planted upward include in server/ passed the check"
  exit 1
fi
grep -q 'server/shop/planted.h:2: includes "service/commit_queue.h" of server/service, which comes after server/shop' <<<"$out" ||
  { echo "unexpected report: $out"; exit 1; }
printf '#pragma once\n#include "store/connection.h"\n#include "platform/base/status.h"\n' \
  > "$work/server/shop/planted.h"
"$check" "$work" || { echo "a downward include in server/ failed the check"; exit 1; }
echo "include-order check: passes the tree, refuses the planted upward includes"

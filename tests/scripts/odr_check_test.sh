#!/usr/bin/env bash
# The one-definition check passes the programs of the build, and fails a small build where
# two static libraries linked into one program both define orvo::Terms(int), as the lookup
# and the printing libraries once did. Inline functions, defined in both, stay allowed.
set -euo pipefail
source_dir=$1
build_dir=$2
check="$source_dir/scripts/check-odr"
"$check" "$build_dir" || { echo "the build itself fails the check"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir card invoice
inline='inline int Shared(int x) { return x + 1; }'
printf 'namespace orvo { %s int Card(int x) { return Shared(x); } int Terms(int x) { return x; } }\n' \
  "$inline" > card/card.cpp
printf 'namespace orvo { %s int Terms(int x) { return -Shared(x); } }\n' "$inline" > invoice/invoice.cpp
printf 'namespace orvo { int Card(int); int Terms(int); }\nint main() { return orvo::Card(1) + orvo::Terms(2); }\n' \
  > main.cpp
c++ -c card/card.cpp -o card/card.cpp.o
c++ -c invoice/invoice.cpp -o invoice/invoice.cpp.o
c++ -c main.cpp -o main.cpp.o
ar rcs card/libcard.a card/card.cpp.o
ar rcs invoice/libinvoice.a invoice/invoice.cpp.o
# It links: the linker takes Terms from libcard and never opens libinvoice's.
c++ main.cpp.o card/libcard.a invoice/libinvoice.a -o till
cat > build.ninja <<'NINJA'
build till: CXX_EXECUTABLE_LINKER__till_None main.cpp.o || card/libcard.a invoice/libinvoice.a
  LINK_LIBRARIES = card/libcard.a  invoice/libinvoice.a
NINJA
if out=$("$check" "$work" 2>&1); then
  echo "a planted duplicate passed the check"
  exit 1
fi
grep -q 'orvo::Terms(int) is defined in card/libcard.a:card.cpp.o and invoice/libinvoice.a:invoice.cpp.o, both linked into till' <<<"$out" ||
  { echo "unexpected report: $out"; exit 1; }
grep -q 'Shared' <<<"$out" && { echo "an inline function was reported: $out"; exit 1; }

# With one definition the same build passes.
printf 'namespace orvo { %s int InvoiceTerms(int x) { return -Shared(x); } }\n' "$inline" > invoice/invoice.cpp
c++ -c invoice/invoice.cpp -o invoice/invoice.cpp.o
rm invoice/libinvoice.a && ar rcs invoice/libinvoice.a invoice/invoice.cpp.o
"$check" "$work" || { echo "one definition each failed the check"; exit 1; }
echo "one-definition check: passes the build, refuses the planted duplicate"

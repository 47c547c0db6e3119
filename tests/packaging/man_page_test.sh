#!/usr/bin/env bash
# The server's man page names every command and every option the program itself lists in its
# help (every subcommand's too), so that nothing the program takes goes undocumented.
#   man_page_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
server=$build/bin/orvo-server
page=$src/packaging/man/orvo-server.1
[ -x "$server" ] || { echo "FAILED: $server is not built"; exit 1; }
# The page as text: roff's escaped hyphens and font changes taken out.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")
missing=0
names() { sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'; }
options() { grep -o -- '--[a-z][a-z-]*' | grep -v -- '^--help$' | sort -u; }
commands=$("$server" --help | names)
[ -n "$commands" ] || { echo "FAILED: no commands in the help"; exit 1; }
check() {  # what, the words the page must hold
  local what=$1
  shift
  for word in "$@"; do
    if ! grep -qw -- "$word" <<<"$text"; then
      echo "missing from the man page: $what $word"
      missing=$((missing + 1))
    fi
  done
}
for cmd in $commands; do
  check "command" "$cmd"
  check "option of $cmd" $("$server" "$cmd" --help | options)
  for sub in $("$server" "$cmd" --help | names); do
    check "command $cmd" "$sub"
    check "option of $cmd $sub" $("$server" "$cmd" "$sub" --help | options)
  done
done
# The address forms and environment the program reads.
check "address form" "postgresql://"
check "environment" ORVO_SHOP_FILES ORVO_PROGRESS_SECONDS ORVO_DB
if [ "$missing" -ne 0 ]; then
  echo "FAILED: $missing name(s) missing from $page"
  exit 1
fi
echo "the man page names all $(wc -w <<<"$commands") commands and their options: 1 passed, 0 failed"

#!/usr/bin/env bash
# cmake --install into a prefix of one's own: every file where GNUInstallDirs says, the unit
# naming the installed program and its environment file under that prefix; and into a prefix
# that cannot be written: a clear message, nothing installed.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
fail() { echo "FAILED: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/opt/orvo
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt"; fail "install into $prefix"; }
expected=(bin/orvo-server share/man/man1/orvo-server.1.gz share/doc/orvo-server/README.md
  lib/systemd/system/orvo-server.service etc/default/orvo-server)
[ -x "$build/bin/orvo-till" ] && expected+=(bin/orvo-till share/man/man1/orvo-till.1.gz
  share/applications/orvo-till.desktop share/icons/hicolor/scalable/apps/orvo-till.svg
  share/icons/hicolor/48x48/apps/orvo-till.png)
for f in "${expected[@]}"; do [ -e "$prefix/$f" ] || fail "$f is not installed"; done
unit=$prefix/lib/systemd/system/orvo-server.service
grep -qx "ExecStart=$prefix/bin/orvo-server serve .*" "$unit" || fail "ExecStart: $(grep ExecStart "$unit")"
grep -qx "EnvironmentFile=-$prefix/etc/default/orvo-server" "$unit" || fail "EnvironmentFile"
"$prefix/bin/orvo-server" --help | grep -q backup || fail "the installed server does not run"
zcat "$prefix/share/man/man1/orvo-server.1.gz" | grep -q '^\.TH ORVO-SERVER 1' || fail "man page"

# A prefix that cannot be made: refused up front, with the reason.
cmake --install "$build" --prefix /proc/orvo-install-test >"$work/refused.txt" 2>&1 &&
  fail "installed into /proc"
grep -q "cannot install into /proc/orvo-install-test" "$work/refused.txt" ||
  { cat "$work/refused.txt"; fail "no clear message"; }
grep -q "Nothing was installed" "$work/refused.txt" || fail "no word on what was installed"
echo "install into a prefix and a refused one: 1 passed, 0 failed"

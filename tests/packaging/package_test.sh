#!/usr/bin/env bash
# Builds the two packages from this build (scripts/package), checks them with lintian, installs
# them with dpkg -i, runs the installed programs (the installed till, enrolled, against the
# installed server under a virtual display), checks the systemd unit, then removes them with
# dpkg -r and leaves the machine as it was.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "installing packages needs root (CI runs as root)"
command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null || skip "dpkg is not on this machine"
[ -x "$build/bin/orvo-till" ] || skip "the till is not built"
for p in orvo-till orvo-server; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    skip "$p is installed on this machine already; not touching it"
  fi
done

work=$(mktemp -d /tmp/orvo-package-test.XXXXXX)
had_user=no
getent passwd orvo-server >/dev/null && had_user=yes
had_state=no
[ -e /var/lib/orvo-server ] && had_state=yes
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  dpkg -P orvo-till orvo-server >/dev/null 2>&1
  [ "$had_state" = no ] && rmdir /var/lib/orvo-server 2>/dev/null
  [ "$had_user" = no ] && getent passwd orvo-server >/dev/null &&
    { deluser --system --quiet orvo-server >/dev/null 2>&1 || userdel orvo-server 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

echo "== scripts/package"
debs=$("$src/scripts/package" "$build" "$work/debs") || fail "scripts/package failed: $debs"
till_deb=$(echo "$debs" | grep '/orvo-till_')
server_deb=$(echo "$debs" | grep '/orvo-server_')
[ -f "$till_deb" ] && [ -f "$server_deb" ] || fail "no packages made: $debs"
for deb in "$till_deb" "$server_deb"; do
  echo "-- $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "$deb has no library dependencies"
done
dpkg-deb -f "$till_deb" Depends | grep -q 'libqt6widgets6' || fail "the till does not depend on Qt"
dpkg-deb -f "$server_deb" Depends | grep -q 'libsqlite3' || fail "the server does not depend on SQLite"

if command -v lintian >/dev/null; then
  echo "== lintian"
  lintian --tag-display-limit 0 "$till_deb" "$server_deb" >"$work/lintian.txt" 2>&1
  grep -v 'running with root privileges' "$work/lintian.txt"
  grep -q '^E:' "$work/lintian.txt" && fail "lintian found errors"
else
  echo "lintian is not installed: not checked"
fi

echo "== dpkg -i"
dpkg -i "$till_deb" "$server_deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; fail "dpkg -i"; }
for f in /usr/bin/orvo-till /usr/bin/orvo-server /usr/share/applications/orvo-till.desktop \
  /usr/share/icons/hicolor/scalable/apps/orvo-till.svg \
  /usr/share/icons/hicolor/48x48/apps/orvo-till.png /usr/share/man/man1/orvo-till.1.gz \
  /usr/share/man/man1/orvo-server.1.gz /usr/share/doc/orvo-server/README.md \
  /lib/systemd/system/orvo-server.service /etc/default/orvo-server; do
  [ -e "$f" ] || fail "$f is not installed"
done
getent passwd orvo-server >/dev/null || fail "no system user orvo-server"
[ "$(stat -c %U:%a /var/lib/orvo-server)" = "orvo-server:750" ] ||
  fail "/var/lib/orvo-server is $(stat -c %U:%a /var/lib/orvo-server)"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/orvo-till.desktop || fail "the menu entry is invalid"
fi
zcat /usr/share/man/man1/orvo-server.1.gz | grep -q '^\.B backup' || fail "the man page lacks backup"

if command -v systemd-analyze >/dev/null; then
  echo "== systemd-analyze"
  unit=/lib/systemd/system/orvo-server.service
  systemd-analyze verify --man=no "$unit" >"$work/verify.txt" 2>&1 || true
  if [ -s "$work/verify.txt" ]; then cat "$work/verify.txt"; fail "systemd-analyze verify"; fi
  systemd-analyze security --offline=true "$unit" >"$work/security.txt" 2>&1
  score=$(grep -o 'Overall exposure level for orvo-server.service: [0-9.]* [A-Z]*' "$work/security.txt")
  [ -n "$score" ] || { cat "$work/security.txt"; fail "no exposure level"; }
  echo "$score"
  level=$(echo "$score" | awk '{print $6}')
  awk -v l="$level" 'BEGIN { exit !(l <= 2.0) }' || fail "the unit is exposed: $score"
else
  echo "systemd-analyze is not on this machine: the unit is not checked"
fi

echo "== the installed programs"
cd "$work"
# As the service runs it: the system user, in a shop folder of its own (not the real one).
mkdir -p "$work/state" && chown orvo-server:orvo-server "$work/state" && chmod 711 "$work"
as_server() { runuser -u orvo-server -- /usr/bin/orvo-server "$@"; }
as_server demo "$work/state/shop" >"$work/demo.txt" || fail "demo: $(cat "$work/demo.txt")"
as_server check --db "$work/state/shop/shop.db" | grep -q "integrity check: ok" || fail "check"
runuser -u orvo-server -- /usr/bin/orvo-server serve --db "$work/state/shop/shop.db" \
  --listen 127.0.0.1:0 >"$work/serve.out" 2>"$work/serve.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^orvo-server: serving .* on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/serve.out")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server stopped: $(cat "$work/serve.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the installed server did not start: $(cat "$work/serve.log")"
# A second server on the same shop is refused, and so is a restore under the running one.
as_server serve --db "$work/state/shop/shop.db" --listen 127.0.0.1:0 >/dev/null 2>"$work/second.txt" &&
  fail "a second server started on the same shop"
grep -q "stop the server first" "$work/second.txt" || fail "second server: $(cat "$work/second.txt")"
as_server backup --db "$work/state/shop/shop.db" "$work/state/copy.db" 2>/dev/null | grep -q "Backed up" ||
  fail "backup of the running shop"
[ "$(stat -c %a "$work/state/copy.db")" = 600 ] || fail "the backup is not owner-only"
as_server restore --db "$work/state/shop/shop.db" "$work/state/copy.db" 2>"$work/restore.txt" &&
  fail "restore ran under a running server"

till=$work/till
mkdir -p "$till"
as_server till-config --db "$work/state/shop/shop.db" --server "127.0.0.1:$port" \
  --out "$work/state/orvc.cfg" --till packaged-till >/dev/null || fail "till-config"
cp "$work/state/orvc.cfg" "$work/state/till.pem" "$work/state/till-key.pem" \
  "$work/state/shop-ca.pem" "$till/"
mkdir -p "$build/screenshots"
shot=$build/screenshots/installed_till.png
cat >"$work/run_till.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Under the virtual display: the installed till until it has the shop's pictures, a picture
# of its screen, then the normal shutdown.
cd "$1" || exit 1
/usr/bin/orvo-till &
pid=$!
for _ in $(seq 200); do [ -e STOCK24.bmp ] && [ -e m101.bmp ] && break; sleep 0.1; done
sleep 3  # past the splash
command -v import >/dev/null && import -window root "$2"
kill -TERM "$pid"
wait "$pid"
SCRIPT
if command -v xvfb-run >/dev/null; then
  timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' bash "$work/run_till.sh" "$till" "$shot"
else
  QT_QPA_PLATFORM=offscreen timeout 120 bash "$work/run_till.sh" "$till" "$shot"
fi
rc=$?
[ -e "$till/STOCK24.bmp" ] || fail "the installed till did not reach the installed server: $(cat "$work/serve.log")"
[ "$rc" -eq 0 ] || fail "the till did not shut down cleanly ($rc)"
grep -q "Switched off" "$till/bun4.dat" || fail "the till's log has no shutdown"
kill "$server_pid" && wait "$server_pid"
server_pid=""
grep -q "orvo-server: stopped" "$work/serve.out" || fail "the server did not stop cleanly"

echo "== dpkg -r"
dpkg -r orvo-till orvo-server >"$work/dpkg-r.txt" 2>&1 || { cat "$work/dpkg-r.txt"; fail "dpkg -r"; }
for f in /usr/bin/orvo-till /usr/bin/orvo-server /usr/share/applications/orvo-till.desktop \
  /lib/systemd/system/orvo-server.service /usr/share/man/man1/orvo-server.1.gz; do
  [ -e "$f" ] && fail "$f is left after dpkg -r"
done
[ -e /etc/default/orvo-server ] || fail "dpkg -r removed the settings (a conffile stays until purge)"
dpkg -P orvo-till orvo-server >/dev/null 2>&1 || fail "dpkg -P"
[ -e /etc/default/orvo-server ] && fail "the settings are left after purge"
echo "installed, ran and removed the packages: 1 passed, 0 failed"
exit 0

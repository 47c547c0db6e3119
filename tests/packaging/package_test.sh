#!/usr/bin/env bash
# Builds the two packages from this build (scripts/package), checks them with lintian, installs
# them with dpkg -i, checks the binaries are hardened, runs the README's "Running a shop"
# commands as written (set-up, enrolment, backup, check, restore as root, the service started
# again), runs the installed programs (the installed till, enrolled, against the installed
# server under a virtual display), checks the systemd unit, then removes them with dpkg -r and
# leaves the machine as it was.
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

# The README's commands work on the service's real folders: a machine that has them already
# (a shop of its own) is left alone.
for d in /var/lib/orvo-server /tmp/lane-1; do
  [ -e "$d" ] && skip "$d exists on this machine; not touching it"
done
command -v sudo >/dev/null || skip "sudo, which the README's commands use, is not installed"

work=$(mktemp -d /tmp/orvo-package-test.XXXXXX)
had_user=no
getent passwd orvo-server >/dev/null && had_user=yes
server_pid=""
service_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  dpkg -P orvo-till orvo-server >/dev/null 2>&1
  rm -rf /var/lib/orvo-server /tmp/lane-1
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

echo "== hardening"
for bin in /usr/bin/orvo-server /usr/bin/orvo-till; do
  # Whole outputs first: grep -q would end the pipe early, which pipefail counts as a failure.
  dynamic=$(readelf -dW "$bin") && headers=$(readelf -lW "$bin") &&
    symbols=$(readelf --dyn-syms -W "$bin") || fail "readelf $bin"
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$bin is not linked with BIND_NOW"
  grep -q GNU_RELRO <<<"$headers" || fail "$bin has no read-only relocations"
  grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "$bin has no FORTIFY checks"
done
if command -v hardening-check >/dev/null; then
  hardening-check --nopie /usr/bin/orvo-server /usr/bin/orvo-till || fail "hardening-check"
fi
echo "BIND_NOW, RELRO and FORTIFY in both programs"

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

echo "== the README's commands"
# Without systemd running (a container, CI), "systemctl start" is done as the unit would do it:
# its ExecStart as its user, with its Environment= defaults and the environment file over them
# (${VAR} one word, $VAR split at spaces, as systemd expands them).
unit=/lib/systemd/system/orvo-server.service
start_service() {
  local cmd env
  cmd=$(sed -n 's/^ExecStart=//p' "$unit" | sed 's/\${\([A-Z_]*\)}/"$\1"/g')
  env=$(sed -n 's/^Environment=//p' "$unit")
  (
    set -a
    eval "$env"
    . /etc/default/orvo-server
    set +a
    eval "exec runuser -u orvo-server -- $cmd"
  ) >"$work/service.out" 2>"$work/service.log" &
  service_pid=$!
  for _ in $(seq 100); do
    grep -q '^orvo-server: serving ' "$work/service.out" && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  service_pid=""
  fail "the service did not start: $(cat "$work/service.log")"
}
stop_service() {
  [ -n "$service_pid" ] || fail "systemctl stop: no service running"
  kill "$service_pid" && wait "$service_pid"
  service_pid=""
}
# The admin's own edits the README asks for: the address the tills reach (a free port here).
sed -i 's/^ORVO_LISTEN=.*/ORVO_LISTEN=127.0.0.1:0/' /etc/default/orvo-server
cd "$work" && chmod 711 "$work"
printf 'number,description,retail_price,category,stock\n1,Tea,1.20,3,50\n2,Cake,2.50,3,20\n' >items.csv
chmod 644 items.csv
# The indented lines of "Running a shop", continuation lines joined.
sed -n '/^## Running a shop/,/^### Running a chain/p' "$src/README.md" |
  sed -n 's/^    //p' | sed -e ':a' -e '/\\$/N; s/\\\n */ /; ta' >"$work/readme.sh"
grep -q 'orvo-server backup' "$work/readme.sh" || fail "no backup command found in the README"
ran=0
while IFS= read -r line; do
  case "$line" in
    "#"* | "") continue ;;
    "sudo apt install "*) continue ;;  # installed above with dpkg -i, as the README allows
    "journalctl "*) continue ;;        # follows the journal for ever
    "sudo systemctl enable --now orvo-server" | "sudo systemctl start orvo-server")
      if [ -d /run/systemd/system ]; then bash -c "$line" || fail "$line"; else start_service; fi ;;
    "sudo systemctl stop orvo-server")
      if [ -d /run/systemd/system ]; then bash -c "$line" || fail "$line"; else stop_service; fi ;;
    "sudo systemctl reload orvo-server"*)
      if [ -d /run/systemd/system ]; then
        bash -c "$line" || fail "$line"
      else
        kill -HUP "$service_pid"  # the unit's ExecReload
      fi ;;
    *)
      echo "\$ $line"
      bash -c "$line" </dev/null >"$work/step.txt" 2>&1 ||
        { cat "$work/step.txt"; fail "the README's command failed: $line"; }
      ran=$((ran + 1)) ;;
  esac
done <"$work/readme.sh"
[ "$ran" -ge 7 ] || fail "only $ran of the README's commands ran"
copy=/var/lib/orvo-server/backups/shop-$(date +%F).db
[ "$(stat -c %U:%a "$copy")" = "orvo-server:600" ] || fail "the backup is $(stat -c %U:%a "$copy")"
for f in /var/lib/orvo-server/shop.db*; do
  [ "$(stat -c %U "$f")" = orvo-server ] || fail "$f belongs to $(stat -c %U "$f") after the restore"
done
[ -e /var/lib/orvo-server/shop.db.before-restore ] || fail "the restore kept no old shop"
[ -n "$service_pid" ] || fail "the service is not running after the README's restore"
stop_service
echo "the README's $ran commands ran as written"
# The unit serves the database the environment file names (a chain's would be postgresql://).
runuser -u orvo-server -- /usr/bin/orvo-server demo /var/lib/orvo-server/other >/dev/null ||
  fail "demo"
sed -i 's|^ORVO_DB=.*|ORVO_DB="/var/lib/orvo-server/other/shop.db"|' /etc/default/orvo-server
start_service
grep -q '^orvo-server: serving /var/lib/orvo-server/other/shop.db ' "$work/service.out" ||
  fail "the unit did not take ORVO_DB: $(cat "$work/service.out")"
stop_service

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

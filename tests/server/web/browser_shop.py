"""A demo shop served by a real orvo-server, with its owner, manager and clerk, two enrolled
tills, and a headless Chromium driven through Selenium: the pieces a browser test of the back
office starts from."""
import http.client
import os
import re
import shutil
import ssl
import subprocess
import tempfile
import urllib.parse

from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PASSWORD = "correct-horse-battery"
DESKTOP = (1280, 1000)
PHONE = (375, 667)


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)


class Https:
    """Requests outside the browser, checking the server's certificate against the shop CA."""

    def __init__(self, port, ca_file):
        self.port = port
        self.ctx = ssl.create_default_context(cafile=ca_file)
        self.ctx.check_hostname = False  # the certificate names the shop's server, not 127.0.0.1

    def request(self, method, path, body=None, cookie=None, content_type=None):
        conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.ctx, timeout=10)
        headers = {}
        if cookie:
            headers["Cookie"] = cookie
        if content_type:
            headers["Content-Type"] = content_type
        conn.request(method, path, body=body, headers=headers)
        res = conn.getresponse()
        data = res.read().decode("utf-8", "replace")
        out = (res.status, dict(res.getheaders()), data)
        conn.close()
        return out

    def sign_in(self, user, password=PASSWORD):
        """A session cookie of its own, for posting directly."""
        _, headers, page = self.request("GET", "/signin")
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
        signin_cookie = headers["Set-Cookie"].split(";")[0]
        body = urllib.parse.urlencode({"csrf": token, "user": user, "password": password})
        _, headers, _ = self.request("POST", "/signin", body, signin_cookie,
                                     "application/x-www-form-urlencoded")
        return headers.get("Set-Cookie", "").split(";")[0]

    def post(self, session, path, fields):
        """Posts `fields` (a dict or a list of pairs) with the session's CSRF token."""
        page = self.request("GET", "/items", cookie=session)[2]
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
        pairs = list(fields.items()) if isinstance(fields, dict) else list(fields)
        body = urllib.parse.urlencode([("csrf", token)] + pairs)
        return self.request("POST", path, body, session, "application/x-www-form-urlencoded")


class Shop:
    """Start with `with Shop(args) as shop:`; everything it started stops at the end."""

    def __init__(self, server, probe, screenshots, pg_socket=None, prefix="backoffice"):
        self.server_bin, self.probe_bin = server, probe
        self.screenshots, self.pg_socket, self.prefix = screenshots, pg_socket, prefix
        self.tmp = tempfile.mkdtemp(prefix="orvo-web-")
        self.pg_name = "web_%d" % os.getpid()
        self.server = self.driver = None

    def __enter__(self):
        os.makedirs(self.screenshots, exist_ok=True)
        shop = os.path.join(self.tmp, "shop")
        self.db = os.path.join(shop, "shop.db")
        self.files = self.db  # the key files' names
        self.run([self.server_bin, "demo", shop])
        if self.pg_socket:
            # The demo shop moved into an empty database; its key files stay where they are.
            self.run(["psql", "-h", self.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                      "CREATE DATABASE " + self.pg_name])
            pg = "postgresql:///%s?host=%s&user=orvo" % (self.pg_name, self.pg_socket)
            os.environ["ORVO_SHOP_FILES"] = self.files
            self.run([self.server_bin, "migrate", "--from", self.db, "--to", pg])
            self.db = pg
            print("the shop is on PostgreSQL: " + pg, flush=True)
        for user in ("owner", "manager", "clerk"):
            self.run([self.server_bin, "web-user", "add", "--db", self.db, user, "--role", user],
                     input=PASSWORD + "\n")
        for till in ("TILL-A", "TILL-B"):
            self.run([self.server_bin, "enrol-till", "--db", self.db, till, "--out",
                      os.path.join(self.tmp, till)])
        log = open(os.path.join(self.tmp, "server.log"), "w")
        self.server = subprocess.Popen(
            [self.server_bin, "serve", "--db", self.db, "--listen", "127.0.0.1:0",
             "--allow-plain", "127.0.0.1/32", "--web", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=log, text=True)
        rpc_line = self.server.stdout.readline()
        web_line = self.server.stdout.readline()
        self.rpc = "127.0.0.1:" + re.search(r"on 127\.0\.0\.1:(\d+)", rpc_line).group(1)
        port = int(re.search(r"https://127\.0\.0\.1:(\d+)/", web_line).group(1))
        self.base = "https://127.0.0.1:%d" % port
        self.https = Https(port, self.files + ".ca.pem")

        opts = Options()
        for a in ("--headless", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--window-size=%d,%d" % DESKTOP,
                  "--ignore-certificate-errors",
                  "--user-data-dir=" + os.path.join(self.tmp, "chromium")):
            opts.add_argument(a)
        if os.geteuid() == 0:
            opts.add_argument("--no-sandbox")
        opts.binary_location = "/usr/bin/chromium"
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        self.driver.set_page_load_timeout(20)
        return self

    def __exit__(self, *exc):
        if self.driver:
            self.driver.quit()
        if self.server:
            self.server.terminate()
            self.server.wait(10)
        if self.pg_socket:
            subprocess.run(["psql", "-h", self.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                            "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.pg_name],
                           capture_output=True)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def run(self, argv, input=None):
        return subprocess.run(argv, check=True, capture_output=True, text=True, input=input).stdout

    def cli(self, *argv, input=None):
        """orvo-server COMMAND --db SHOP ARGS...; returns (exit code, stdout, stderr)."""
        done = subprocess.run([self.server_bin, argv[0], "--db", self.db] + list(argv[1:]),
                              capture_output=True, text=True, input=input)
        return done.returncode, done.stdout, done.stderr

    def probe(self, *argv):
        return self.run([self.probe_bin, argv[0], self.rpc] + list(argv[1:]))

    def parameters(self):
        """What a till's Parameters fetch holds of the owner's settings and operators."""
        out = {}
        for line in self.probe("parameters").splitlines():
            if line.startswith("operator "):
                _, number, rest = line.split(" ", 2)
                out["operator " + number] = rest
            else:
                key, value = line.split(" ", 1)
                out[key] = value
        return out

    # The browser.

    def get(self, path):
        self.driver.get(self.base + path)

    def main_text(self):
        return self.driver.find_element(By.TAG_NAME, "main").text

    def path(self):
        return self.driver.current_url[len(self.base):]

    def submit(self, form_action, button=None):
        """Clicks the form's submit button and waits for the answer's page."""
        old = self.driver.find_element(By.TAG_NAME, "html")
        selector = button or 'form[action="%s"] button[type="submit"]' % form_action
        self.click(selector)

        def gone(_):
            try:
                old.is_enabled()
                return False
            except (StaleElementReferenceException, WebDriverException):
                return True
        WebDriverWait(self.driver, 15).until(gone)

    def sign_in_as(self, user, path="/signin"):
        self.get(path)
        self.driver.find_element(By.NAME, "user").send_keys(user)
        self.driver.find_element(By.NAME, "password").send_keys(PASSWORD)
        self.submit("/signin")

    def sign_out(self):
        self.submit("/signout")

    def session(self):
        return "orvo_session=" + self.driver.get_cookie("orvo_session")["value"]

    def click(self, selector):
        """Clicks the element, scrolled to the middle of the window (clear of sticky bars)."""
        element = self.driver.find_element(By.CSS_SELECTOR, selector)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
        element.click()

    def fill(self, name, text):
        field = self.driver.find_element(By.NAME, name)
        field.clear()
        field.send_keys(text)

    def too_wide(self):
        """How far the page scrolls sideways (0 or less: not at all)."""
        return self.driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")

    def shot(self, name, size=DESKTOP):
        self.driver.set_window_size(*size)
        suffix = "_phone" if size == PHONE else ""
        self.driver.save_screenshot(
            os.path.join(self.screenshots, "%s_%s%s.png" % (self.prefix, name, suffix)))

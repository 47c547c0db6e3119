#!/usr/bin/env python3
"""The back office in a real browser (headless Chromium through Selenium) against a real
orvo-server: sign-in, an item's price changed and seen by a till's item lookup over RPC, the
sales chart of a demo day drawn, refused forms and pages, the lockout, and a screenshot of
every page."""
import argparse
import http.client
import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

PASSWORD = "correct-horse-battery"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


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

    def sign_in(self, user, password):
        status, headers, page = self.request("GET", "/signin")
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
        signin_cookie = headers["Set-Cookie"].split(";")[0]
        body = urllib.parse.urlencode({"csrf": token, "user": user, "password": password})
        status, headers, _ = self.request("POST", "/signin", body, signin_cookie,
                                          "application/x-www-form-urlencoded")
        return status, headers.get("Set-Cookie", "").split(";")[0]


def form_fields(page):
    fields = {}
    for m in re.finditer(r'<input type="(?:hidden|text)" name="([^"]+)" value="([^"]*)"', page):
        fields.setdefault(m.group(1), m.group(2).replace("&quot;", '"').replace("&amp;", "&"))
    for m in re.finditer(r'<select name="([^"]+)"[^>]*>(.*?)</select>', page):
        sel = re.search(r'<option value="([^"]*)" selected', m.group(2))
        fields[m.group(1)] = sel.group(1) if sel else "0"
    return fields


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--screenshots", required=True)
    ap.add_argument("--pg-socket",
                    help="run the shop on a new database of the PostgreSQL server on this socket")
    args = ap.parse_args()
    if args.pg_socket and not os.path.exists(os.path.join(args.pg_socket, ".s.PGSQL.5432")):
        print("skipped: no PostgreSQL server on the socket in " + args.pg_socket)
        return 77
    os.makedirs(args.screenshots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="orvo-web-")
    shop = os.path.join(tmp, "shop")
    db = os.path.join(shop, "shop.db")
    files = db  # the key files' names
    name = "web_%d" % os.getpid()  # the database, on PostgreSQL
    server = None
    driver = None
    try:
        subprocess.run([args.server, "demo", shop], check=True, capture_output=True)
        if args.pg_socket:
            # The demo shop moved into an empty database; its key files stay where they are.
            subprocess.run(["psql", "-h", args.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                            "CREATE DATABASE " + name], check=True, capture_output=True)
            pg = "postgresql:///%s?host=%s&user=orvo" % (name, args.pg_socket)
            os.environ["ORVO_SHOP_FILES"] = files
            subprocess.run([args.server, "migrate", "--from", db, "--to", pg], check=True,
                           capture_output=True)
            db = pg
            print("the shop is on PostgreSQL: " + pg, flush=True)
        for user in ("owner", "clerk"):
            subprocess.run([args.server, "web-user", "add", "--db", db, user], check=True,
                           input=PASSWORD + "\n", text=True, capture_output=True)
        for till in ("TILL-A", "TILL-B"):
            subprocess.run([args.server, "enrol-till", "--db", db, till, "--out",
                            os.path.join(tmp, till)], check=True, capture_output=True)
        log = open(os.path.join(tmp, "server.log"), "w")
        server = subprocess.Popen([args.server, "serve", "--db", db, "--listen", "127.0.0.1:0",
                                   "--allow-plain", "127.0.0.1/32", "--web", "127.0.0.1:0"], stdout=subprocess.PIPE, stderr=log,
                                  text=True)
        rpc_line = server.stdout.readline()
        web_line = server.stdout.readline()
        rpc = "127.0.0.1:" + re.search(r"on 127\.0\.0\.1:(\d+)", rpc_line).group(1)
        web_port = int(re.search(r"https://127\.0\.0\.1:(\d+)/", web_line).group(1))
        base = "https://127.0.0.1:%d" % web_port
        https = Https(web_port, files + ".ca.pem")

        def price():
            out = subprocess.run([args.probe, "price", rpc, "101"], check=True,
                                 capture_output=True, text=True).stdout.split()
            return out[1]

        subprocess.run([args.probe, "sales", rpc, "1101"], check=True, capture_output=True)

        # Outside the browser: the certificate is the shop's; no session, no page.
        status, headers, body = https.request("GET", "/items")
        check(status == 303 and headers.get("Location") == "/signin" and "Item" not in body,
              "a page fetched without a session is refused (sent to the sign-in page)")

        opts = Options()
        for a in ("--headless", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--window-size=1280,1000", "--ignore-certificate-errors",
                  "--user-data-dir=" + os.path.join(tmp, "chromium")):
            opts.add_argument(a)
        if os.geteuid() == 0:
            opts.add_argument("--no-sandbox")
        opts.binary_location = "/usr/bin/chromium"
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        driver.set_page_load_timeout(20)

        def shot(name):
            driver.save_screenshot(os.path.join(args.screenshots, "backoffice_%s.png" % name))

        def gone(element):
            # The old page's element is stale; Chrome may also say its node left the document.
            def check_gone(_):
                try:
                    element.is_enabled()
                    return False
                except (StaleElementReferenceException, WebDriverException):
                    return True
            return check_gone

        def submit(form_action):
            # Waits for the answer's page: a navigation right after the click would cancel it.
            old = driver.find_element(By.TAG_NAME, "html")
            driver.find_element(By.CSS_SELECTOR,
                                'form[action="%s"] button[type="submit"]' % form_action).click()
            WebDriverWait(driver, 15).until(gone(old))

        driver.get(base + "/items")
        check(driver.current_url.endswith("/signin"), "the browser without a session lands on sign-in")
        shot("signin")

        driver.find_element(By.NAME, "user").send_keys("owner")
        driver.find_element(By.NAME, "password").send_keys(PASSWORD)
        submit("/signin")
        check(driver.current_url.endswith("/sales"), "signed in, the sales page opens")
        cookie = driver.get_cookie("orvo_session")
        check(cookie is not None and cookie.get("secure") and cookie.get("httpOnly") and
              cookie.get("sameSite") == "Strict", "the session cookie is Secure, HttpOnly, SameSite=Strict")

        # The sales chart of the day: a canvas with drawn pixels.
        drawn = driver.execute_script("""
            var c = document.getElementById('by-hour');
            if (!c || typeof Chart === 'undefined') return -1;
            var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, n = 0;
            for (var i = 3; i < d.length; i += 4) if (d[i] !== 0) n++;
            return n;""")
        check(drawn > 1000, "the takings-by-hour chart is drawn (%s painted pixels)" % drawn)
        body = driver.find_element(By.TAG_NAME, "main").text
        check("TILL2" in body and "Refund" in body and "EFT" in body,
              "the day's sales by till and payment type with the refund are listed")
        shot("sales")
        driver.get(base + "/sales?inconsistent=1")
        body = driver.find_element(By.TAG_NAME, "main").text
        rows = driver.execute_script("""
            return Array.from(document.querySelectorAll('main tr')).filter(function (r) {
              return r.cells.length > 1 &&
                  (r.cells[1].textContent === 'Sale' || r.cells[1].textContent === 'Refund');
            }).length;""")
        check("inconsistent" in body and "0.01" in body and rows == 1,
              "the sale whose totals its lines do not give is marked and filtered (%s rows)" % rows)
        shot("sales_inconsistent")

        # An item's new price reaches the till's next lookup.
        before = price()
        driver.get(base + "/items?q=101&by=number")
        shot("items")
        driver.get(base + "/items/edit?number=101")
        field = driver.find_element(By.NAME, "retail_price")
        field.clear()
        field.send_keys("3.45")
        submit("/items/save")
        check("Saved" in driver.page_source, "the item is saved")
        check(price() == "3.45", "an item lookup over RPC answers the new price (was %s)" % before)
        shot("item_edit")

        for bad, why in (("1.234", "more than two decimals"), ("123456789.00", "too large"),
                         ("abc", "not an amount")):
            driver.get(base + "/items/edit?number=101")
            field = driver.find_element(By.NAME, "retail_price")
            field.clear()
            field.send_keys(bad)
            driver.find_element(By.NAME, "description").send_keys(" changed")
            submit("/items/save")
            page = driver.page_source
            check("Nothing was saved" in page and why in page and price() == "3.45",
                  "price %s is refused (%s) and nothing is saved" % (bad, why))
        shot("item_invalid")
        driver.get(base + "/items/edit?number=101")
        field = driver.find_element(By.NAME, "description")
        field.clear()
        field.send_keys("Caf\u00e9 \u20ac \u4e2d")
        submit("/items/save")
        check("Windows-1252" in driver.page_source, "a description outside Windows-1252 is refused")

        # A second editor: the later save is refused with what changed.
        driver.get(base + "/items/edit?number=101")
        status, other = https.sign_in("clerk", PASSWORD)
        _, _, page = https.request("GET", "/items/edit?number=101", cookie=other)
        fields = form_fields(page)
        fields["retail_price"] = "4.10"
        https.request("POST", "/items/save", urllib.parse.urlencode(fields), other,
                      "application/x-www-form-urlencoded")
        check(price() == "4.10", "another editor saves first")
        field = driver.find_element(By.NAME, "retail_price")
        field.clear()
        field.send_keys("5.00")
        submit("/items/save")
        page = driver.page_source
        check("Someone else changed" in page and "4.10" in page and price() == "4.10",
              "the later save is refused, showing what changed")
        shot("item_conflict")

        # Stock adjustment with a reason.
        driver.get(base + "/items/edit?number=101")
        driver.find_element(By.NAME, "delta").send_keys("-2")
        driver.find_element(By.NAME, "reason").send_keys("broken in the store room")
        submit("/items/stock")
        check("Saved" in driver.page_source, "stock adjusted with a reason")

        # A form without its CSRF token, with a valid session: refused, nothing changed.
        session = "orvo_session=" + cookie["value"]
        fields = form_fields(https.request("GET", "/items/edit?number=101", cookie=session)[2])
        del fields["csrf"]
        fields["retail_price"] = "9.99"
        status, _, body = https.request("POST", "/items/save", urllib.parse.urlencode(fields),
                                        session, "application/x-www-form-urlencoded")
        check(status == 403 and "security token" in body and price() == "4.10",
              "a POST without its CSRF token is refused and changes nothing")
        fields["csrf"] = "0" * 64
        status, _, _ = https.request("POST", "/items/save", urllib.parse.urlencode(fields),
                                     session, "application/x-www-form-urlencoded")
        check(status == 403 and price() == "4.10", "a POST with a wrong CSRF token is refused")

        # CSV import with its progress page.
        csv_path = os.path.join(tmp, "items.csv")
        with open(csv_path, "w") as f:
            f.write("number,description,retail_price,category\n")
            for n in range(5000, 5400):
                f.write("%d,Imported item %d,1.%02d,3\n" % (n, n, n % 100))
        driver.get(base + "/items/import")
        shot("import")
        driver.find_element(By.NAME, "file").send_keys(csv_path)
        submit("/items/import")
        WebDriverWait(driver, 20).until(lambda d: "items imported" in d.page_source)
        check("400 items imported" in driver.page_source, "a CSV of 400 items is imported")
        shot("import_done")

        # Settings: a bad value saves nothing; a good one reaches the next Parameters fetch.
        driver.get(base + "/settings")
        heading = driver.find_element(By.NAME, "heading1")
        heading.clear()
        heading.send_keys("Corner Shop")
        rate = driver.find_element(By.NAME, "tax1_rate")
        rate.clear()
        rate.send_keys("abc")
        submit("/settings/save")
        heading_now = subprocess.run([args.probe, "heading", rpc], check=True,
                                     capture_output=True, text=True).stdout.strip()
        check("Nothing was saved" in driver.page_source and heading_now == "Orvo Demo Shop",
              "a bad setting saves none of the form")
        shot("settings_invalid")
        rate = driver.find_element(By.NAME, "tax1_rate")
        rate.clear()
        rate.send_keys("1750")
        submit("/settings/save")
        heading_now = subprocess.run([args.probe, "heading", rpc], check=True,
                                     capture_output=True, text=True).stdout.strip()
        check("Saved" in driver.page_source and heading_now == "Corner Shop",
              "a changed heading line reaches the tills' next Parameters fetch")

        # Revoking a till from its page.
        driver.get(base + "/tills")
        driver.find_element(By.CSS_SELECTOR, 'form[action="/tills/revoke"] input[value="TILL-B"]')
        driver.execute_script("""document.querySelectorAll('form[action="/tills/revoke"]')
            .forEach(function (f) { if (f.elements['name'].value !== 'TILL-B') f.remove(); });""")
        submit("/tills/revoke")
        listed = subprocess.run([args.server, "tills", "--db", db], capture_output=True,
                                text=True).stdout
        check("revoked" in driver.page_source and
              re.search(r"TILL-B\s+\S+Z\s+\S+Z", listed) and not re.search(r"TILL-A\s+\S+Z\s+\S+Z", listed),
              "a till is revoked from the tills page")

        for page_name, path in (("customers", "/customers"), ("customer_edit", None),
                                ("operators", "/operators"), ("settings", "/settings"),
                                ("tills", "/tills"), ("changes", "/changes")):
            if path is None:
                link = driver.find_element(By.CSS_SELECTOR, 'a[href^="/customers/edit?number="]')
                path = link.get_attribute("href")[len(base):]
            driver.get(base + path)
            check(driver.find_element(By.TAG_NAME, "h1").text != "", "the %s page opens" % page_name)
            shot(page_name)
        # A card number typed in is kept sealed and shown only by its last four.
        driver.get(base + "/customers/edit?number=1")
        driver.find_element(By.NAME, "card1").send_keys("4111111111111234")
        submit("/customers/save")
        page = driver.page_source
        exported = subprocess.run([args.server, "export-customers", "--db", db],
                                  capture_output=True, text=True).stdout
        check("Saved" in page and "************1234" in page and "4111111111111234" not in page and
              "4111111111111234" not in exported, "a card number is shown and exported masked only")
        shot("customer_saved")
        driver.get(base + "/changes")
        check("adjusted stock of item 101" in driver.page_source and "clerk" in driver.page_source
              and "4111111111111234" not in driver.page_source,
              "the changes are logged with the users' names")

        # Sign out: the session no longer opens pages.
        submit("/signout")
        status, _, _ = https.request("GET", "/items", cookie=session)
        check(status == 303, "after signing out the old session cookie opens nothing")

        # A new password ends the account's sessions; so does the account's removal.
        _, clerk = https.sign_in("clerk", PASSWORD)
        status, _, _ = https.request("GET", "/items", cookie=clerk)
        check(status == 200, "the clerk is signed in")
        subprocess.run([args.server, "web-user", "add", "--db", db, "clerk"], check=True,
                       input="another-password-1\n", text=True, capture_output=True)
        status, _, _ = https.request("GET", "/items", cookie=clerk)
        check(status == 303, "a new password ends the account's session")
        _, clerk = https.sign_in("clerk", "another-password-1")
        status, _, _ = https.request("GET", "/items", cookie=clerk)
        check(status == 200, "signed in with the new password")
        removed = subprocess.run([args.server, "web-user", "remove", "--db", db, "clerk"],
                                 text=True, capture_output=True)
        status, _, _ = https.request("GET", "/items", cookie=clerk)
        check(removed.returncode == 0 and status == 303,
              "web-user remove ends the removed account's session")
        again = subprocess.run([args.server, "web-user", "remove", "--db", db, "clerk"],
                               text=True, capture_output=True)
        check(again.returncode != 0 and "no back-office user" in again.stderr,
              "removing an account nobody has says so")
        subprocess.run([args.server, "web-user", "add", "--db", db, "clerk"], check=True,
                       input=PASSWORD + "\n", text=True, capture_output=True)

        # Five wrong passwords lock the name from this address, even against the right one.
        for i in range(5):
            driver.get(base + "/signin")
            driver.find_element(By.NAME, "user").send_keys("clerk")
            driver.find_element(By.NAME, "password").send_keys("wrong-%d" % i)
            submit("/signin")
        driver.get(base + "/signin")
        driver.find_element(By.NAME, "user").send_keys("clerk")
        driver.find_element(By.NAME, "password").send_keys(PASSWORD)
        submit("/signin")
        check("locked" in driver.page_source and driver.current_url.endswith("/signin"),
              "five wrong passwords lock the name from this address")
        shot("locked")
    finally:
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait(10)
        if args.pg_socket:
            subprocess.run(["psql", "-h", args.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                            "DROP DATABASE IF EXISTS %s WITH (FORCE)" % name],
                           capture_output=True)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

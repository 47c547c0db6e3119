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
from selenium.webdriver.support.ui import Select, WebDriverWait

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
        # The owner and the manager on the command line; the clerk from the Accounts page.
        for user, role in (("owner", "owner"), ("manager", "manager")):
            subprocess.run([args.server, "web-user", "add", "--db", db, user, "--role", role],
                           check=True, input=PASSWORD + "\n", text=True, capture_output=True)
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

        def lookup_price(item):
            out = subprocess.run([args.probe, "price", rpc, item], check=True,
                                 capture_output=True, text=True).stdout.split()
            return out[1]

        def price():
            out = subprocess.run([args.probe, "price", rpc, "101"], check=True,
                                 capture_output=True, text=True).stdout.split()
            return out[1]

        subprocess.run([args.probe, "sales", rpc, "1101"], check=True, capture_output=True)
        # TILL-A forwards what it sold while the server was away: the whisky (102) had none.
        forwarded = subprocess.run([args.probe, "forward", rpc, "102", os.path.join(tmp, "TILL-A")],
                                   check=True, capture_output=True, text=True).stdout.split()

        # Outside the browser: the certificate is the shop's; no session, no page.
        status, headers, body = https.request("GET", "/items")
        check(status == 303 and headers.get("Location", "").startswith("/signin?next=") and
              "Item" not in body,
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

        def phone_shot(name):
            # A phone-sized window: the page must not scroll sideways.
            driver.set_window_size(375, 667)
            wide = driver.execute_script(
                "return document.documentElement.scrollWidth - window.innerWidth")
            check(wide <= 0, "the %s page fits a 375 px wide window (%s px too wide)" % (name, wide))
            driver.save_screenshot(os.path.join(args.screenshots, "backoffice_%s_phone.png" % name))
            driver.set_window_size(1280, 1000)

        def sign_in_as(user):
            driver.get(base + "/signin")
            driver.find_element(By.NAME, "user").send_keys(user)
            driver.find_element(By.NAME, "password").send_keys(PASSWORD)
            submit("/signin")

        def nav_links():
            return [a.get_attribute("href")[len(base):]
                    for a in driver.find_elements(By.CSS_SELECTOR, "header nav a")]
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

        driver.get(base + "/items?q=101&by=number")
        check("/signin?next=" in driver.current_url, "the browser without a session lands on sign-in")
        shot("signin")

        driver.find_element(By.NAME, "user").send_keys("owner")
        driver.find_element(By.NAME, "password").send_keys(PASSWORD)
        submit("/signin")
        check(driver.current_url.endswith("/items?q=101&by=number"),
              "signed in, the page that was asked for opens")
        check(set(nav_links()) >= {"/sales", "/items", "/settings", "/tills", "/accounts"},
              "an owner's navigation has every page")
        driver.get(base + "/sales")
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
        # Each line's amount sits under its own heading, and the list is shown a page at a time.
        placed = driver.execute_script("""
            var row = document.querySelector('tr.lines');
            if (!row) return 'no line';
            var heads = Array.from(row.closest('table').querySelectorAll('th'));
            var col = heads.findIndex(function (th) { return th.textContent === 'Line amount'; });
            if (col < 0 || !row) return 'no heading or no line';
            var at = 0, cells = row.children;
            for (var i = 0; i < cells.length; i++) {
              if (at === col) return cells[i].textContent;
              at += cells[i].colSpan;
            }
            return 'none';""")
        check(re.match(r"^-?\d+\.\d\d$", placed or ""),
              "a sale line's amount is under the Line amount heading (%s)" % placed)
        count = driver.find_element(By.CSS_SELECTOR, "main p.count").text
        total = int(count.split()[0])
        shown = driver.execute_script("""
            var row = document.querySelector('tr.lines');
            return row ? row.closest('table').querySelectorAll('tr:not(.lines) td:first-child').length
                       : -1;""")
        check(shown == min(total, 100), "the day's list shows at most 100 transactions a page (%s)" % count)
        if total > 100:
            driver.find_element(By.CSS_SELECTOR, "nav.pager a[rel=next]").click()
            check("Page 2 of" in driver.page_source, "the next page of the day's transactions opens")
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

        # This week's report: its charts drawn, the day report per till, each table as CSV.
        driver.get(base + "/reports?period=week")
        painted = driver.execute_script("""
            if (typeof Chart === 'undefined') return -1;
            return ['chart-days', 'chart-hours', 'chart-payments'].map(function (id) {
              var c = document.getElementById(id);
              var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, n = 0;
              for (var i = 3; i < d.length; i += 4) if (d[i] !== 0) n++;
              return n;
            }).reduce(function (a, b) { return Math.min(a, b); });""")
        check(painted > 500, "the report's three charts are drawn (%s painted pixels at least)" % painted)
        tills = driver.execute_script("""
            return Array.from(document.querySelectorAll('table[data-table="tills"] tr'))
                .slice(1).map(function (r) { return r.cells[0].textContent; });""")
        check("TILL2" in tills, "the week's report lists its tills (%s)" % tills)
        shot("reports_week")
        driver.set_window_size(375, 667)
        shot("reports_week_phone")
        driver.set_window_size(1280, 1000)
        href = driver.find_element(By.CSS_SELECTOR, 'a[href^="/reports/items.csv"]').get_attribute("href")
        status, headers, csv_body = https.request(
            "GET", href[len(base):], cookie="orvo_session=" + driver.get_cookie("orvo_session")["value"])
        check(status == 200 and headers.get("Content-Type", "").startswith("text/csv") and
              csv_body.startswith("Item,Description,Category,Sold,Refunded,Takings"),
              "the report's item table downloads as CSV")
        driver.get(base + "/reports?period=day")
        body = driver.find_element(By.TAG_NAME, "main").text
        check("Day report per till" in body and "First number" in body,
              "today's report holds the day report per till")
        shot("reports_day")
        pdf_href = driver.find_element(By.LINK_TEXT, "Day report as PDF").get_attribute("href")
        conn = http.client.HTTPSConnection("127.0.0.1", web_port, context=https.ctx, timeout=10)
        conn.request("GET", pdf_href[len(base):], headers={
            "Cookie": "orvo_session=" + driver.get_cookie("orvo_session")["value"]})
        res = conn.getresponse()
        pdf_bytes = res.read()
        conn.close()
        pdf_path = os.path.join(args.screenshots, "backoffice_day_report.pdf")
        with open(pdf_path, "wb") as f:
            f.write(pdf_bytes)
        pdf_text = subprocess.run(["pdftotext", "-layout", pdf_path, "-"], capture_output=True,
                                  text=True).stdout
        check(res.status == 200 and pdf_bytes.startswith(b"%PDF-") and "Day report of" in pdf_text
              and "TILL2" in pdf_text, "the day report downloads as a PDF with the tills' figures")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", pdf_path,
                        os.path.join(args.screenshots, "backoffice_day_report_pdf")])
        driver.get(base + "/reports?from=2026-12-31&to=2026-12-01")
        check("ends before it starts" in driver.page_source, "a period ending before it starts is refused")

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
        status, other = https.sign_in("manager", PASSWORD)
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
            f.write('5400,"=HYPERLINK(""http://x"",""y"")",1.50,3\n')  # a formula-like text
        driver.get(base + "/items/import")
        shot("import")
        driver.find_element(By.NAME, "file").send_keys(csv_path)
        submit("/items/import")
        WebDriverWait(driver, 20).until(lambda d: "items imported" in d.page_source)
        check("401 items imported" in driver.page_source, "a CSV of 401 items is imported")
        shot("import_done")

        # The download for spreadsheets runs no formula there; the command line's export keeps
        # the text exactly.
        status, _, exported = https.request("GET", "/items/export.csv", cookie=session)
        row = [line for line in exported.splitlines() if line.startswith("5400,")]
        check(status == 200 and len(row) == 1 and
              row[0].startswith('5400,"\'=HYPERLINK(""http://x"",""y"")"'),
              "the web's CSV download makes a formula cell text")
        plain = subprocess.run([args.server, "export-items", "--db", db], check=True,
                               capture_output=True, text=True).stdout
        check('5400,"=HYPERLINK(""http://x"",""y"")"' in plain,
              "export-items keeps the same text exactly")

        # Search: any part of a description, any case, counted and paged, sorted by a heading.
        driver.get(base + "/items")
        driver.find_element(By.NAME, "q").send_keys("PORTED item 53")
        submit("/items")
        count = driver.find_element(By.CSS_SELECTOR, "p.count").text
        numbers = [a.text for a in driver.find_elements(By.CSS_SELECTOR, "tbody a[href^='/items/edit']")]
        check(count.startswith("100 items match") and len(numbers) == 50 and numbers[0] == "5300",
              "part of a description finds all 100 items, 50 a page (%s)" % count)
        shot("items_search")
        phone_shot("items_search")
        driver.find_element(By.CSS_SELECTOR, "nav.pager a[rel=next]").click()
        numbers = [a.text for a in driver.find_elements(By.CSS_SELECTOR, "tbody a[href^='/items/edit']")]
        check(numbers[:1] == ["5350"] and numbers[-1:] == ["5399"] and "Page 2 of 2" in
              driver.page_source, "the next page holds the other 50")
        driver.find_element(By.LINK_TEXT, "Retail").click()
        driver.find_element(By.PARTIAL_LINK_TEXT, "Retail").click()  # again: highest first
        prices = [td.text for td in driver.find_elements(By.CSS_SELECTOR, "td[data-label=Retail]")]
        check(prices and prices[0] == "1.99" and "/items?q=PORTED" in driver.current_url,
              "sorted by price, highest first, the search kept (%s)" % prices[:3])
        Select(driver.find_element(By.NAME, "category")).select_by_value("4")
        submit("/items")
        check("No items match" in driver.page_source, "the category filter leaves out the others")

        # Many items at once: a preview, then one logged change.
        driver.get(base + "/items/bulk?q=imported+item+51")
        Select(driver.find_element(By.NAME, "change")).select_by_value("percent")
        driver.find_element(By.NAME, "value").send_keys("10")
        old = driver.find_element(By.TAG_NAME, "html")
        driver.find_element(By.CSS_SELECTOR, 'button[name="preview"]').click()
        WebDriverWait(driver, 15).until(gone(old))
        text = driver.find_element(By.TAG_NAME, "main").text
        check("100 items" in text and re.search(r"5140\s+Imported item 5140\s+1\.40\s+1\.54", text),
              "the preview shows each price before and after a 10 % rise")
        shot("items_bulk")
        phone_shot("items_bulk")
        submit("/items/bulk/apply")
        check("100 items changed" in driver.page_source and lookup_price("5150") == "1.65" and
              lookup_price("5199") == "2.19", "the rise reaches the tills, rounded to the cent")
        driver.get(base + "/items/bulk?q=imported+item+52&change=category&value=4&preview=1")
        submit("/items/bulk/apply")
        driver.get(base + "/items?q=imported+item+52&category=4")
        check("100 items match" in driver.page_source, "a hundred items moved to another category")
        driver.get(base + "/items/bulk?q=imported+item+53&change=price&value=1.234&preview=1")
        check("cannot be made" in driver.page_source and "more than two decimals" in driver.page_source
              and not driver.find_elements(By.CSS_SELECTOR, 'form[action="/items/bulk/apply"]'),
              "a price the tills cannot hold is refused in the preview")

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
        rate.send_keys("17.5")
        submit("/settings/save")
        heading_now = subprocess.run([args.probe, "heading", rpc], check=True,
                                     capture_output=True, text=True).stdout.strip()
        check("Saved" in driver.page_source and heading_now == "Corner Shop",
              "a changed heading line reaches the tills' next Parameters fetch")

        # Revoking a till from its page.
        driver.get(base + "/tills")
        text = driver.find_element(By.TAG_NAME, "main").text
        check("Connected now" in text and "Last sale" in text and
              re.search(r"TILL-B\s+No\s+none", text),
              "the tills page shows whether each till is connected and its last sale")
        status, _, _ = https.request("POST", "/tills/revoke", urllib.parse.urlencode(
            {"csrf": re.search(r'name="csrf" value="([0-9a-f]+)"', driver.page_source).group(1),
             "name": "TILL-B"}), session, "application/x-www-form-urlencoded")
        listed = subprocess.run([args.server, "tills", "--db", db], capture_output=True,
                                text=True).stdout
        check(status == 422 and not re.search(r"TILL-B\s+\S+Z\s+\S+Z", listed),
              "a revoke posted without its confirmation changes nothing")
        driver.find_element(By.CSS_SELECTOR, 'a[href="/tills/revoke?name=TILL-B"]').click()
        check("Revoking a till means" in driver.page_source, "revoking asks first and says what it means")
        shot("till_revoke")
        phone_shot("till_revoke")
        submit("/tills/revoke")
        listed = subprocess.run([args.server, "tills", "--db", db], capture_output=True,
                                text=True).stdout
        check("revoked" in driver.page_source and
              re.search(r"TILL-B\s+\S+Z\s+\S+Z", listed) and not re.search(r"TILL-A\s+\S+Z\s+\S+Z", listed),
              "a till is revoked from the tills page")

        driver.get(base + "/offline-sales")
        page = driver.page_source
        check("2 offline sales" in page and "TILL-A" in page and
              'data-label="Stock now">-42<' in page,
              "the offline sales page lists TILL-A's two forwarded sales and the whisky at -42")
        shot("offline_sales")
        phone_shot("offline_sales")
        driver.find_element(By.CSS_SELECTOR,
                            'a[href="/offline-sales/sale?number=%s"]' % forwarded[0]).click()
        page = driver.page_source
        check("Price as sold" in page and 'data-label="Item\'s price now">34.00<' in page and
              'data-label="Price as sold">0.75<' in page,
              "an offline sale shows its price as sold beside the item's price now")
        shot("offline_sale")
        driver.get(base + "/tills")
        check("2 waiting, oldest " in driver.page_source,
              "the tills page shows what TILL-A still holds")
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
        check("adjusted stock of item 101" in driver.page_source and "manager" in driver.page_source
              and "4111111111111234" not in driver.page_source,
              "the changes are logged with the users' names")

        # Operators: added, renamed, removed after confirming; the permissions in words.
        driver.get(base + "/operators")
        driver.find_element(By.NAME, "number").send_keys("50")
        driver.find_element(By.NAME, "name").send_keys("Temp Till")
        driver.find_element(By.NAME, "pin").send_keys("4321")
        submit("/operators/save")
        driver.get(base + "/operators?number=50")
        field = driver.find_element(By.NAME, "name")
        field.clear()
        field.send_keys("Temp Two")
        submit("/operators/save")
        text = driver.find_element(By.TAG_NAME, "main").text
        check(re.search(r"50\s+Temp Two", text) and "Every operator may give refunds" in text and
              "Only operators 1 and 2 may" not in text.replace("Operators 1 and 2 hold", ""),
              "an operator is added and renamed; the permissions are in words")
        shot("operators_edit")
        phone_shot("operators_edit")
        driver.find_element(By.NAME, "confirm").click()
        submit("/operators/remove")
        text = driver.find_element(By.TAG_NAME, "main").text
        check("Operator 50 was removed" in text and "Temp Two" not in text,
              "an operator is removed after its confirmation")

        # Accounts: the owner makes a clerk's account from the web, refuses a mistyped one,
        # removes one after confirming, and cannot leave the shop without an owner.
        driver.get(base + "/accounts")
        shot("accounts")
        phone_shot("accounts")

        def add_account(name, role, password, again):
            driver.get(base + "/accounts")
            driver.find_element(By.NAME, "name").send_keys(name)
            Select(driver.find_element(By.NAME, "role")).select_by_value(role)
            driver.find_element(By.NAME, "password").send_keys(password)
            driver.find_element(By.NAME, "password2").send_keys(again)
            submit("/accounts/add")
            return driver.find_element(By.TAG_NAME, "main").text

        text = add_account("clerk", "clerk", PASSWORD, PASSWORD)
        check("The account was added" in text and re.search(r"clerk\s+Clerk\s+Active", text),
              "an owner adds a clerk's account from the web")
        text = add_account("temp", "manager", PASSWORD, PASSWORD + "x")
        check("differ" in text and "Nothing was saved" in text and "temp" not in
              driver.find_element(By.TAG_NAME, "table").text,
              "two different passwords add no account")
        shot("accounts_refused")
        add_account("temp", "manager", PASSWORD, PASSWORD)
        driver.get(base + "/accounts/edit?name=temp")
        shot("account_edit")
        phone_shot("account_edit")
        # The browser itself asks for the confirming tick first.
        driver.find_element(By.CSS_SELECTOR,
                            'form[action="/accounts/remove"] button[type="submit"]').click()
        time.sleep(0.5)
        check(driver.current_url.endswith("/accounts/edit?name=temp"),
              "removing is not sent without its confirmation")
        driver.find_element(By.NAME, "confirm").click()
        submit("/accounts/remove")
        check("was removed" in driver.page_source and "temp" not in
              driver.find_element(By.TAG_NAME, "table").text, "an account is removed once confirmed")
        driver.get(base + "/accounts/edit?name=owner")
        Select(driver.find_element(By.NAME, "role")).select_by_value("manager")
        submit("/accounts/save")
        check("at least one owner" in driver.page_source,
              "the only owner cannot make itself a manager")
        listed = subprocess.run([args.server, "web-user", "--db", db], capture_output=True,
                                text=True).stdout
        check(re.search(r"^clerk\s+clerk$", listed, re.M) and
              re.search(r"^owner\s+owner$", listed, re.M) and "temp" not in listed,
              "web-user lists the accounts with their roles")

        # Sign out: the session no longer opens pages, and the page says so.
        submit("/signout")
        check("You are signed out." in driver.page_source, "signing out says so")
        status, _, _ = https.request("GET", "/items", cookie=session)
        check(status == 303, "after signing out the old session cookie opens nothing")

        # A clerk looks items up but changes nothing, even by posting directly.
        sign_in_as("clerk")
        links = nav_links()
        check(driver.current_url.endswith("/items") and "/items" in links and "/customers" in links
              and not set(links) & {"/sales", "/settings", "/tills", "/accounts", "/operators"},
              "a clerk lands on the items and sees only the pages a clerk may open")
        driver.get(base + "/items/edit?number=101")
        check(not driver.find_elements(By.CSS_SELECTOR, 'form[action="/items/save"]') and
              "4.10" in driver.page_source, "a clerk sees an item's values without a form")
        shot("clerk_item")
        driver.get(base + "/items?q=imported+ITEM+5001")
        check("1 item match" in driver.page_source and "5001" in driver.page_source,
              "a clerk finds an item by part of its description")
        phone_shot("clerk_item")
        # Stock: an item's history of sales, refunds and adjustments, and the low-stock list.
        driver.get(base + "/items/stock-history?number=1101")
        text = driver.find_element(By.TAG_NAME, "main").text
        check(re.search(r"Sale \d+\s+TILL2, operator 2\s+-1", text) and
              re.search(r"Refund \d+\s+TILL1, operator 1\s+\+1", text) and
              re.search(r"Sale \d+\s+TILL2, operator 3\s+-5", text),
              "an item's stock history lists its sales and refund with the till and operator")
        shot("stock_history")
        phone_shot("stock_history")
        stock_1101 = re.search(r"(-?\d+) in stock now", text).group(1)
        driver.get(base + "/items/stock-history?number=101")
        check(re.search(r"Adjustment\s+owner\s+-2\s+broken in the store room",
                        driver.find_element(By.TAG_NAME, "main").text),
              "the history holds the adjustment with its user and reason")
        driver.get(base + "/items/low-stock")
        field = driver.find_element(By.NAME, "level")
        field.send_keys(stock_1101)
        submit("/items/low-stock")
        rows = [td.text for td in driver.find_elements(By.CSS_SELECTOR, "td[data-label=Stock]")]
        check(rows and all(int(v) <= int(stock_1101) for v in rows) and
              ">1101<" in driver.page_source,
              "the low-stock list at a level the user sets (%d items)" % len(rows))
        shot("low_stock")
        phone_shot("low_stock")
        _, clerk = https.sign_in("clerk", PASSWORD)
        status, headers, csv_text = https.request("GET", "/items/low-stock.csv?level=" + stock_1101,
                                                  cookie=clerk)
        lines = csv_text.strip().splitlines()
        check(status == 200 and lines[0].startswith("number,description,stock") and
              len(lines) == len(rows) + 1 and "low-stock.csv" in headers.get("Content-Disposition", ""),
              "the low-stock list downloads as CSV")
        clerk_csrf = re.search(r'name="csrf" value="([0-9a-f]+)"',
                               https.request("GET", "/items", cookie=clerk)[2]).group(1)
        fields = form_fields(https.request("GET", "/items/edit?number=101", cookie=session)[2])
        for path, body in (("/items/save", dict(fields, retail_price="0.01")),
                           ("/items/stock", {"number": "101", "delta": "50", "reason": "x"}),
                           ("/settings/save", {"heading1": "Clerk's shop"}),
                           ("/accounts/add", {"name": "sneaky", "role": "owner",
                                              "password": PASSWORD, "password2": PASSWORD})):
            body["csrf"] = clerk_csrf
            status, _, page = https.request("POST", path, urllib.parse.urlencode(body), clerk,
                                            "application/x-www-form-urlencoded")
            check(status == 403 and "Nothing was changed" in page,
                  "a clerk's direct POST to %s is refused" % path)
        listed = subprocess.run([args.server, "web-user", "--db", db], capture_output=True,
                                text=True).stdout
        check(price() == "4.10" and "sneaky" not in listed,
              "the clerk's refused posts changed nothing")
        driver.get(base + "/settings")
        check("Refused" in driver.page_source and "only an owner" in driver.page_source,
              "a clerk opening the settings page is refused")
        shot("refused")
        submit("/signout")

        # A manager: items and reports, not the owner's pages.
        sign_in_as("manager")
        links = nav_links()
        check(driver.current_url.endswith("/sales") and {"/sales", "/items", "/changes"} <= set(links)
              and not set(links) & {"/settings", "/tills", "/accounts"},
              "a manager sees the sales and items but not settings, tills or accounts")
        driver.get(base + "/operators")
        check(not driver.find_elements(By.CSS_SELECTOR, 'form[action="/operators/save"]') and
              "may give refunds" in driver.page_source,
              "a manager sees the operators and their permissions but no form")
        _, manager = https.sign_in("manager", PASSWORD)
        manager_csrf = re.search(r'name="csrf" value="([0-9a-f]+)"',
                                 https.request("GET", "/items", cookie=manager)[2]).group(1)
        status, _, _ = https.request("POST", "/tills/revoke", urllib.parse.urlencode(
            {"csrf": manager_csrf, "name": "TILL-A"}), manager,
            "application/x-www-form-urlencoded")
        listed = subprocess.run([args.server, "tills", "--db", db], capture_output=True,
                                text=True).stdout
        check(status == 403 and not re.search(r"TILL-A\s+\S+Z\s+\S+Z", listed),
              "a manager's direct POST revoking a till is refused")

        # Retiring a sold item: the tills find it no more, its sales stay; it comes back.
        def lookup(item):
            out = subprocess.run([args.probe, "price", rpc, item], capture_output=True,
                                 text=True)
            number = out.stdout.split()[0] if out.returncode == 0 and out.stdout else "0"
            return "none" if number == "0" else number  # not found: an empty record

        check(lookup("1101") == "1101", "the sold item is found before it is retired")
        driver.get(base + "/items/edit?number=1101")
        driver.find_element(By.LINK_TEXT, "Delete it").click()
        check("has been sold" in driver.page_source and
              not driver.find_elements(By.CSS_SELECTOR, 'form[action="/items/delete"]'),
              "an item that sold cannot be deleted")
        status, _, _ = https.request("POST", "/items/delete", urllib.parse.urlencode(
            {"csrf": manager_csrf, "number": "1101", "confirm": "yes"}), manager,
            "application/x-www-form-urlencoded")
        check(status == 409 and lookup("1101") == "1101",
              "a direct POST deleting a sold item is refused")
        driver.find_element(By.LINK_TEXT, "Retire the item").click()
        shot("item_retire")
        phone_shot("item_retire")
        submit("/items/retire")
        check("tills no longer find it" in driver.page_source and lookup("1101") == "none",
              "a retired item is not found by the tills' lookup")
        sales = subprocess.run([args.server, "transactions", "--db", db, "--lines", "--limit",
                                "0"], capture_output=True, text=True).stdout
        check("1101" in sales, "the retired item's sales stay")
        shot("items_retired")
        phone_shot("items_retired")
        submit("/items/restore")
        check("tills find it again" in driver.page_source and lookup("1101") == "1101",
              "a retired item is brought back")
        driver.get(base + "/items/delete?number=5000")
        shot("item_delete")
        submit("/items/delete")
        check("Item 5000 was deleted" in driver.page_source and lookup("5000") == "none",
              "an item that never sold is deleted after its confirmation")
        submit("/signout")

        # Disabled on the command line: the clerk's open session ends at its next request.
        subprocess.run([args.server, "web-user", "set", "--db", db, "clerk", "--disable"],
                       check=True, capture_output=True)
        status, _, _ = https.request("GET", "/items", cookie=clerk)
        check(status == 303, "disabling an account ends its open session")
        check(https.sign_in("clerk", PASSWORD)[0] == 401, "a disabled account cannot sign in")
        subprocess.run([args.server, "web-user", "set", "--db", db, "clerk", "--enable"],
                       check=True, capture_output=True)
        # A new role on the command line counts from the next request; a removed account's
        # session ends.
        _, clerk = https.sign_in("clerk", PASSWORD)
        check(https.request("GET", "/sales", cookie=clerk)[0] == 403, "a clerk may not open the sales")
        subprocess.run([args.server, "web-user", "set", "--db", db, "clerk", "--role", "manager"],
                       check=True, capture_output=True)
        check(https.request("GET", "/sales", cookie=clerk)[0] == 200,
              "made a manager on the command line, the same session opens the sales")
        subprocess.run([args.server, "web-user", "set", "--db", db, "clerk", "--role", "clerk"],
                       check=True, capture_output=True)
        removed = subprocess.run([args.server, "web-user", "remove", "--db", db, "manager"],
                                 capture_output=True, text=True)
        listed = subprocess.run([args.server, "web-user", "--db", db], capture_output=True,
                                text=True).stdout
        check(removed.returncode == 0 and "manager" not in listed and
              https.request("GET", "/items", cookie=manager)[0] == 303,
              "web-user remove ends the account and its open session")
        bad = subprocess.run([args.server, "web-user", "set", "--db", db, "nobody", "--disable"],
                             capture_output=True, text=True)
        check(bad.returncode == 2 and "no back-office user" in bad.stderr,
              "web-user set of an unknown name is refused")

        # Five wrong passwords lock the account, even against the right one.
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

#!/usr/bin/env python3
"""Customers' accounts in a real browser (headless Chromium through Selenium) against a real
orvo-server: a till's sale on account, a clerk taking a payment (a refused amount first), the
clerk's correction refused on the server, a manager's correction, the statement printed as the
browser prints it and as the server's PDF, and the customers' CSV out and back through the
preview. Screenshots at desktop and phone size go to the test output folder."""
import argparse
import base64
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from back_office_browser_test import Https  # noqa: E402  the harness's HTTPS client

PASSWORD = "correct-horse-battery"
failures = []
passed = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    (passed if ok else failures).append(what)


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          text=True).stdout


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
    tmp = tempfile.mkdtemp(prefix="orvo-accounts-")
    shop = os.path.join(tmp, "shop")
    db = os.path.join(shop, "shop.db")
    files = db
    name = "accounts_%d" % os.getpid()
    server = None
    driver = None
    try:
        subprocess.run([args.server, "demo", shop], check=True, capture_output=True)
        if args.pg_socket:
            subprocess.run(["psql", "-h", args.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                            "CREATE DATABASE " + name], check=True, capture_output=True)
            pg = "postgresql:///%s?host=%s&user=orvo" % (name, args.pg_socket)
            os.environ["ORVO_SHOP_FILES"] = files
            subprocess.run([args.server, "migrate", "--from", db, "--to", pg], check=True,
                           capture_output=True)
            db = pg
            print("the shop is on PostgreSQL: " + pg, flush=True)
        for user, role in (("manager", "manager"), ("clerk", "clerk")):
            subprocess.run([args.server, "web-user", "add", "--db", db, user, "--role", role],
                           check=True, input=PASSWORD + "\n", text=True, capture_output=True)
        log = open(os.path.join(tmp, "server.log"), "w")
        server = subprocess.Popen([args.server, "serve", "--db", db, "--listen", "127.0.0.1:0",
                                   "--allow-plain", "127.0.0.1/32", "--web", "127.0.0.1:0"],
                                  stdout=subprocess.PIPE, stderr=log, text=True)
        rpc_line = server.stdout.readline()
        web_line = server.stdout.readline()
        rpc = "127.0.0.1:" + re.search(r"on 127\.0\.0\.1:(\d+)", rpc_line).group(1)
        web_port = int(re.search(r"https://127\.0\.0\.1:(\d+)/", web_line).group(1))
        base = "https://127.0.0.1:%d" % web_port
        https = Https(web_port, files + ".ca.pem")

        # A till puts 8.50 on the account of customer 3 (CORNER CAFE, 156.20 owed).
        subprocess.run([args.probe, "credit", rpc, "1101", "3"], check=True, capture_output=True)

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
            driver.save_screenshot(os.path.join(args.screenshots, "accounts_%s.png" % name))

        def phone_shot(name, anchor=None):
            # A phone-sized window: the page must not scroll sideways; the shot shows `anchor`.
            driver.set_window_size(375, 667)
            wide = driver.execute_script(
                "return document.documentElement.scrollWidth - window.innerWidth")
            if anchor:
                driver.execute_script("document.getElementById(arguments[0]).scrollIntoView()",
                                      anchor)
            check(wide <= 0, "the %s page fits a 375 px wide window (%s px too wide)" % (name, wide))
            driver.save_screenshot(os.path.join(args.screenshots, "accounts_%s_phone.png" % name))
            driver.set_window_size(1280, 1000)

        def submit(form_action):
            old = driver.find_element(By.TAG_NAME, "html")

            def gone(_):
                try:
                    old.is_enabled()
                    return False
                except Exception:  # stale: the answer's page is there
                    return True
            driver.find_element(By.CSS_SELECTOR,
                                'form[action="%s"] button[type="submit"]' % form_action).click()
            WebDriverWait(driver, 15).until(gone)

        def sign_in_as(user):
            driver.delete_all_cookies()
            driver.get(base + "/signin")
            driver.find_element(By.NAME, "user").send_keys(user)
            driver.find_element(By.NAME, "password").send_keys(PASSWORD)
            submit("/signin")

        def balance_shown():
            return driver.find_element(By.ID, "balance").text

        def typed(name, text, form):
            field = driver.find_element(By.CSS_SELECTOR, 'form[action="%s"] [name="%s"]'
                                        % (form, name))
            field.clear()
            field.send_keys(text)

        # The clerk finds the customer and takes a payment by cheque.
        sign_in_as("clerk")
        driver.get(base + "/customers?q=corner")
        driver.find_element(By.LINK_TEXT, "3").click()
        check(balance_shown() == "164.70", "the sale on account is in the balance (%s)"
              % balance_shown())
        page = driver.page_source
        check('action="/customers/payment"' in page and 'action="/customers/correction"'
              not in page and 'action="/customers/save"' not in page,
              "a clerk's customer page has the payment form only")
        Select(driver.find_element(By.NAME, "form")).select_by_value("cheque")
        typed("amount", "50,00", "/customers/payment")
        typed("note", "cheque 004411", "/customers/payment")
        submit("/customers/payment")
        page = driver.page_source
        check("use a point for the cents" in page and "nothing was changed" in page and
              balance_shown() == "164.70", "an amount typed with a comma is refused, nothing changed")
        check(driver.find_element(By.NAME, "amount").get_attribute("value") == "50,00",
              "the refused amount stays in the form")
        shot("payment_refused")
        typed("amount", "50.00", "/customers/payment")
        submit("/customers/payment")
        page = driver.page_source
        check("The payment is stored; the balance is now 114.70." in page and
              balance_shown() == "114.70", "the clerk's payment of 50.00 lowers the balance")
        history = driver.find_element(By.ID, "history").text
        check("Payment (cheque)" in history and "cheque 004411 (by clerk)" in history and
              "Sale on account" in history, "the balance history shows the payment and the sale")
        shot("customer_clerk")
        phone_shot("customer_clerk", "account")

        # The clerk's correction, posted directly with a valid session and token: refused.
        status, cookie = https.sign_in("clerk", PASSWORD)
        _, _, page = https.request("GET", "/customers/edit?number=3", cookie=cookie)
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
        body = urllib.parse.urlencode({"csrf": token, "number": "3", "amount": "-100",
                                       "reason": "write off"})
        status, _, page = https.request("POST", "/customers/correction", body, cookie,
                                        "application/x-www-form-urlencoded")
        check(status == 403, "a clerk's correction posted directly is refused (%s)" % status)
        driver.refresh()
        check(balance_shown() == "114.70", "the refused correction changed nothing")
        # A clerk may not export the customers either.
        status, _, _ = https.request("GET", "/customers/export.csv", cookie=cookie)
        check(status == 403, "a clerk may not export the customers (%s)" % status)

        # The manager corrects the balance and prints the month's statement.
        sign_in_as("manager")
        driver.get(base + "/customers/edit?number=3")
        typed("amount", "-4.70", "/customers/correction")
        typed("reason", "rounding agreed", "/customers/correction")
        submit("/customers/correction")
        check("The correction is stored; the balance is now 110.00." in driver.page_source,
              "the manager's correction of -4.70 is stored")
        shot("customer_manager")
        driver.find_element(By.LINK_TEXT, "Statement").click()
        check(driver.find_element(By.ID, "opening").text == "156.20" and
              driver.find_element(By.ID, "closing").text == "110.00",
              "the month's statement opens at 156.20 and closes at the balance, 110.00")
        rows = [r.text for r in driver.find_elements(By.CSS_SELECTOR, "#statement tbody tr")]
        check(len(rows) == 5 and "Sale on account" in rows[1] and "164.70" in rows[1] and
              "Payment (cheque)" in rows[2] and "114.70" in rows[2] and
              "Correction" in rows[3] and "110.00" in rows[3],
              "each entry in order with its running balance (%s)" % rows)
        shot("statement")
        phone_shot("statement", "statement")
        # As the browser prints it: the menu and the forms are left out.
        printed = driver.execute_cdp_cmd("Page.printToPDF", {"printBackground": False})
        print_path = os.path.join(args.screenshots, "accounts_statement_printed.pdf")
        with open(print_path, "wb") as f:
            f.write(base64.b64decode(printed["data"]))
        text = pdf_text(print_path)
        check("Closing balance" in text and "110.00" in text and "Sign out" not in text and
              "Show" not in text, "the printed page has the statement without the menu or forms")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", print_path,
                        os.path.join(args.screenshots, "accounts_statement_printed")])
        # The server's PDF of the same period.
        href = driver.find_element(By.LINK_TEXT, "PDF").get_attribute("href")
        session = "orvo_session=" + driver.get_cookie("orvo_session")["value"]
        conn = http.client.HTTPSConnection("127.0.0.1", web_port, context=https.ctx, timeout=10)
        conn.request("GET", href[len(base):], headers={"Cookie": session})
        res = conn.getresponse()
        pdf_bytes = res.read()
        conn.close()
        pdf_path = os.path.join(args.screenshots, "accounts_statement.pdf")
        with open(pdf_path, "wb") as f:
            f.write(pdf_bytes)
        text = pdf_text(pdf_path)
        check(res.status == 200 and pdf_bytes.startswith(b"%PDF-") and
              "Statement of account" in text and "CORNER CAFE" in text and "156.20" in text and
              "110.00" in text and "rounding agreed" in text,
              "the statement downloads as a PDF with the same figures")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", pdf_path,
                        os.path.join(args.screenshots, "accounts_statement_pdf")])

        # The customers out as CSV, a name changed, back through the preview.
        driver.get(base + "/customers")
        href = driver.find_element(By.LINK_TEXT, "Export CSV").get_attribute("href")
        status, headers, csv_text = https.request("GET", href[len(base):], cookie=session)
        check(status == 200 and headers.get("Content-Type", "").startswith("text/csv") and
              "CORNER CAFE" in csv_text, "the customers download as CSV")
        csv_path = os.path.join(tmp, "customers.csv")
        with open(csv_path, "w", newline="") as f:
            f.write(csv_text.replace("CORNER CAFE", "CORNER CAFE & BAR", 1))
        driver.find_element(By.LINK_TEXT, "Import CSV").click()
        driver.find_element(By.NAME, "file").send_keys(csv_path)
        submit("/customers/import")
        check("0 new customer(s), 1 known customer(s) replaced" in driver.page_source,
              "the preview names the one changed customer")
        shot("import_preview")
        phone_shot("import_preview")
        submit("/customers/import/apply")
        check("0 customer(s) added, 1 replaced" in driver.page_source, "the import is stored")
        driver.get(base + "/customers/edit?number=3")
        check(balance_shown() == "110.00" and "CORNER CAFE &amp; BAR" in driver.page_source,
              "the import changed the name and kept the account's balance")
        driver.get(base + "/changes")
        changes = driver.find_element(By.TAG_NAME, "main").text
        check("took a payment of 50.00 (cheque) from customer 3" in changes and
              "corrected the balance of customer 3 by -4.70" in changes and
              "imported customers from a CSV file" in changes,
              "the change log names the payment, the correction and the import")
    finally:
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait(timeout=20)
        if args.pg_socket:
            subprocess.run(["psql", "-h", args.pg_socket, "-U", "orvo", "-d", "postgres", "-qc",
                            "DROP DATABASE IF EXISTS " + name], capture_output=True)
        shutil.rmtree(tmp, ignore_errors=True)
    print("%d passed, %d failed" % (len(passed), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

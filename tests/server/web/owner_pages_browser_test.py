#!/usr/bin/env python3
"""The owner's pages in a real browser against a real orvo-server: the settings in the owner's
words reaching the tills, operators' PINs cleared and their permissions switched, the change
log filtered, signing in to the page asked for, and every page on a phone-sized window. Each
refusal of a right is also posted directly, and checked on the server."""
import argparse
import csv
import io
import os
import re
import sys
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from browser_shop import DESKTOP, PHONE, Checks, Shop

check = Checks()


def setting_names(shop):
    """Every setting's internal name, from the command line's list."""
    _, out, _ = shop.cli("settings")
    return [line.split(" = ")[0] for line in out.splitlines() if " = " in line]


def settings_cases(shop):
    shop.sign_in_as("owner", "/settings")
    check(shop.path() == "/settings", "the owner signs in straight to the settings page")
    legends = [e.text for e in shop.driver.find_elements(By.CSS_SELECTOR, "form.settings legend")]
    check(legends == ["Shop", "Taxes", "Receipts and invoices", "Till behaviour", "Security"],
          "the settings are grouped as an owner thinks of them (%s)" % legends)
    text = shop.main_text()
    names = setting_names(shop)
    shown = [n for n in names if re.search(r"\b%s\b" % re.escape(n), text)]
    check(len(names) > 100 and not shown,
          "no internal setting name is on the page (%d names, shown: %s)" % (len(names), shown))
    stored = re.search(r"^tax1_rate = (\d+) ", shop.cli("settings")[1], re.M).group(1)
    rate = shop.driver.find_element(By.NAME, "tax1_rate").get_attribute("value")
    check(float(rate) * 100 == int(stored) and "17.5 means 17.5 %" in text,
          "the stored tax rate %s shows as the percent people use (%s)" % (stored, rate))
    check(shop.driver.find_element(By.NAME, "initial_till").get_attribute("value") == "100.00",
          "the opening cash shows as an amount")
    shop.shot("settings_grouped")
    shop.shot("settings_grouped", PHONE)
    shop.driver.set_window_size(*DESKTOP)

    # Table of typed values: each good one reaches the tills in the record's own units.
    for typed, stored in (("17.5", "1750"), ("20", "2000"), ("0.25 %", "25"), ("8,5", "850")):
        shop.get("/settings")
        shop.fill("tax1_rate", typed)
        shop.submit("/settings/save")
        check("Saved" in shop.main_text() and shop.parameters()["tax1_rate"] == stored,
              "a tax rate typed \"%s\" reaches the tills as %s hundredths of a percent"
              % (typed, stored))
    shop.get("/settings")
    check(shop.driver.find_element(By.NAME, "tax1_rate").get_attribute("value") == "8.5",
          "the saved rate comes back as typed")
    # Refused values: nothing of the form is saved, and the message uses the plain label.
    for field, typed in (("tax1_rate", "abc"), ("tax1_rate", "101"), ("tax1_rate", "17.555"),
                         ("initial_till", "12.345"), ("heading1", "Caf\u0107")):
        shop.get("/settings")
        shop.fill("heading2", "Never saved")
        shop.fill(field, typed)
        shop.submit("/settings/save")
        text = shop.main_text()
        check("Nothing was saved" in text and field not in text and
              shop.parameters()["tax1_rate"] == "850",
              "%s typed \"%s\" is refused in plain words and saves none of the form"
              % (field, typed[:12]))
    shop.shot("settings_refused")

    # A switch and a choice; an amount.
    shop.get("/settings")
    shop.click('input[type=checkbox][name="refund_guard"]')
    # The customer terms are folded under their heading.
    terms = shop.driver.find_element(By.NAME, "terms3_credit")
    folded = "return arguments[0].closest('details').open"
    check(shop.driver.execute_script(folded, terms) is False,
          "the customer terms are folded under their heading")
    summary = shop.driver.find_element(By.XPATH, "//summary[text()='Customer terms']")
    shop.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", summary)
    summary.click()
    check(shop.driver.execute_script(folded, terms) is True, "their heading unfolds them")
    Select(terms).select_by_visible_text("90 days")
    shop.fill("initial_till", "250.5")
    shop.submit("/settings/save")
    params = shop.parameters()
    _, listed, _ = shop.cli("settings")
    check(params["refund_guard"] == "2" and params["initial_till"] == "250.50" and
          "terms3_credit = 6 " in listed,
          "a switch, a choice and an amount reach the tills in their stored form (%s)" % params)


def settings_conflict_cases(shop):
    """Two owners: a later save over the other's change of the same setting is refused."""
    https = shop.https
    other = https.sign_in("owner")
    opened = https.request("GET", "/settings", cookie=other)[2]
    was = lambda page, name: re.search(r'name="was_%s" value="([^"]*)"' % name, page).group(1)
    shop.get("/settings")
    shop.fill("tax1_rate", "12.5")
    shop.submit("/settings/save")
    status, _, page = https.post(other, "/settings/save",
                                 {"tax1_rate": "5", "was_tax1_rate": was(opened, "tax1_rate")})
    check(status == 422 and "Someone else changed" in page and "First tax rate" in page and
          "tax1_rate</td>" not in page and shop.parameters()["tax1_rate"] == "1250",
          "a save over another owner's change of the rate is refused, in plain words")
    status, _, _ = https.post(other, "/settings/save",
                              {"heading2": "Other owner", "was_heading2": was(opened, "heading2")})
    check(status == 303 and shop.parameters()["tax1_rate"] == "1250",
          "a change of another setting from the old form is saved and keeps the rate")
    status, _, _ = https.post(other, "/settings/save",
                              {"tax1_rate": "5", "was_tax1_rate": was(page, "tax1_rate")})
    check(status == 303 and shop.parameters()["tax1_rate"] == "500",
          "saved again on purpose, the second owner's rate is stored")


def operator_cases(shop):
    # The owner clears operator 3's PIN; the tills then take an empty entry for it.
    before = shop.parameters()
    shop.get("/operators?number=3")
    check("Clear the PIN" in shop.main_text(), "an operator with a PIN can have it cleared")
    shop.click('input[name="clear_pin"]')
    shop.submit("/operators/save")
    params = shop.parameters()
    row = shop.driver.find_element(By.XPATH, "//td[@data-label='Number' and text()='3']/..").text
    check("pin set" in before.get("operator 3", "") and params["operator 3"].endswith("pin empty")
          and "none" in row, "a cleared PIN reaches the tills as empty (%s)" % row)
    shop.get("/operators?number=4")
    shop.fill("pin", "1234")
    shop.click('input[name="clear_pin"]')
    shop.submit("/operators/save")
    check("not both" in shop.main_text() and shop.parameters() == params,
          "a new PIN and clearing it at once is refused, and nothing changes")
    shop.get("/operators?number=3")
    check("Clear the PIN" not in shop.main_text(), "an operator without a PIN has nothing to clear")
    shop.fill("pin", "2468")
    shop.submit("/operators/save")
    check(shop.parameters()["operator 3"].endswith("pin set"), "a PIN can be set again")

    # The permissions, in words and as switches.
    shop.get("/operators")
    text = shop.main_text()
    check("Only operators 1 and 2 may give refunds." in text and
          "Every operator may give discounts." in text,
          "the operators page says in words what operators may do")
    shop.click('form.permissions input[type=checkbox][name="discount_guard"]')
    shop.click('form.permissions input[type=checkbox][name="refund_guard"]')
    shop.submit("/settings/save", 'form.permissions button[type="submit"]')
    text = shop.main_text()
    params = shop.parameters()
    check(shop.path().startswith("/operators") and "Only operators 1 and 2 may give discounts." in
          text and "Every operator may give refunds." in text and params["refund_guard"] == "0",
          "the owner switches the permissions from the operators page")
    shop.shot("operators_permissions")
    shop.shot("operators_permissions", PHONE)
    shop.driver.set_window_size(*DESKTOP)


def refusal_cases(shop):
    """A manager and a clerk: what they see, and their direct posts refused on the server."""
    https = shop.https
    for user in ("manager", "clerk"):
        session = https.sign_in(user)
        before = shop.parameters()
        for path, fields in (("/settings/save", {"tax1_rate": "5", "was_tax1_rate": "8.5"}),
                             ("/settings/save", [("refund_guard", "0"), ("refund_guard", "1"),
                                                 ("was_refund_guard", "0"), ("from", "operators")]),
                             ("/operators/save", {"number": "3", "name": "Clerk", "clear_pin": "1"})):
            status, _, _ = https.post(session, path, fields)
            check(status == 403 and shop.parameters() == before,
                  "a %s posting %s directly is refused and nothing changes" % (user, path))
    shop.sign_in_as("manager", "/operators")
    text = shop.main_text()
    check(shop.path() == "/operators" and "Only operators 1 and 2 may give discounts." in text and
          not shop.driver.find_elements(By.CSS_SELECTOR, 'form[action="/settings/save"]') and
          not shop.driver.find_elements(By.NAME, "clear_pin"),
          "a manager reads the permissions but gets no switches and no PIN forms")
    shop.shot("operators_manager")
    shop.sign_out()
    shop.sign_in_as("clerk", "/changes")
    check("refused" in shop.driver.page_source.lower() or "may not" in shop.main_text(),
          "a clerk asking for the change log is refused")
    shop.sign_out()


def changes_cases(shop):
    # An import from the command line: its changes by column.
    csv_path = os.path.join(shop.tmp, "prices.csv")
    table = list(csv.reader(io.StringIO(shop.cli("export-items")[1])))
    header, rows = table[0], table[1:4]
    price = header.index("retail_price")
    for r in rows:
        r[price] = "%.2f" % (float(r[price]) + 1)
    rows[0][header.index("description")] = "Renamed by the import"
    with open(csv_path, "w", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows([header] + rows)
    rc, out, err = shop.cli("import-items", csv_path)
    check(rc == 0, "a price file is imported on the command line (%s)" % (err or out).strip())

    shop.sign_in_as("owner", "/changes?kind=imports")
    text = shop.main_text()
    check("3 changed (description in 1, retail_price in 3)" in text and "command line" in text,
          "the change log shows an import's rows changed by column")
    kinds = {r.text for r in shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=Kind]")}
    check(kinds == {"Imports"}, "the kind filter shows only imports (%s)" % kinds)
    shop.shot("changes_imports")

    shop.get("/changes")
    Select(shop.driver.find_element(By.NAME, "kind")).select_by_visible_text("Settings")
    shop.submit(None, 'form[action="/changes"] button[type="submit"]')
    whats = [r.text for r in shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=Change]")]
    check(whats and all(w.startswith("set ") for w in whats) and
          any(w.startswith("set First tax rate to 8.5 %") for w in whats),
          "the settings' changes say what was set in plain words (%s)" % whats[:2])
    check(all(p in shop.path() for p in ("kind=settings", "user=", "from=")),
          "the filters are the page's query parameters (%s)" % shop.path())

    # By user, by day; a day that is not one; a user name that is SQL.
    shop.get("/changes?user=owner&kind=operators")
    users = {r.text for r in shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=User]")}
    whats = [r.text for r in shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=Change]")]
    check(users == {"owner"} and any("PIN cleared" in w for w in whats),
          "the log filtered by user and kind (%s)" % users)
    for query, expect in (("from=2000-01-01&to=2000-12-31", "No changes match."),
                          ("from=2099-01-01", "No changes match."),
                          ("user=" + urllib.parse.quote("x' OR '1'='1"), "No changes match.")):
        shop.get("/changes?" + query)
        check(expect in shop.main_text(), "the log filtered with %s shows nothing" % query)
    status, _, page = shop.https.request("GET", "/changes?from=2027-13-01", cookie=shop.session())
    check(status == 400 and "is not a day" in page, "a month 13 is refused as a day")
    today = shop.driver.execute_script("return new Date().toISOString().slice(0, 10)")
    shop.get("/changes?from=%s&to=%s" % (today, today))
    count = shop.driver.find_element(By.CSS_SELECTOR, "main p.count").text
    check(int(count.split()[0]) >= 10, "today's changes are found by their day (%s)" % count)

    # More than a page: 60 heading changes posted directly, then paged 50 at a time.
    session = shop.https.sign_in("owner")
    for i in range(60):
        shop.https.post(session, "/settings/save", {"heading3": "Line %d" % i})
    shop.get("/changes?kind=settings")
    count = shop.driver.find_element(By.CSS_SELECTOR, "main p.count").text
    first_page = len(shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=Change]"))
    newest = shop.driver.find_element(By.CSS_SELECTOR, "td[data-label=Change]").text
    shop.driver.find_element(By.CSS_SELECTOR, "nav.pager a[rel=next]").click()
    second = [r.text for r in shop.driver.find_elements(By.CSS_SELECTOR, "td[data-label=Change]")]
    total = int(count.split()[0])
    check(first_page == 50 and "Line 59" in newest and len(second) == min(50, total - 50) and
          "kind=settings" in shop.path() and all(w.startswith("set ") for w in second),
          "the log pages 50 at a time and keeps its filter (%s, page 2: %d)" % (count, len(second)))
    # The same filter as CSV, every row (not only the page's), cells safe for a spreadsheet.
    href = shop.driver.find_element(By.LINK_TEXT, "These changes as CSV").get_attribute("href")
    status, headers, body = shop.https.request("GET", href[len(shop.base):], cookie=shop.session())
    table = list(csv.reader(io.StringIO(body)))
    check(status == 200 and headers.get("Content-Type", "").startswith("text/csv") and
          table[0] == ["when_utc", "user", "kind", "what"] and len(table) - 1 == total and
          {r[2] for r in table[1:]} == {"Settings"},
          "the filtered log downloads as CSV with all %d of its rows" % total)
    manager = shop.https.sign_in("manager")
    clerk = shop.https.sign_in("clerk")
    check(shop.https.request("GET", "/changes.csv", cookie=manager)[0] == 200 and
          shop.https.request("GET", "/changes.csv", cookie=clerk)[0] == 403,
          "a manager downloads the log, a clerk is refused")
    shop.shot("changes_paged")
    shop.shot("changes_paged", PHONE)
    shop.driver.set_window_size(*DESKTOP)
    shop.sign_out()


def sign_in_cases(shop):
    shop.get("/items/low-stock?level=5")
    check(shop.path().startswith("/signin?next="), "a page asked for without a session signs in first")
    shop.driver.find_element(By.NAME, "user").send_keys("clerk")
    shop.driver.find_element(By.NAME, "password").send_keys("correct-horse-battery")
    shop.submit("/signin")
    check(shop.path() == "/items/low-stock?level=5", "signing in goes to the page asked for")
    shop.sign_out()
    check("You are signed out." in shop.main_text(), "signing out says so")
    shop.shot("signed_out")
    shop.shot("signed_out", PHONE)
    shop.driver.set_window_size(*DESKTOP)
    for next_page in ("//evil.example/x", "https://evil.example/", "/\\evil.example"):
        shop.sign_in_as("clerk", "/signin?next=" + urllib.parse.quote(next_page, safe=""))
        check(shop.driver.current_url.startswith(shop.base + "/items"),
              "a sign-in asked to go to %s stays on this server (%s)"
              % (next_page, shop.path()))
        shop.sign_out()


def phone_cases(shop):
    """Every page on a 375 x 667 window: no sideways scroll, the menu folded behind a button."""
    pages = {"owner": ["/sales", "/reports", "/reports?period=week", "/items",
                       "/items?q=bean", "/items/edit?number=101", "/items/stock-history?number=101",
                       "/items/low-stock", "/items/bulk", "/items/retired", "/items/import",
                       "/items/retire?number=101", "/customers", "/customers/edit?number=1",
                       "/customers/statement?number=1", "/customers/import",
                       "/operators", "/operators?number=1", "/settings", "/tills",
                       "/tills/revoke?name=TILL-A", "/offline-sales", "/changes", "/journal",
                       "/accounts",
                       "/accounts/edit?name=clerk"],
             "manager": ["/sales", "/operators", "/items/edit?number=101"],
             "clerk": ["/items", "/customers", "/items/edit?number=101",
                       "/customers/edit?number=1"]}
    for user, paths in pages.items():
        shop.sign_in_as(user)
        # The navigation the role has must all be in the list above.
        nav = [a.get_attribute("href")[len(shop.base):]
               for a in shop.driver.find_elements(By.CSS_SELECTOR, "header nav a")]
        missing = [p for p in nav if p not in pages["owner"]]
        check(not missing, "every page of the %s's menu is tried on a phone (%s)" % (user, missing))
        for path in paths:
            shop.driver.set_window_size(*PHONE)
            shop.get(path)
            wide = shop.too_wide()
            menu_hidden = not shop.driver.find_element(By.CSS_SELECTOR, "header nav").is_displayed()
            check(wide <= 0 and menu_hidden,
                  "%s's %s fits a 375 px window (%s px too wide), its menu folded" %
                  (user, path, wide))
            name = re.sub(r"[^a-z0-9]+", "_", path.strip("/").lower()).strip("_")
            if user == "owner":
                shop.shot(name, PHONE)
                shop.shot(name, DESKTOP)
        # The menu opens from its button and its links work.
        shop.driver.set_window_size(*PHONE)
        shop.get(paths[0])
        shop.driver.find_element(By.CSS_SELECTOR, "label.menu-button").click()
        links = [a for a in shop.driver.find_elements(By.CSS_SELECTOR, "header nav a")
                 if a.is_displayed()]
        check(len(links) == len(nav) and shop.too_wide() <= 0,
              "the %s's menu opens on a phone with its %d pages" % (user, len(links)))
        if user == "owner":
            shop.driver.save_screenshot(os.path.join(shop.screenshots,
                                                     "owner_menu_open_phone.png"))
        links[-1].click()
        check(shop.path() == nav[-1], "a page opens from the phone's menu (%s)" % shop.path())
        shop.driver.set_window_size(*DESKTOP)
        shop.sign_out()
    shop.driver.set_window_size(*PHONE)
    shop.get("/signin")
    check(shop.too_wide() <= 0, "the sign-in page fits a phone")
    shop.driver.set_window_size(*DESKTOP)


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
    with Shop(args.server, args.probe, args.screenshots, args.pg_socket, "owner") as shop:
        shop.probe("sales", "1101")
        settings_cases(shop)
        settings_conflict_cases(shop)
        operator_cases(shop)
        shop.sign_out()
        refusal_cases(shop)
        changes_cases(shop)
        sign_in_cases(shop)
        phone_cases(shop)
    if check.failures:
        print("%d check(s) failed" % len(check.failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

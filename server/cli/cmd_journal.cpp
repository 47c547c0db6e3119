// The journal's commands: verify (exit 1 on the first bad entry), export of a period, the
// public key an inspector verifies with, and a till's day at close of business.
#include "cli/cmd_journal.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "journal/journal_shop.h"

namespace orvo {
namespace {

// Registers the journal sub-commands and runs the chosen one, printing its result and setting the
// caller's exit code. The options of the sub-commands are parsed into one shared JournalArgs,
// which the callbacks hand to the journal library. Failures to run go through Fail to standard
// error, whereas an unsound journal is a finding, printed on standard output, though it also gives
// exit code 1.
struct JournalArgs {
  std::string db = "shop.db";
  // Entry numbers for verify. Both left at 0 is the case Verify reports as covering every stored
  // transaction.
  std::int64_t from = 0, to = 0;
  // The days stay text here and are passed on as typed; this code does not parse them.
  std::string fromDay, toDay, file, till;
};

int Fail(const Status& s) {
  std::cerr << "orvo-server: " << s.message() << "\n";
  return 1;
}

int Verify(const JournalArgs& a) {
  // Two levels of outcome: a status that is not ok means the check could not be run, while an ok
  // status may still carry a report of problems.
  auto report = journal::VerifyShopJournal(a.db, a.from, a.to);
  if (!report.ok()) return Fail(report.status());
  const journal::VerifyReport& r = *report;
  // Must come before the general sound case, which prints a first and last entry number and a head
  // hash that an empty journal has no entry for.
  if (r.sound() && r.entries == 0) {
    std::cout << "journal: no entries yet (the first is written when the server starts or the "
                 "shop is first changed)\njournal: sound\n";
    return 0;
  }
  if (r.sound()) {
    // With --from 10 --to 20 the second wording is chosen, which also gives r.read, the entries
    // read, beside r.entries, the entries verified. Setting just one bound selects it too.
    std::cout << "journal: " << r.entries << " entries (" << r.firstSeq << " to " << r.lastSeq
              << ") verified: hashes, signatures, sequence"
              << (a.from == 0 && a.to == 0
                      ? ", totals and every stored transaction"
                      : ", totals and the stored transactions of its entries (" +
                            std::to_string(r.read) + " entries read)")
              << "\nhead: " << r.headHash << "\njournal: sound\n";
    return 0;
  }
  std::cout << "journal: " << r.entries << " entries checked\n";
  for (const journal::Problem& p : r.problems) std::cout << "  problem: " << p.what << "\n";
  // front() needs a non-empty list, so this line relies on an unsound report holding at least one
  // problem, with the earliest bad entry first.
  std::cout << "the journal is NOT sound: the first bad entry is entry " << r.problems.front().seq
            << "\n";
  return 1;
}

int Export(const JournalArgs& a) {
  auto out = journal::ExportShopJournal(a.db, a.fromDay, a.toDay, a.file);
  if (!out.ok()) return Fail(out.status());
  std::cout << "wrote " << out->count << " entries";
  // The range is left out for a period without entries, which still counts as success.
  if (out->count > 0) std::cout << " (" << out->firstSeq << " to " << out->lastSeq << ")";
  std::cout << " to " << a.file << "\n";
  return 0;
}

}  // namespace

void AddJournalCommands(CLI::App& app, int& rc) {
  // The callbacks run after this function has returned, so each holds its own shared_ptr copy to
  // keep the arguments alive. rc is captured by reference and must outlive the parsing of app.
  auto args = std::make_shared<JournalArgs>();
  auto* j =
      app.add_subcommand("journal", "the signed journal: verify, export, public-key, close-day");
  // Exactly one sub-command must be given, so a bare "journal" is a parse error and no two
  // callbacks compete for rc.
  j->require_subcommand(1);
  // Every --db writes the same args->db. The default shown in the help is captured at this call,
  // so the field must already hold it.
  auto dbOption = [args](CLI::App* cmd) {
    cmd->add_option("--db", args->db, "shop database file, or a postgresql:// address")
        ->capture_default_str();
  };
  auto* verify = j->add_subcommand(
      "verify", "check every hash, signature and number, and every stored transaction");
  dbOption(verify);
  verify->add_option("--from", args->from, "first entry number to check");
  verify->add_option("--to", args->to, "last entry number to check");
  verify->callback([args, &rc] { rc = Verify(*args); });

  auto* exp = j->add_subcommand("export", "write the entries of a period as JSON Lines to FILE");
  dbOption(exp);
  exp->add_option("--from", args->fromDay, "first day, YYYY-MM-DD (UTC)")->required();
  exp->add_option("--to", args->toDay, "last day, YYYY-MM-DD (UTC)")->required();
  exp->add_option("file", args->file, "the file to write (must not exist)")->required();
  exp->callback([args, &rc] { rc = Export(*args); });

  auto* key = j->add_subcommand("public-key", "print the journal's public key (Ed25519, hex)");
  dbOption(key);
  key->callback([args, &rc] {
    auto hex = journal::ShopJournalPublicKey(args->db);
    if (!hex.ok()) {
      rc = Fail(hex.status());
      return;
    }
    std::cout << *hex << "\n";
    rc = 0;
  });

  auto* day = j->add_subcommand("close-day", "end a till's day now with its day entry");
  dbOption(day);
  day->add_option("--till", args->till, "the till (its enrolled name or computer name)")
      ->required();
  day->callback([args, &rc] {
    if (Status s = journal::CloseShopTillDay(args->db, args->till); !s.ok()) {
      rc = Fail(s);
      return;
    }
    std::cout << "day of till " << args->till << " closed in the journal\n";
    rc = 0;
  });
}

}  // namespace orvo

// pending.dat: what was written reads back whole, and a file that is not a whole pending
// commit of this version (cut short, a flipped byte, an unknown kind) is refused, never read
// as a commit.
#include "payment/pending_commit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "doubles/temp_folder.h"

namespace orvo {
namespace {

// Checks the pending commit both as a file, written, read back and removed in a temporary folder,
// and as bytes in memory that are damaged before decoding. Both tests start from one sample refund
// that carries an answer. The first test also stores it without the answer, and the second encodes
// it once and damages a fresh copy for each case.
PendingCommit Answered() {
  PendingCommit p;
  p.kind = PendingKind::kRefund;
  p.record.number = 18;
  p.record.count = 1;
  p.record.itemNumbers[0] = 201;
  p.record.grandTotal = 4.5f;
  PendingAnswer a;
  a.r = 39;
  a.counterDay = 17;
  a.counters[TillCounters::kCashRefunds] = -4.5;
  a.logSize = 1234;
  p.answer = a;
  return p;
}

TEST(PendingCommit, WhatIsWrittenReadsBackAndIsGoneOnceRemoved) {
  testing_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / kPendingCommitFile;
  auto none = ReadPendingCommit(file);
  ASSERT_TRUE(none.ok());
  // A missing file is a success holding no commit, which callers can tell apart from a file that
  // is refused.
  EXPECT_FALSE(none->has_value());

  // The pass without an answer runs first, so the second write replaces an existing file, as when
  // an answer is added to a kept record.
  for (bool answered : {false, true}) {
    PendingCommit p = Answered();
    if (!answered) p.answer.reset();
    ASSERT_TRUE(WritePendingCommit(file, p).ok());
    auto got = ReadPendingCommit(file);
    ASSERT_TRUE(got.ok()) << got.status().message();
    ASSERT_TRUE(got->has_value());
    const PendingCommit& c = **got;
    EXPECT_EQ(c.kind, PendingKind::kRefund);
    // Compares every byte of the record, so a change in a field the sample leaves unset shows too.
    EXPECT_EQ(std::memcmp(&c.record, &p.record, sizeof p.record), 0);
    ASSERT_EQ(c.answer.has_value(), answered);
    if (answered) {
      EXPECT_EQ(c.answer->r, 39);
      EXPECT_EQ(c.answer->counterDay, 17);
      // -4.5 is exact in binary, so plain equality holds.
      EXPECT_EQ(c.answer->counters[TillCounters::kCashRefunds], -4.5);
      EXPECT_EQ(c.answer->logSize, 1234u);
    }
  }
  // Other users of the machine must not be able to read the file.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
  ASSERT_TRUE(RemovePendingCommit(file).ok());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(RemovePendingCommit(file).ok());  // nothing left: still fine
}

TEST(PendingCommit, DamagedFilesAreRefused) {
  const Bytes good = EncodePendingCommit(Answered());
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"one byte more", [](Bytes& b) { b.push_back(0); }},
      {"a flipped byte in the record", [](Bytes& b) { b[100] ^= 1; }},
      {"a flipped byte in the answer", [](Bytes& b) { b[b.size() - 20] ^= 0x80; }},
      {"another magic", [](Bytes& b) { b[7] = '2'; }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy; otherwise one case's damage would carry over and hide what
    // the next one tests.
    Bytes b = good;
    c.damage(b);
    EXPECT_FALSE(DecodePendingCommit(b).ok()) << c.name;
  }
  // The undamaged bytes still decode, so the refusals above come from the damage alone.
  EXPECT_TRUE(DecodePendingCommit(good).ok());

  testing_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / kPendingCommitFile;
  // The temporary stream closes at the end of this statement, so all 8 bytes are in the file
  // before it is read.
  std::ofstream(file, std::ios::binary).write("ORVOPND1", 8);
  auto got = ReadPendingCommit(file);
  ASSERT_FALSE(got.ok());
  // A file that is present but incomplete gives an error, not the empty result of a missing one.
  EXPECT_EQ(got.status().code(), Status::Code::kCorrupt);
  EXPECT_NE(got.status().message().find(kPendingCommitFile), std::string::npos);
}

}  // namespace
}  // namespace orvo

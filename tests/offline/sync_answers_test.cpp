// Answers a faulty server might give to the catalogue pages: none may be stored, and none may
// keep the copy asking for ever.
#include <gtest/gtest.h>

#include <functional>

#include "doubles/fake_server.h"
#include "doubles/temp_folder.h"
#include "offline/catalogue_sync.h"
#include "offline/local_catalogue.h"

namespace orvo::testing {
namespace {

// A server whose catalogue pages `answer` makes, after echoing the request.
class PageServer final : public FakeServer {
 public:
  // Must be set before the first page is asked for: calling an empty std::function throws.
  std::function<void(CataloguePage&)> answer;
  // Requests seen so far, by which the tests tell that the copy stopped asking.
  int pages = 0;
  Status operatorLogon(OperatorLogon& out) override {
    out = OperatorLogon{};
    return Status::Ok();
  }
  Status cataloguePage(CataloguePage& io) override {
    ++pages;
    // The one record carries both question and answer, so the request is copied before the reset
    // wipes it. Only since and after are put back; whatever else the page says must come from
    // `answer`.
    const CataloguePage asked = io;
    io = CataloguePage{};
    io.since = asked.since;
    io.after = asked.after;
    answer(io);
    return Status::Ok();
  }
};

// Appends after the items already counted and raises count with them. There is no bounds check, so
// the caller keeps the total within kItems.
void Fill(CataloguePage& p, std::initializer_list<std::int64_t> numbers) {
  for (std::int64_t n : numbers) p.items[p.count++].number = n;
}

TEST(SyncAnswers, APageThatDoesNotAnswerOrMoveOnIsRefusedAndNothingStored) {
  struct Case {
    const char* what;
    std::function<void(CataloguePage&)> answer;
  };
  const Case cases[] = {
      {"empty page with more to come", [](CataloguePage& p) { p.more = 1; }},
      {"the same numbers again", [](CataloguePage& p) { Fill(p, {0}), p.more = 1; }},
      {"a count past the page", [](CataloguePage& p) { p.count = CataloguePage::kItems + 1; }},
      {"a negative count", [](CataloguePage& p) { p.count = -1; }},
      {"another request's page", [](CataloguePage& p) { p.after = 77; }},
  };
  for (const Case& c : cases) {
    // A new folder and catalogue for each case, so an item stored by one cannot show up in the
    // next.
    testing_support::TempFolder folder;
    auto local = LocalCatalogue::Open(folder.path() / kLocalCatalogueFile);
    ASSERT_TRUE(local.ok());
    PageServer server;
    server.answer = c.answer;
    auto r = SyncCatalogue(server, **local, {folder.path() / "orvc.key", {}});
    EXPECT_FALSE(r.ok()) << c.what;
    // One request exactly: the bad page ends the copy, with no retry and no further page.
    EXPECT_EQ(server.pages, 1) << c.what;
    EXPECT_EQ((*local)->state()->items, 0) << c.what;
  }
}

TEST(SyncAnswers, ChangesThatDoNotMoveTheCounterOnAreRefused) {
  testing_support::TempFolder folder;
  auto local = LocalCatalogue::Open(folder.path() / kLocalCatalogueFile);
  ASSERT_TRUE(local.ok());
  PageServer server;
  server.answer = [](CataloguePage& p) {
    // The full copy gets items 5 and 9 at counter 40 with no more to come. The next request is for
    // changes, and its answer stays at 40 while promising more, which would repeat without end if
    // accepted.
    if (p.since == CataloguePage::kFullCopy) {
      Fill(p, {5, 9});
      p.latest = 40;
    } else {
      Fill(p, {5});
      p.latest = 40;  // no newer than what was asked for
      p.more = 1;
    }
  };
  auto r = SyncCatalogue(server, **local, {folder.path() / "orvc.key", {}});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(server.pages, 2);
  // Refusing the changes leaves the finished full copy as it was: two items, counter 40.
  auto st = (*local)->state();
  EXPECT_TRUE(st->complete);
  EXPECT_EQ(st->items, 2);
  EXPECT_EQ(st->latest, 40);
}

}  // namespace
}  // namespace orvo::testing

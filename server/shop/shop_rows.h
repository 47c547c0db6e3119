// The shop's data as the server keeps it: one struct per table row (texts in UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

struct ItemRow {
  std::int64_t number = 0;
  std::string description;
  std::string sku[4];
  std::string orderCode;
  int category = 0;  // display category 0..17
  double retailPrice = 0, tradePrice = 0, costPrice = 0;
  int taxCode = 1;  // 0 non-taxable, 1 tax 1 and 2, 2 tax 1, 3 tax 2
  std::int64_t stock = 0;
  std::int64_t restockLevel = 0, minOrder = 0, orderQuantity = 0, onOrder = 0, committed = 0;
  std::int64_t deliveryLead = 0, labels = 0;
  double deliveryCharge = 0, weight = 0;
  bool weightPriced = false;  // retail price is per 100 weight units
  int stockPicture = 0;       // STOCK<n>.bmp, 0 = none
  bool ownPicture = false;    // m<number>.bmp
  bool alternateFree = false;
  bool roundDown = false;
  bool saleOrReturn = false;
  std::string dateAdded;  // dd/mm/yyyy
  std::string notes;
};

struct CustomerRow {
  std::int64_t number = 0;
  std::string name, road, area, town, postCode;
  std::string telephone, extension, telephone2, fax;
  std::string shipName, shipRoad, shipArea, shipTown, shipPostCode;
  std::string contact, notes;
  std::int64_t group = 1;
  std::string comment, comment2, card1, card1Expiry, card2, card2Expiry, email;
  // The database keeps card numbers sealed: a row read from it has them here (card1 and card2
  // are then empty), and a row is stored only with its numbers sealed (SealCardNumbers).
  std::vector<std::uint8_t> card1Sealed, card2Sealed;
  int terms = 1;
  std::int64_t taxCode = 1;
  double balance = 0, creditLimit = 2000, totalPurchases = 0;
  std::int64_t transactions = 0, lastReference = 0;
  std::string origination, lastUsed = "NEW", lastPayment;
};

struct OperatorRow {
  int number = 0;
  std::string name;
  std::string pin;  // decimal digits, at most nine
  bool hidden = false;
};

struct TransactionLineRow {
  std::int64_t item = 0;
  std::string description;
  double nontaxable = 0, taxable = 0, tax1 = 0, tax2 = 0, cost = 0, discount = 0, total = 0;
};

struct TransactionRow {
  std::int64_t number = 0;
  bool refund = false;
  std::string computer;
  // Whose sale it is for the replay rule: the enrolled till's name (`enrolled`), else the
  // computer name.
  std::string till;
  bool enrolled = false;
  std::int64_t proposedNumber = 0;
  std::string committedAt;    // server time, UTC, ISO 8601
  std::int64_t storedMs = 0;  // server clock of the first attempt, ms since 1970
  std::int64_t replays = 0;   // retries answered with this number
  std::int64_t customer = 0;
  std::string customerName;
  std::int64_t clerk = 0;
  double totalNontaxable = 0, totalTaxable = 0, subtotal = 0, totalTax1 = 0, totalTax2 = 0;
  double totalCost = 0, grandTotal = 0, totalDiscount = 0;
  double paidCash = 0, paidEft = 0, paidEftOther = 0, paidCheque = 0;
  double balanceBefore = 0, balanceAfter = 0;
  std::string paymentType, tillTime, tillDate, note;
  int repaymentForm = 0;
  int itemsFaulty = 0;
  std::string peerAddress;    // where the till's call came from, without the port
  bool inconsistent = false;  // its totals disagree with its lines (stored as sent)
  std::vector<TransactionLineRow> lines;
};

}  // namespace orvo

// Customers in the shop database.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "shop/shop_rows.h"
#include "store/connection.h"
#include "store/text_search.h"

namespace orvo {

Result<std::optional<CustomerRow>> CustomerByNumber(Connection& c, std::int64_t number);
// Customers whose name contains `part` (case-insensitive), in order of name then number;
// `after` = 0 for the first match, else the customer after which to continue.
Result<std::optional<CustomerRow>> CustomerByName(Connection& c, std::string_view partUtf8,
                                                  std::int64_t after);
Result<std::vector<CustomerRow>> AllCustomers(Connection& c);
// Stores the row; its card numbers must have been sealed (a clear one is refused).
Status UpsertCustomer(Connection& c, const CustomerRow& row);
// Writes the fields of `row` named in `names` to the stored customer (card numbers sealed),
// with the search key of a changed name.
Status UpdateCustomerFields(Connection& c, const CustomerRow& row,
                            const std::set<std::string>& names);

// Many customer writes (inserts and replacements, no deletes) inside the caller's
// transaction, the name index written once at finish() for the customers written instead of
// row by row (see LiftedSchema).
class CustomerBulkLoad {
 public:
  static Result<CustomerBulkLoad> Begin(Connection& c);
  Status put(const CustomerRow& row) { return UpsertCustomer(*c_, row); }
  Status finish();

 private:
  CustomerBulkLoad(Connection& c, LiftedSchema lifted) : c_(&c), lifted_(std::move(lifted)) {}
  Connection* c_;
  LiftedSchema lifted_;
};
// Updates the running account members after a sale or refund.
Status UpdateCustomerAccount(Connection& c, const CustomerRow& row);
Result<std::int64_t> HighestCustomerNumber(Connection& c);
// The lowest number from `from` to `last` that no customer has; 0 when every one is taken.
Result<std::int64_t> LowestFreeCustomerNumber(Connection& c, std::int64_t from, std::int64_t last);

}  // namespace orvo

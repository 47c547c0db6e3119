// Enrolled tills: each till's name with the fingerprint of the one certificate it may show,
// and when it was revoked (a revoked till is refused whatever certificate it shows).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shop/row_fields.h"
#include "store/connection.h"

namespace orvo {

struct TillRow {
  std::string name;
  std::string fingerprint;  // SHA-256 of the certificate, hex
  std::string enrolled;     // UTC, ISO 8601
  std::string revoked;      // empty while enrolled
};

// The tills columns; `revoked` is set only by RevokeTill, never by PutTill.
const FieldTable<TillRow>& TillFields();

// 1 to 32 letters, digits, '-', '_' or '.', starting with a letter or digit.
Status CheckTillName(const std::string& name);
Result<std::vector<TillRow>> AllTills(Connection& c);
// Enrolls (or, with a new certificate, enrolls again) a till.
Status PutTill(Connection& c, const TillRow& till);
// Marks the till revoked; NotFound when there is no such till.
Status RevokeTill(Connection& c, const std::string& name, const std::string& when);
// Name -> fingerprint of every till not revoked.
Result<std::map<std::string, std::string>> ActiveTills(Connection& c);

}  // namespace orvo

// Views of the customer pages beyond the list and the edit form (views.h): the CSV import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::web {

// What an uploaded customer file would do, before anything is stored.
struct CustomerImportPreview {
  struct Row {
    std::int64_t number = 0;
    std::string name, town, what;  // what: "new", "replaced", "unchanged"
  };
  std::size_t added = 0, replaced = 0, unchanged = 0;
  std::vector<Row> rows;  // the first rows of the file
  std::string upload;     // the kept file's key for the import itself
};

std::string RenderCustomerImportForm(const std::string& csrf);
std::string RenderCustomerImportPreview(const CustomerImportPreview& p, const std::string& csrf);

}  // namespace orvo::web

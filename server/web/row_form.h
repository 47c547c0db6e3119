// A table row edited through a form, one field per CSV column: the same checks as the CSV
// import, texts free of control characters, and the values the form was opened with kept
// beside the new ones ("was_<column>") so that a save over someone else's change is refused.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "csv/csv_columns.h"

namespace orvo::web {

// What a form posted (the type of httplib::Params).
using FormFields = std::multimap<std::string, std::string>;

std::string Field(const FormFields& form, const std::string& name);
bool HasField(const FormFields& form, const std::string& name);
// "" or why a text may not be stored: control characters (line breaks, tabs, ...).
std::string ControlCharacterProblem(const std::string& text);

struct FieldProblem {
  std::string column, message;
};
struct FieldChange {
  std::string column, before, after;
};

// The change log's text: `what` and each changed column with its values before and after.
std::string DescribeChange(std::string what, const std::vector<FieldChange>& diff);

// Parses every column the form holds (except `skip`) into `row`; the problems name the column.
template <typename Row>
std::vector<FieldProblem> ApplyForm(const std::vector<CsvColumn<Row>>& cols, const FormFields& form,
                                    Row& row, const std::set<std::string>& skip = {}) {
  std::vector<FieldProblem> problems;
  for (const auto& c : cols) {
    if (skip.count(c.name) || !HasField(form, c.name)) continue;
    const std::string value = Field(form, c.name);
    std::string why = ControlCharacterProblem(value);
    if (why.empty()) why = c.parse(value, row);
    if (!why.empty()) problems.push_back({c.name, why});
  }
  return problems;
}

// Columns whose formatted values differ between two rows.
template <typename Row>
std::vector<FieldChange> Differences(const std::vector<CsvColumn<Row>>& cols, const Row& before,
                                     const Row& after, const std::set<std::string>& skip = {}) {
  std::vector<FieldChange> out;
  for (const auto& c : cols) {
    if (skip.count(c.name)) continue;
    const std::string a = c.format(before), b = c.format(after);
    if (a != b) out.push_back({c.name, a, b});
  }
  return out;
}

// The columns the form changed: those whose posted value is not the one it was opened with
// ("was_<column>"). A form without those (a new row) changes every column it holds.
template <typename Row>
std::set<std::string> ChangedByForm(const std::vector<CsvColumn<Row>>& cols, const FormFields& form,
                                    const std::set<std::string>& skip = {}) {
  std::set<std::string> out;
  for (const auto& c : cols) {
    if (skip.count(c.name) || !HasField(form, c.name)) continue;
    const std::string key = std::string("was_") + c.name;
    if (!HasField(form, key) || Field(form, key) != Field(form, c.name)) out.insert(c.name);
  }
  return out;
}

// Every column but `keep`.
template <typename Row>
std::set<std::string> AllBut(const std::vector<CsvColumn<Row>>& cols,
                             const std::set<std::string>& keep) {
  std::set<std::string> out;
  for (const auto& c : cols)
    if (!keep.count(c.name)) out.insert(c.name);
  return out;
}

// Columns whose stored value is no longer the one the form was opened with.
template <typename Row>
std::vector<FieldChange> ChangedSinceOpened(
    const std::vector<CsvColumn<Row>>& cols, const FormFields& form, const Row& stored,
    const std::set<std::string>& skip = {},
    std::string (*shown)(const std::string& column, const std::string& value) = nullptr) {
  std::vector<FieldChange> out;
  for (const auto& c : cols) {
    if (skip.count(c.name)) continue;
    const std::string key = std::string("was_") + c.name;
    if (!HasField(form, key)) continue;
    std::string now = c.format(stored);
    if (shown) now = shown(c.name, now);
    const std::string was = Field(form, key);
    if (was != now) out.push_back({c.name, was, now});
  }
  return out;
}

}  // namespace orvo::web

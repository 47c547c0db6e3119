// Fixed text fields: read up to the NUL or the field's end, written cut and zero-filled.
#include "serverlink/record_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "serverlink/parameters_record.h"

namespace orvo {
namespace {

TEST(RecordText, WriteCutsZeroFillsAndReadStopsAtNul) {
  char field[6];
  std::memset(field, 'x', sizeof field);
  WriteText(field, "ab");
  EXPECT_EQ(std::memcmp(field, "ab\0\0\0\0", 6), 0);
  EXPECT_EQ(ReadText(field), "ab");

  WriteText(field, "abcdefgh");  // five characters and the NUL fit
  EXPECT_EQ(std::memcmp(field, "abcde\0", 6), 0);
  EXPECT_EQ(ReadText(field), "abcde");

  std::memcpy(field, "ABCDEF", 6);  // no NUL: the whole field is the text
  EXPECT_EQ(ReadText(field), "ABCDEF");
}

TEST(RecordText, WorksOnPackedRecordFields) {
  ParametersRecord p{};
  WriteText(p.serverName, "till-server");
  EXPECT_EQ(ReadText(p.serverName), "till-server");
  WriteText(p.operatorNames[99], "Associate 100");
  EXPECT_EQ(ReadText(p.operatorNames[99]), "Associate 100");
  WriteText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt, ParametersRecord::kTax1NameSize,
            "TAX 1 LONG");
  EXPECT_EQ(ReadText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt,
                     ParametersRecord::kTax1NameSize),
            "TAX 1");
}

}  // namespace
}  // namespace orvo

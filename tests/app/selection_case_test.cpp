#include "app/selection_case.h"

#include <gtest/gtest.h>

namespace quintor {
namespace {

TEST(SelectionCaseTest, OnlyAsciiLettersChange) {
  struct Case {
    const char* Text;
    bool Upper;
    const char* Converted;
  };
  const Case cases[] = {
      {"<a href=\"x\">Mixed 1_z</a>", true, "<A HREF=\"X\">MIXED 1_Z</A>"},
      {"<A HREF=\"X\">MIXED</A>", false, "<a href=\"x\">mixed</a>"},
      // A Windows-1252 e acute and a UTF-8 one are not ASCII letters: their bytes stay.
      {"caf\xE9 caf\xC3\xA9", true, "CAF\xE9 CAF\xC3\xA9"},
      {"CAF\xC9", false, "caf\xC9"},
      {"", true, ""},
      {"@[`{", true, "@[`{"},
      {"@[`{", false, "@[`{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(AsciiCase(c.Text, c.Upper), c.Converted);
  }
}

}  // namespace
}  // namespace quintor

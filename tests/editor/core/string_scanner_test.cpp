// The 1-based cursor over a copied string.
#include "editor/core/string_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace quintor {
namespace {

TEST(StringScannerTest, EmptyTextIsAtItsEndAtOnce) {
  TStringScanner s("");
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Pos(), 0);
  EXPECT_EQ(s.CurChar(), '\0');
  s.Next();
  EXPECT_EQ(s.Pos(), 0);
  EXPECT_TRUE(TStringScanner().AtEnd());
}

TEST(StringScannerTest, NextWalksTheTextAndStopsPastItsEnd) {
  TStringScanner s("a,b");
  EXPECT_EQ(s.Pos(), 1);
  std::string seen;
  for (; !s.AtEnd(); s.Next()) seen += s.CurChar();
  EXPECT_EQ(seen, "a,b");
  EXPECT_EQ(s.Pos(), 4);
  EXPECT_EQ(s.CurChar(), '\0');
  s.Next();
  EXPECT_EQ(s.Pos(), 4);
}

TEST(StringScannerTest, SetPosAndSetTextMoveTheCursor) {
  std::string source = "xyz";
  TStringScanner s(source);
  source[0] = '!';  // the scanner keeps its own copy
  s.SetPos(3);
  EXPECT_EQ(s.CurChar(), 'z');
  EXPECT_FALSE(s.AtEnd());
  s.SetPos(0);  // before the first character: no character, but not the end
  EXPECT_EQ(s.CurChar(), '\0');
  EXPECT_FALSE(s.AtEnd());
  s.Next();
  EXPECT_EQ(s.CurChar(), 'x');
  s.SetPos(9);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.CurChar(), '\0');

  s.SetText("q");
  EXPECT_EQ(s.Pos(), 1);
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.CurChar(), 'q');
  s.SetText("");
  EXPECT_EQ(s.Pos(), 0);
  EXPECT_TRUE(s.AtEnd());
}

}  // namespace
}  // namespace quintor

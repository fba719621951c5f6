// The scanner over hand-made tables: keywords and their states, handlers, token tables (default and
// per state), state records with the stack, containers, the settings' keyword tables, custom parsing,
// and the guarantees that hold whatever the tables hold: every token takes at least one character and
// nothing is read beyond the text. Also the tables' reset and selection, and the in-memory stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/keywords.h"
#include "platform/exceptions.h"
#include "scanner_fixture.h"

namespace quintor {
namespace {

using test::TScanned;

constexpr std::string_view kWordEnd = "[^a-zA-Z0-9_]";

class ScannerTest : public test::ScannerFixture {};

// ---- no tables

TEST_F(ScannerTest, WithoutTablesEveryCharacterIsAPlainToken) {
  const std::vector<TScanned> expected = {{"a", 0}, {"b", 0}, {"\r", 0}, {" ", 0}, {"<", 0}};
  EXPECT_EQ(Scan("ab\r <"), expected);

  // After filling and clearing the tables, the same.
  Word("ab", 5);
  AddStandardToken(tables.DefaultTokens, 10, 16);
  ASSERT_EQ(Scan("ab")[0], TScanned("ab", 5));
  tables.ClearTables();
  scanner.ResetToToken(0);
  const std::vector<TScanned> plain = {{"a", 0}, {"b", 0}};
  EXPECT_EQ(Scan("ab"), plain);
}

TEST_F(ScannerTest, AtTheEndOfTheTextNothingMoves) {
  Word("x", 3);
  TTextEdStream stream("x");
  stream.SetCharPosition(1);
  int length = 9;
  EXPECT_EQ(scanner.GetToken(stream, length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(stream.CharPosition(), 1);
  TTextEdStream empty("");
  EXPECT_EQ(scanner.GetToken(empty, length), 0);
  EXPECT_EQ(length, 0);
}

// ---- keywords and states

TEST_F(ScannerTest, AKeywordValidOnlyInAnotherStateLeavesTheTokenTable) {
  Word("if", 5, TStateSet::Of({2}), kWordEnd);
  Record(5, TStateSet::Of({2}));
  AddStandardToken(tables.DefaultTokens, 10, 16, TStateSet::Of({0, 2}));
  tables.ContextSets[9] = TStateSet::Of({2});

  const std::vector<TScanned> inText = {{"if", 16}, {" ", 0}, {"ifx", 16}};
  EXPECT_EQ(Scan("if ifx"), inText);
  const std::vector<TScanned> inScript = {{"if", 5}, {" ", 0}, {"ifx", 16}};
  EXPECT_EQ(Scan("if ifx", 9), inScript);
}

TEST_F(ScannerTest, StateRecordsRejectTokensOutsideTheirStates) {
  AddStandardToken(tables.DefaultTokens, 10, 7);
  Record(7, TStateSet::Of({3}));
  const std::vector<TScanned> expected = {{"a", 0}, {"b", 0}, {"c", 0}};
  EXPECT_EQ(Scan("abc"), expected);
  Record(7, TStateSet::Of({0, 3}));
  EXPECT_EQ(Scan("abc"), (std::vector<TScanned>{{"abc", 7}}));
}

TEST_F(ScannerTest, StateRecordsAddAndRemoveStates) {
  Word("<", 5, TStateSet::Of({0}));
  Word(">", 6, TStateSet::Of({3}));
  Record(5, TStateSet::Of({0})).SetChange(TStateSet::Of({3}), TStateSet::Of({0}));
  Record(6, TStateSet::Of({3})).SetChange(TStateSet::Of({0}), TStateSet::Of({3}));
  AddStandardToken(tables.DefaultTokens, 10, 16);
  AddStandardToken(tables.StateTable(3), 10, 4, TStateSet::Of({3}));
  tables.FinishTables();

  const std::vector<TScanned> expected = {{"a", 16}, {"<", 5}, {"b", 4}, {">", 6}, {"c", 16}, {">", 0}};
  EXPECT_EQ(Scan("a<b>c>"), expected);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0}));
  // The keywords follow the current states.
  EXPECT_EQ(tables.Keywords->ActiveStates(), TStateSet::Of({0}));
}

// A push before the change in one token, a pop after it in another.
TEST_F(ScannerTest, PushAndPopRestoreTheStates) {
  Word("(", 20, TStateSet::Of({0, 4}));
  Word(")", 21, TStateSet::Of({0, 4}));
  TStateRecord& open = Record(20, TStateSet::Of({0, 4}));
  open.SetChange(TStateSet::Of({4}), TStateSet::Of({0}));
  open.StackFlags = kPushBefore;
  Record(21, TStateSet::Of({0, 4})).StackFlags = kPopAfter;
  tables.StartStates = TStateSet::Of({0, 7});

  TTextEdStream stream("(()");
  scanner.ResetToToken(0);
  int length = 0;
  EXPECT_EQ(scanner.GetToken(stream, length), 20);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({4, 7}));
  EXPECT_EQ(scanner.GetToken(stream, length), 20);
  EXPECT_EQ(scanner.Stack().Count(), 2);
  EXPECT_EQ(scanner.GetToken(stream, length), 21);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({4, 7}));
  EXPECT_EQ(scanner.Stack().Count(), 1);

  // A pop with nothing pushed falls back to the start states instead of raising.
  TTextEdStream unmatched("())x");
  scanner.ResetToToken(0);
  EXPECT_EQ(scanner.GetToken(unmatched, length), 20);
  EXPECT_EQ(scanner.GetToken(unmatched, length), 21);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0, 7}));
  EXPECT_NO_THROW((void)scanner.GetToken(unmatched, length));
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0, 7}));
  EXPECT_TRUE(scanner.Stack().Empty());
}

// The state digest tells states apart by everything that decides the next token: the current states
// and what the stack holds, not the way they were reached; and it belongs to one language.
TEST_F(ScannerTest, StateDigestsFollowTheStatesAndTheStack) {
  Word("(", 20, TStateSet::Of({0, 4}));
  Word(")", 21, TStateSet::Of({0, 4}));
  TStateRecord& open = Record(20, TStateSet::Of({0, 4}));
  open.SetChange(TStateSet::Of({4}), TStateSet::Of({0}));
  open.StackFlags = kPushBefore;
  Record(21, TStateSet::Of({0, 4})).StackFlags = kPopAfter;

  TTextEdStream stream("(()");
  scanner.ResetToToken(0);
  const std::uint64_t start = scanner.StateDigest();
  int length = 0;
  (void)scanner.GetToken(stream, length);  // {4}, {0} pushed
  const std::uint64_t once = scanner.StateDigest();
  (void)scanner.GetToken(stream, length);  // {4}, {0} and {4} pushed
  const std::uint64_t twice = scanner.StateDigest();
  EXPECT_NE(once, start);
  EXPECT_NE(twice, once);  // the same current states over a deeper stack
  (void)scanner.GetToken(stream, length);
  EXPECT_EQ(scanner.StateDigest(), once);
  scanner.ResetToStates(TStateSet::Of({4}));
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({4}));
  EXPECT_NE(scanner.StateDigest(), once);  // nothing on the stack now
  scanner.ResetToToken(0);
  EXPECT_EQ(scanner.StateDigest(), start);

  scanner.NoteLanguageChanged();
  EXPECT_NE(scanner.StateDigest(), start);
  TScanner other(tables);
  EXPECT_NE(other.StateDigest(), scanner.StateDigest());
}

TEST_F(ScannerTest, PopBeforeAndPushAfterWorkAroundTheChange) {
  Word("[", 30, TStateSet::Of({0, 1}));
  Word("]", 31, TStateSet::Of({0, 1}));
  // "[" adds 1 and pushes the result; "]" pops first, then removes 1 from what it popped.
  TStateRecord& open = Record(30, TStateSet::Of({0, 1}));
  open.SetChange(TStateSet::Of({1}), {});
  open.StackFlags = kPushAfter;
  TStateRecord& close = Record(31, TStateSet::Of({0, 1}));
  close.SetChange({}, TStateSet::Of({1}));
  close.StackFlags = kPopBefore;

  TTextEdStream stream("[]");
  scanner.ResetToToken(0);
  int length = 0;
  EXPECT_EQ(scanner.GetToken(stream, length), 30);
  EXPECT_EQ(scanner.Stack().Count(), 1);
  EXPECT_EQ(scanner.GetToken(stream, length), 31);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0}));
  EXPECT_TRUE(scanner.Stack().Empty());
}

TEST_F(ScannerTest, PushesStopAtTheStackLimit) {
  Word("(", 20);
  Record(20, TStateSet::Of({0})).StackFlags = kPushBefore;
  const std::string text(TRTStack::kMaxDepth + 50, '(');
  const auto tokens = Scan(text);
  EXPECT_EQ(tokens.size(), text.size());
  EXPECT_EQ(scanner.Stack().Count(), TRTStack::kMaxDepth);
}

// ---- handlers

TEST_F(ScannerTest, ACommentHandlerRunsToItsClosingSequenceAcrossLines) {
  Word("<!--", 12);
  GroupHandler(12, "[^]", true, {"-", "-", ">"}, true);
  const std::vector<TScanned> closed = {{"a", 0}, {"<!-- x\r y -->", 12}, {"b", 0}};
  EXPECT_EQ(Scan("a<!-- x\r y -->b"), closed);
  const std::vector<TScanned> open = {{"a", 0}, {"<!-- x\r y -", 12}};
  EXPECT_EQ(Scan("a<!-- x\r y -"), open);
  // The opener alone at the very end is still the comment.
  const std::vector<TScanned> opener = {{"a", 0}, {"<!--", 12}};
  EXPECT_EQ(Scan("a<!--"), opener);
  // An empty comment: the end is tried before the first body character.
  EXPECT_EQ(Scan("<!---->"), (std::vector<TScanned>{{"<!---->", 12}}));
}

TEST_F(ScannerTest, AFailedHandlerForgetsTheKeywordAndTheTokenTableDecides) {
  Word("#", 50);
  // "#" then exactly hexadecimal digits up to a character that is not one.
  GroupHandler(50, "[0-9a-f]", false, {"[^0-9a-f]"}, false);
  AddToken(tables.DefaultTokens, "#", GroupToken("[a-z]", true, {"[^a-z]"}, false, 60));
  const std::vector<TScanned> hex = {{"#1f", 50}, {";", 0}};
  EXPECT_EQ(Scan("#1f;"), hex);
  const std::vector<TScanned> word = {{"#zz", 60}, {";", 0}};
  EXPECT_EQ(Scan("#zz;"), word);
}

TEST_F(ScannerTest, AHandlerWithAStandardBodyUsesTheStandardNumber) {
  Word("//", 43);
  THandlerRecord handler;
  handler.Body.BuiltIn = true;
  handler.Body.Id = 19;  // the script line comment, as a standard token number
  tables.SetHandler(43, handler);
  const std::vector<TScanned> expected = {{"x", 0}, {"// c ", 43}, {"-", 0}, {"-", 0}, {">", 0}, {"\r", 0}, {"//", 43}};
  EXPECT_EQ(Scan("x// c -->\r//"), expected);
  // At a line end the comment is just its opener.
  EXPECT_EQ(Scan("//\r")[0], TScanned("//", 43));
}

// A handler for plain text (value 0) extends the character the keyword lookup gave back; the token it
// makes is not started again by the token table.
TEST_F(ScannerTest, AHandlerForPlainTextKeepsItsToken) {
  GroupHandler(0, "[0-9]", false, {}, false);
  AddStandardToken(tables.DefaultTokens, 16, 9);
  // "3" finds no digit to extend it, the handler fails, and the token table takes it.
  const std::vector<TScanned> expected = {{"12", 0}, {"3", 9}};
  EXPECT_EQ(Scan("123"), expected);
}

// ---- token tables

TEST_F(ScannerTest, AnEntityTokenStopsBeforeItsTerminator) {
  // Without repeat the body needs one character before the end is tried.
  AddToken(tables.DefaultTokens, "&", GroupToken("[^ \\n;]", false, {"[ \\n;]"}, false, 17));
  const std::vector<TScanned> entity = {{"&nbsp", 17}, {";", 0}, {"x", 0}};
  EXPECT_EQ(Scan("&nbsp;x"), entity);
  const std::vector<TScanned> space = {{"&", 0}, {" ", 0}, {"x", 0}};
  EXPECT_EQ(Scan("& x"), space);
  EXPECT_EQ(Scan("a&nbsp").back(), TScanned("&nbsp", 17));
  // At the end of the text the body (everything but space, line end and ";") sees code 0, which it
  // holds, and takes nothing: the token ends there.
  EXPECT_EQ(Scan("&").back(), TScanned("&", 17));

  // With repeat the end is tried first, so the body may be empty.
  tables.DefaultTokens.Get('&')->Body.Repeat = true;
  const std::vector<TScanned> empty = {{"&", 17}, {" ", 0}, {"x", 0}};
  EXPECT_EQ(Scan("& x"), empty);
  EXPECT_EQ(Scan("&nbsp;")[0], TScanned("&nbsp", 17));
}

TEST_F(ScannerTest, StandardNumbersGiveBackWhatIsNotTheirs) {
  AddStandardToken(tables.DefaultTokens, 11, 37);
  const std::vector<TScanned> dot = {{".", 0}, {"5", 37}};
  EXPECT_EQ(Scan(".5"), dot);
  const std::vector<TScanned> five = {{"5", 37}, {".", 0}, {"x", 0}};
  EXPECT_EQ(Scan("5.x"), five);

  tables.DefaultTokens.Clear();
  AddStandardToken(tables.DefaultTokens, 15, 38);
  EXPECT_EQ(Scan("-5.x")[0], TScanned("-5", 38));
  EXPECT_EQ(Scan("-55.x")[0], TScanned("-55", 38));
  const std::vector<TScanned> plus = {{"+", 0}, {"x", 0}};
  EXPECT_EQ(Scan("+x"), plus);
}

TEST_F(ScannerTest, BodiesAndEndsNameRecognizersByIndex) {
  // "$" with an identifier body (index 3 = entry 10) and no end: one identifier.
  TTokenRecord dollar;
  dollar.Body.BuiltIn = true;
  dollar.Body.Id = 3;
  dollar.ValidStates = TStateSet::Of({0});
  dollar.Value = 70;
  AddToken(tables.DefaultTokens, "$", dollar);
  // "'" with one body element of index 0 (entry 7), which takes a doubled quote as one element.
  TTokenRecord quote = dollar;
  quote.Body.Id = 0;
  quote.Value = 71;
  AddToken(tables.DefaultTokens, "'", quote);
  // "%" with letters as its body, ended by digits (index 9 = entry 16), which the token takes.
  TTokenRecord percent = GroupToken("[a-z]", true, {}, false, 72);
  percent.End.BuiltIn = true;
  percent.End.Id = 9;
  AddToken(tables.DefaultTokens, "%", percent);

  const std::vector<TScanned> expected = {{"$ab1", 70}, {" ", 0}, {"'''", 71}, {" ", 0}, {"%ab12", 72},
                                          {" ", 0},     {"%", 0},  {"a", 0},   {" ", 0}};
  EXPECT_EQ(Scan("$ab1 ''' %ab12 %a "), expected);
}

// A body element that matches without taking a character would let the loop run for ever: it counts
// as no match, and the token fails.
TEST_F(ScannerTest, ABodyThatTakesNothingFailsTheToken) {
  TTokenRecord line;
  line.Body.BuiltIn = true;
  line.Body.Id = 2;  // entry 9: the rest of the line, which takes nothing at a line end
  line.Body.Repeat = true;
  line.End.SetSequence({Group("x")}, true);
  line.ValidStates = TStateSet::Of({0});
  line.Value = 80;
  AddToken(tables.DefaultTokens, "#", line);
  const std::vector<TScanned> expected = {{"#", 0}, {"\r", 0}, {"#ab", 80}};
  EXPECT_EQ(Scan("#\r#ab"), expected);
}

TEST_F(ScannerTest, PerStateTablesFollowTheLowestCurrentState) {
  AddStandardToken(tables.DefaultTokens, 10, 1, TStateSet::Of({0, 3, 5, 7}));
  AddStandardToken(tables.StateTable(3), 10, 3, TStateSet::Of({0, 3, 5, 7}));
  AddStandardToken(tables.StateTable(5), 10, 5, TStateSet::Of({0, 3, 5, 7}));
  AddStandardToken(tables.StateTable(7), 10, 7, TStateSet::Of({0, 3, 5, 7}));
  tables.ContextSets[1] = TStateSet::Of({0, 5});
  tables.ContextSets[2] = TStateSet::Of({3, 7});
  tables.ContextSets[3] = TStateSet::Of({7, 9});
  tables.FinishTables();

  EXPECT_EQ(tables.SelectTokenTable(TStateSet::Of({0})), -1);
  EXPECT_EQ(tables.SelectTokenTable(TStateSet::Of({0, 5})), 5);
  EXPECT_EQ(tables.SelectTokenTable(TStateSet::Of({3, 7})), 3);
  EXPECT_EQ(Scan("ab")[0], TScanned("ab", 1));
  EXPECT_EQ(scanner.SelectedTable(), -1);
  EXPECT_EQ(Scan("ab", 1)[0], TScanned("ab", 5));
  EXPECT_EQ(scanner.SelectedTable(), 5);
  EXPECT_EQ(Scan("ab", 2)[0], TScanned("ab", 3));
  EXPECT_EQ(Scan("ab", 3)[0], TScanned("ab", 7));

  // With the flag set the per-state tables are not looked at.
  tables.NoStateTables = true;
  EXPECT_EQ(Scan("ab", 1)[0], TScanned("ab", 1));
}

TEST_F(ScannerTest, ATokenRecordAppliesOnlyInItsValidStates) {
  AddStandardToken(tables.DefaultTokens, 16, 9, TStateSet::Of({2}));
  const std::vector<TScanned> plain = {{"1", 0}, {"2", 0}};
  EXPECT_EQ(Scan("12"), plain);
  tables.ContextSets[4] = TStateSet::Of({2});
  EXPECT_EQ(Scan("12", 4), (std::vector<TScanned>{{"12", 9}}));
}

// ---- containers

TEST_F(ScannerTest, AContainerIsScannedAgainInTheStatesItEnters) {
  Word("<%", 40);
  GroupHandler(40, "[^]", true, {"%", ">"}, true);
  TStateRecord& container = Record(40, TStateSet::Of({0}));
  container.SetChange(TStateSet::Of({2}), TStateSet::Of({0}));
  container.Container = true;
  Word("if", 41, TStateSet::Of({2}), kWordEnd);
  Record(41, TStateSet::Of({2}));

  const std::string text = "<%if%>x";
  TTextEdStream stream(text);
  scanner.ResetToToken(0);
  int length = 0;
  EXPECT_EQ(scanner.GetToken(stream, length), 40);
  EXPECT_EQ(length, 6);
  EXPECT_TRUE(scanner.InsideContainer());
  EXPECT_EQ(scanner.ContainerEnd(), 6);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({2}));

  // The re-highlighter goes back to the container's start and scans its text again.
  stream.SetCharPosition(0);
  std::vector<TScanned> inside;
  while (scanner.InsideContainer()) {
    const int start = stream.CharPosition();
    const int value = scanner.GetToken(stream, length);
    inside.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), value);
  }
  const std::vector<TScanned> expected = {{"<", 0}, {"%", 0}, {"if", 41}, {"%", 0}, {">", 0}};
  EXPECT_EQ(inside, expected);
  // Reaching the end restored the states from before the container.
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0}));
  EXPECT_EQ(scanner.GetToken(stream, length), 0);
  EXPECT_FALSE(scanner.InsideContainer());
}

TEST_F(ScannerTest, TheFirstTokenPastAContainerRestoresTheStates) {
  Word("{", 45);
  TStateRecord& container = Record(45, TStateSet::Of({0}));
  container.SetChange(TStateSet::Of({6}), {});
  container.Container = true;
  Word("a", 46, TStateSet::Of({6}));
  Record(46, TStateSet::Of({6}));

  TTextEdStream stream("x{a");
  scanner.ResetToToken(0);
  int length = 0;
  (void)scanner.GetToken(stream, length);
  EXPECT_EQ(scanner.GetToken(stream, length), 45);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0, 6}));
  // The scan goes on past the container's end (the re-highlighter was not asked to come back): the
  // first token after it restores the states.
  EXPECT_EQ(scanner.GetToken(stream, length), 46);
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0}));
  EXPECT_FALSE(scanner.InsideContainer());
}

TEST_F(ScannerTest, ARejectedContainerTokenOpensNoContainer) {
  Word("<%", 40);
  TStateRecord& container = Record(40, TStateSet::Of({3}));
  container.SetChange(TStateSet::Of({2}), {});
  container.Container = true;
  TTextEdStream stream("<%");
  scanner.ResetToToken(0);
  int length = 0;
  EXPECT_EQ(scanner.GetToken(stream, length), 0);
  EXPECT_EQ(length, 1);
  EXPECT_FALSE(scanner.InsideContainer());
  EXPECT_EQ(scanner.CurrentStates(), TStateSet::Of({0}));
}

// ---- keyword tables of the settings

TEST_F(ScannerTest, KeywordTablesAnswerWhereTheKeywordsFindNothing) {
  TKeywords keywordTables;
  TSM_CharGroup wordEnd;
  ParseCharSpec(kWordEnd, 1, wordEnd);
  keywordTables.Add("varchar", false, 19, TStateSet::Of({200}), wordEnd);
  keywordTables.Add("select", false, 18, TStateSet::Of({200}), wordEnd);
  tables.KeywordTableKeywords = &keywordTables;
  Word("select", 6, TStateSet::Of({0}), kWordEnd);
  AddStandardToken(tables.DefaultTokens, 10, 2);
  // The state record of 19 would reject it, but a keyword-table word is not checked against it.
  Record(19, TStateSet::Of({5}));
  tables.StartStates = TStateSet::Of({0, 200});
  tables.ContextSets[1] = TStateSet::Of({0});

  const std::vector<TScanned> expected = {{"SELECT", 6}, {" ", 0}, {"VarChar", 19}, {" ", 0}, {"x", 2}};
  EXPECT_EQ(Scan("SELECT VarChar x"), expected);
  EXPECT_EQ(keywordTables.ActiveStates(), TStateSet::Of({0, 200}));
  // Without state 200 the keyword tables find nothing.
  EXPECT_EQ(Scan("varchar", 1)[0], TScanned("varchar", 2));
  EXPECT_EQ(keywordTables.ActiveStates(), TStateSet::Of({0}));
}

// ---- custom parsing

TEST_F(ScannerTest, CustomBodiesMakeTheTokenTheirWay) {
  TTokenRecord custom;
  custom.Body.BuiltIn = true;
  custom.Body.Custom = true;
  custom.Body.Id = 77;
  custom.ValidStates = TStateSet::Of({0});
  custom.Value = 90;
  AddToken(tables.DefaultTokens, "@", custom);
  std::vector<int> ids;
  // Takes the letters after "@" and makes the value 91; a wrong length report is corrected.
  scanner.OnCustomParse = [&ids](int id, TCustomEdStream& stream, int& length, int& value) {
    ids.push_back(id);
    int taken = 0;
    while (!stream.AtEnd() && stream.PeekChar() >= 'a' && stream.PeekChar() <= 'z') {
      stream.Advance();
      ++taken;
    }
    length += taken * 3;
    value = 0x100 + 91;  // only the low byte counts
    return taken > 0;
  };
  const std::vector<TScanned> expected = {{"@abc", 91}, {" ", 0}, {"@", 0}, {"1", 0}};
  EXPECT_EQ(Scan("@abc @1"), expected);
  EXPECT_EQ(ids, (std::vector<int>{77, 77}));

  // In design mode the routine is not asked.
  ids.clear();
  scanner.SetDesignMode(true);
  const std::vector<TScanned> design = {{"@", 0}, {"a", 0}};
  EXPECT_EQ(Scan("@a"), design);
  EXPECT_TRUE(ids.empty());
  scanner.SetDesignMode(false);

  // A routine that says yes but takes nothing, or moves back, has not matched.
  scanner.OnCustomParse = [](int, TCustomEdStream& stream, int&, int& value) {
    if (stream.CharPosition() > 1) stream.SetCharPosition(0);
    value = 93;
    return true;
  };
  const std::vector<TScanned> nothing = {{"@", 0}, {"a", 0}, {"@", 0}, {"b", 0}};
  EXPECT_EQ(Scan("@a@b"), nothing);

  // In a handler loop a routine that steps back and forth would never let the loop end.
  Word("<<", 94);
  THandlerRecord handler;
  handler.Body.BuiltIn = true;
  handler.Body.Custom = true;
  handler.Body.Repeat = true;
  handler.End.SetSequence({Group(";")}, true);
  tables.SetHandler(94, handler);
  scanner.OnCustomParse = [](int, TCustomEdStream& stream, int&, int&) {
    if (stream.CharPosition() == 2) stream.Retreat();
    else stream.Advance();
    return true;
  };
  const std::vector<TScanned> back = {{"<", 0}, {"<", 0}, {"a", 0}, {";", 0}};
  EXPECT_EQ(Scan("<<a;"), back);

  // Exceptions from the routine pass through.
  scanner.OnCustomParse = [](int, TCustomEdStream&, int&, int&) -> bool { throw std::runtime_error("custom"); };
  TTextEdStream stream("@a");
  int length = 0;
  EXPECT_THROW((void)scanner.GetToken(stream, length), std::runtime_error);
}

TEST_F(ScannerTest, CustomEndsAndHandlerBodies) {
  Word("<<", 95);
  THandlerRecord handler;
  handler.Body.BuiltIn = true;
  handler.Body.Custom = true;
  handler.Body.Id = 5;
  tables.SetHandler(95, handler);
  // Handler body 5: takes one "x" per call, no end matcher, so one element.
  scanner.OnCustomParse = [](int id, TCustomEdStream& stream, int& length, int& value) {
    if (id == 5 && !stream.AtEnd() && stream.PeekChar() == 'x') {
      stream.Advance();
      ++length;
      value = 96;
      return true;
    }
    if (id == 6) return !stream.AtEnd() && stream.PeekChar() == ';';  // an end that takes nothing
    return false;
  };
  const std::vector<TScanned> extended = {{"<<x", 96}, {"x", 0}};
  EXPECT_EQ(Scan("<<xx"), extended);
  const std::vector<TScanned> failed = {{"<", 0}, {"<", 0}, {"y", 0}};
  EXPECT_EQ(Scan("<<y"), failed);

  // A token whose end is custom: letters up to a ";" that stays outside.
  TTokenRecord record = GroupToken("[a-z]", true, {}, false, 97);
  record.End.BuiltIn = true;
  record.End.Custom = true;
  record.End.Id = 6;
  AddToken(tables.DefaultTokens, "=", record);
  const std::vector<TScanned> ended = {{"=ab", 97}, {";", 0}};
  EXPECT_EQ(Scan("=ab;"), ended);
}

// ---- whatever the tables hold

// Tables as a damaged stream could leave them: counts, indexes and set ids out of range.
TEST_F(ScannerTest, OutOfRangeNumbersInTheTablesMatchNothing) {
  TTokenRecord badEnd = GroupToken("[a-z]", true, {"x"}, true, 10);
  badEnd.End.Count = 9;
  AddToken(tables.DefaultTokens, "a", badEnd);
  TTokenRecord badGroup = GroupToken("[a-z]", true, {"x"}, true, 11);
  badGroup.Body.SetId = 5000;
  AddToken(tables.DefaultTokens, "b", badGroup);
  TTokenRecord badIndex = GroupToken("", false, {}, false, 12);
  badIndex.Body.BuiltIn = true;
  badIndex.Body.Id = 99;
  AddToken(tables.DefaultTokens, "c", badIndex);
  TTokenRecord badStandard = StandardToken(3, 13);
  AddToken(tables.DefaultTokens, "d", badStandard);
  TTokenRecord badEndGroup = GroupToken("[a-z]", true, {"x"}, true, 14);
  badEndGroup.End.SetIds[0] = 60000;
  AddToken(tables.DefaultTokens, "e", badEndGroup);
  Word("f", 15);
  THandlerRecord handler;
  handler.Body.BuiltIn = true;
  handler.Body.Id = -4;
  handler.End.Count = 200;
  tables.SetHandler(15, handler);
  tables.StatesWithTables.Include(9);  // a state said to have a table that is not there
  tables.NoStateTables = false;
  tables.ContextSets[1] = TStateSet::Of({9});

  const std::string text = "abcdefx\r";
  for (int reset : {0, 1, 300, -2}) {
    const auto tokens = Scan(text, reset);
    ASSERT_EQ(tokens.size(), text.size()) << reset;
    for (const TScanned& token : tokens) EXPECT_EQ(token.second, 0) << token.first;
  }
}

// Random bytes over tables that use every kind of matcher: the scan always ends, every token takes at
// least one character and none reaches past the text.
TEST_F(ScannerTest, RandomTextAlwaysAdvances) {
  Word("<!--", 12);
  GroupHandler(12, "[^]", true, {"-", "-", ">"}, true);
  Word("<", 5);
  Word(">", 6, TStateSet::Of({3}));
  Record(5, TStateSet::Of({0})).SetChange(TStateSet::Of({3}), TStateSet::Of({0}));
  Record(6, TStateSet::Of({3})).SetChange(TStateSet::Of({0}), TStateSet::Of({3}));
  Word("(", 20, TStateSet::Of({0, 3}));
  Record(20, TStateSet::Of({0, 3})).StackFlags = kPushBefore;
  Word(")", 21, TStateSet::Of({0, 3}));
  Record(21, TStateSet::Of({0, 3})).StackFlags = kPopAfter;
  Word("{", 45, TStateSet::Of({0, 3}));
  TStateRecord& container = Record(45, TStateSet::Of({0, 3}));
  container.SetChange(TStateSet::Of({6}), {});
  container.Container = true;
  Word("//", 43, TStateSet::Of({0, 3, 6}));
  THandlerRecord comment;
  comment.Body.BuiltIn = true;
  comment.Body.Id = 19;
  tables.SetHandler(43, comment);
  AddStandardToken(tables.StateTable(3), 10, 4, TStateSet::Of({3}));
  AddStandardToken(tables.StateTable(3), 16, 1, TStateSet::Of({3}));
  AddStandardToken(tables.StateTable(3), 18, 7, TStateSet::Of({3}));
  AddToken(tables.DefaultTokens, "&", GroupToken("[^ \\n;]", true, {"[ \\n;]"}, false, 17));
  AddStandardToken(tables.DefaultTokens, 10, 16);
  AddStandardToken(tables.DefaultTokens, 13, 34);
  AddStandardToken(tables.DefaultTokens, 15, 37);
  AddStandardToken(tables.DefaultTokens, 20, 35);
  TTokenRecord url = GroupToken("", false, {}, false, 39);
  url.Body.BuiltIn = true;
  url.Body.Id = 1;  // entry 8, the URL run
  AddToken(tables.DefaultTokens, "~", url);
  TTokenRecord line;
  line.Body.BuiltIn = true;
  line.Body.Id = 2;
  line.Body.Repeat = true;
  line.End.SetSequence({Group("\\n")}, false);
  line.ValidStates = TStateSet::Of({0});
  line.Value = 80;
  AddToken(tables.DefaultTokens, "#", line);
  tables.FinishTables();

  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<std::size_t>(random() % 400), '\0');
    for (char& c : text) {
      // Mostly characters the tables care about, some of any code.
      static const std::string interesting = "<!->/(){}&;#\r\n \"'+-.0123456789eE@abcxyz";
      c = random() % 4 == 0 ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
    }
    // An allocation of exactly the text's size, so that the sanitizer build sees any read beyond it.
    const auto exact = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), exact.get());
    const std::string_view view(exact.get(), text.size());
    TTextEdStream stream(view);
    const auto tokens = ScanStream(stream, view, static_cast<int>(random() % 260));
    std::size_t covered = 0;
    for (const TScanned& token : tokens) covered += token.first.size();
    ASSERT_EQ(covered, text.size()) << "round " << round;
  }
}

TEST_F(ScannerTest, AHundredThousandCharacterLineScansQuickly) {
  Word("<!--", 12);
  GroupHandler(12, "[^]", true, {"-", "-", ">"}, true);
  AddStandardToken(tables.DefaultTokens, 10, 16);
  std::string comment = "<!--";
  comment.append(100000, 'a');
  const auto start = std::chrono::steady_clock::now();
  const auto tokens = Scan(comment);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].first.size(), comment.size());
  std::string words;
  for (int i = 0; i < 25000; ++i) words += "abc ";
  EXPECT_EQ(Scan(words).size(), 50000u);
  // Far below a second even in a sanitizer build; a quadratic walk would not be.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- the tables themselves

TEST(LanguageTablesTest, ClearTablesRestoresEveryDefault) {
  TLanguageTables tables;
  const std::uint64_t generation = tables.Generation();
  TSyntaxKeywords* keywords = tables.Keywords.get();
  TSM_CharGroup group;
  group.AddChar('a');
  TTokenRecord record;
  tables.StateTable(4).AddEntry(group, record);
  tables.DefaultTokens.AddEntry(group, record);
  tables.SetHandler(3, THandlerRecord{});
  tables.EnsureStateRecord(3, TStateSet::Of({1}));
  tables.ContextSets[3] = TStateSet::Of({1});
  tables.AnchorSet = TStateSet::Of({7});
  tables.BoundStates = TStateSet::Of({7});
  tables.StartStates = TStateSet::Of({7});
  tables.CaseSensitive = true;
  tables.CustomParse = true;

  tables.ClearTables();
  EXPECT_NE(tables.Generation(), generation);
  EXPECT_NE(tables.Keywords.get(), nullptr);
  EXPECT_NE(tables.Keywords.get(), keywords);
  EXPECT_EQ(tables.Keywords->Groups().Count(), 1);  // only the empty group, set id 0
  EXPECT_EQ(tables.DefaultTokens.Count(), 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(tables.StateTables[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(tables.Handlers[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(tables.StateRecords[static_cast<std::size_t>(i)], nullptr);
    EXPECT_TRUE(tables.ContextSets[static_cast<std::size_t>(i)].Empty());
  }
  EXPECT_TRUE(tables.StatesWithTables.Empty());
  EXPECT_EQ(tables.AnchorSet, TStateSet::Of({0}));
  EXPECT_TRUE(tables.BoundStates.Empty());
  EXPECT_EQ(tables.StartStates, TStateSet::Of({0}));
  EXPECT_FALSE(tables.CaseSensitive);
  EXPECT_FALSE(tables.CustomParse);
  EXPECT_TRUE(tables.NoStateTables);
}

TEST(LanguageTablesTest, CompilerHelpers) {
  TLanguageTables tables;
  TSM_CharGroup letters;
  ParseCharSpec("[a-c]", 1, letters);
  TSM_CharGroup b;
  b.AddChar('b');
  TTokenRecord first;
  first.Value = 1;
  TTokenRecord second;
  second.Value = 2;
  TTokenTable& table = tables.StateTable(6);
  EXPECT_TRUE(tables.StatesWithTables.Has(6));
  EXPECT_FALSE(tables.NoStateTables);
  EXPECT_EQ(&tables.StateTable(6), &table);
  ASSERT_TRUE(table.AddEntry(letters, first));
  int clash = -1;
  EXPECT_FALSE(table.AddEntry(b, second, &clash));
  EXPECT_EQ(clash, 'b');
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Get('b')->Value, 1);
  EXPECT_EQ(tables.TokenTable(6), &table);
  EXPECT_EQ(tables.TokenTable(-1), &tables.DefaultTokens);
  EXPECT_EQ(tables.TokenTable(9), nullptr);

  EXPECT_TRUE(tables.SetHandler(4, THandlerRecord{}));
  EXPECT_FALSE(tables.SetHandler(4, THandlerRecord{}));

  bool created = false;
  tables.EnsureStateRecord(8, TStateSet::Of({2}), &created).Valid.Include(5);
  EXPECT_TRUE(created);
  EXPECT_EQ(tables.EnsureStateRecord(8, TStateSet::Of({3}), &created).Valid, TStateSet::Of({2, 5}));
  EXPECT_FALSE(created);
  EXPECT_TRUE(tables.StateRecords[8]->NoChange);

  EXPECT_EQ(tables.AddGroup(letters), tables.AddGroup(letters));

  tables.StartStates = TStateSet::Of({0, 9});
  tables.ContextSets[2] = TStateSet::Of({4});
  tables.StateTables[6].reset();
  tables.StatesWithTables = {};
  tables.FinishTables();
  EXPECT_EQ(tables.ContextSets[1], TStateSet::Of({0, 9}));
  EXPECT_EQ(tables.ContextSets[2], TStateSet::Of({4}));
  EXPECT_TRUE(tables.NoStateTables);
}

TEST(RTStackTest, PopsInReverseAndRefusesBeyondItsBounds) {
  TRTStack stack;
  TStateSet out = TStateSet::Of({99});
  EXPECT_FALSE(stack.Pop(out));
  EXPECT_EQ(out, TStateSet::Of({99}));
  EXPECT_TRUE(stack.Push(TStateSet::Of({1})));
  EXPECT_TRUE(stack.Push(TStateSet::Of({2})));
  EXPECT_TRUE(stack.Pop(out));
  EXPECT_EQ(out, TStateSet::Of({2}));
  EXPECT_TRUE(stack.Pop(out));
  EXPECT_EQ(out, TStateSet::Of({1}));
  for (int i = 0; i < TRTStack::kMaxDepth; ++i) ASSERT_TRUE(stack.Push(TStateSet::Of({i % 256})));
  EXPECT_FALSE(stack.Push(TStateSet::Of({0})));
  EXPECT_EQ(stack.Count(), TRTStack::kMaxDepth);
  stack.Clear();
  EXPECT_TRUE(stack.Empty());
}

// ---- the in-memory stream

TEST(TextEdStreamTest, StepsInsideAndOutsideTheText) {
  const std::string text = "ab";
  TTextEdStream stream(text);
  EXPECT_EQ(stream.PeekChar(), 'a');
  stream.Advance();
  stream.Advance();
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.PeekChar(), '\0');
  stream.Advance();
  EXPECT_EQ(stream.CharPosition(), 2);  // not past the end
  stream.Retreat();
  EXPECT_EQ(stream.PeekChar(), 'b');
  stream.SetCharPosition(0);
  stream.Retreat();
  EXPECT_EQ(stream.CharPosition(), 0);  // not before the start

  stream.SetCharPosition(-3);
  EXPECT_FALSE(stream.AtEnd());
  EXPECT_EQ(stream.PeekChar(), '\0');
  stream.Advance();
  stream.Advance();
  stream.Advance();
  EXPECT_EQ(stream.PeekChar(), 'a');
  stream.SetCharPosition(40);
  EXPECT_TRUE(stream.AtEnd());
  stream.Retreat();
  EXPECT_EQ(stream.CharPosition(), 39);
  EXPECT_EQ(stream.PeekChar(), '\0');
  stream.SetCharPosition(1);
  EXPECT_EQ(stream.PeekChar(), 'b');

  EXPECT_EQ(stream.Seek(0, soFromEnd), 2);
  EXPECT_EQ(stream.Seek(std::int64_t{1} << 60, soFromCurrent), 3);  // clamped just past the end
  EXPECT_EQ(stream.Seek(-(std::int64_t{1} << 60), soFromBeginning), -1);
  char buffer[4] = {};
  stream.SetCharPosition(0);
  EXPECT_EQ(stream.Read(buffer, 4), 2);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_THROW(stream.Write("x", 1), EStreamError);
}

}  // namespace
}  // namespace quintor

// The scanner's first-character dispatch against the full walk it stands in for: on random text, with
// each built-in language and with hand-made tables that reach the shapes the dispatch takes in one go
// (identifiers, other standard tokens, group runs with and without their end included) and the ones it
// must leave to the walk (a state record or handler for plain text, stacks, containers), the two give
// the same tokens: value, length, states, stack and container, token by token. The text is also read
// through a stream whose windows are a few characters long, so that every fast path meets a window's
// end in the middle of a token.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lang/char_stream.h"
#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "scanner_fixture.h"

#ifndef QUINTOR_LANGUAGES_DIR
#error "QUINTOR_LANGUAGES_DIR must name the folder of the language scripts"
#endif

namespace quintor {
namespace {

// A text read through windows of the given lengths, one after another: a stream that, like the
// editor's, must lay a new window at each edge.
class TChunkedStream final : public TCustomEdStream {
 public:
  TChunkedStream(std::string_view text, const std::vector<int>& cuts) : text_(text) {
    starts_.push_back(0);
    for (int cut : cuts) {
      if (cut > starts_.back() && cut < Length()) starts_.push_back(cut);
    }
    starts_.push_back(Length());
    Lay(0);
  }

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    if (origin == soFromBeginning) SetCharPosition(static_cast<int>(offset));
    return CharPosition();
  }
  void SetSize(std::int64_t) override {}

 protected:
  [[nodiscard]] char PeekCharSlow() const noexcept override {
    const int p = CharPosition();
    return p >= 0 && p < Length() ? text_[static_cast<std::size_t>(p)] : '\0';
  }
  void SetCharPositionSlow(int position) noexcept override { Lay(position); }
  [[nodiscard]] bool AtEndSlow() const noexcept override { return CharPosition() >= Length(); }
  void AdvanceSlow() noexcept override {
    if (CharPosition() < Length()) Lay(CharPosition() + 1);
  }
  void RetreatSlow() noexcept override {
    if (CharPosition() > 0) Lay(CharPosition() - 1);
  }

 private:
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(text_.size()); }
  void Lay(int position) noexcept {
    MovePosition(position);
    if (position < 0 || position >= Length()) {
      ClearWindow();
      return;
    }
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), position);
    const int end = *next;
    const int start = *(next - 1);
    SetWindow(text_.data() + start, start, end - start);
  }

  std::string_view text_;
  std::vector<int> starts_;  // window starts, then the text's length
};

struct TSeen {
  int value = 0;
  int length = 0;
  TStateSet states;
  int stack = 0;
  bool inside = false;

  friend bool operator==(const TSeen& a, const TSeen& b) {
    return a.value == b.value && a.length == b.length && a.states == b.states && a.stack == b.stack &&
           a.inside == b.inside;
  }
};

std::vector<TSeen> ScanAll(TScanner& scanner, TCustomEdStream& stream, std::size_t size, int restart) {
  scanner.ResetToToken(restart);
  stream.SetCharPosition(0);
  std::vector<TSeen> seen;
  while (!stream.AtEnd()) {
    const int start = stream.CharPosition();
    int length = 0;
    const int value = scanner.GetToken(stream, length);
    if (length < 1 || stream.CharPosition() != start + length || stream.CharPosition() > static_cast<int>(size)) {
      ADD_FAILURE() << "token at " << start << " length " << length << " stream at " << stream.CharPosition();
      break;
    }
    seen.push_back({value, length, scanner.CurrentStates(), scanner.Stack().Count(), scanner.InsideContainer()});
  }
  return seen;
}

// Random text from pieces a language reacts to, with random bytes (NUL and high codes included) mixed in.
std::string RandomText(std::mt19937& rng, const std::vector<std::string_view>& pieces, std::size_t length) {
  std::string text;
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  while (text.size() < length) {
    if (kind(rng) == 0) text += static_cast<char>(byte(rng));
    else text += pieces[piece(rng)];
  }
  return text;
}

std::vector<int> RandomCuts(std::mt19937& rng, std::size_t size) {
  std::vector<int> cuts;
  std::uniform_int_distribution<int> step(1, 9);
  for (int at = step(rng); at < static_cast<int>(size); at += step(rng)) cuts.push_back(at);
  return cuts;
}

// Scans random texts with the dispatch on and off, through one window and through small ones, from
// several restart values; every token must agree.
void ExpectSameTokens(TLanguageTables& tables, const std::vector<std::string_view>& pieces, unsigned seed) {
  std::mt19937 rng(seed);
  TScanner fast(tables);
  TScanner walk(tables);
  walk.SetUseDispatch(false);
  ASSERT_TRUE(fast.UsesDispatch());
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomText(rng, pieces, 200 + static_cast<std::size_t>(round) * 40);
    const int restart = round % 4 == 3 ? static_cast<int>(rng() % 256) : 0;
    TTextEdStream reference(text);
    const std::vector<TSeen> expected = ScanAll(walk, reference, text.size(), restart);
    TTextEdStream whole(text);
    TChunkedStream chunked(text, RandomCuts(rng, text.size()));
    for (TCustomEdStream* stream : {static_cast<TCustomEdStream*>(&whole), static_cast<TCustomEdStream*>(&chunked)}) {
      const std::vector<TSeen> got = ScanAll(fast, *stream, text.size(), restart);
      ASSERT_EQ(got.size(), expected.size()) << "seed " << seed << " round " << round;
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i] == expected[i]) << "seed " << seed << " round " << round << " token " << i << ": value "
                                           << got[i].value << " / " << expected[i].value << ", length "
                                           << got[i].length << " / " << expected[i].length;
      }
    }
  }
}

struct TCompiled {
  TLanguageTables tables;
  TSM_Settings settings;
};

std::unique_ptr<TCompiled> Compile(const std::string& file) {
  auto language = std::make_unique<TCompiled>();
  TFileStream script(std::string(QUINTOR_LANGUAGES_DIR) + "/" + file, fmOpenRead);
  CompileScript(language->tables, language->settings, script, QUINTOR_LANGUAGES_DIR);
  return language;
}

const std::vector<std::string_view> kWebPieces = {
    "<", "</", "<a", "</a>", "<td", "</td>", "<table", "<img", "<cf", "<script", "</script>", "<style",
    "</style>", "<!--", "<!---", "-->", "<%", "%>", ">", "\"", "'", "&nbsp;", "& ", "&", ";", " ", "  ",
    "\r", "\r  ", "\t", "word", "if", "function", "charAt", "getDate", "0x1F", "12.5e2", "5.", ".5", "-5",
    "{", "}", ":", "#ff0000", "#", "/*", "*/", "//", ".", "=", "==", ">>>=", "x_1", "_", "font-size", "\\",
    "href=", "align=1", "\"str\\\"", "'it''s'"};
const std::vector<std::string_view> kSqlPieces = {
    "select", "SELECT", "from", "where", "begin", "end;", "--", "/*", "*/", "'", "''", "\"", " ", "\r", "\t",
    "12", "3.5e-2", "x", "name_1", "(", ")", ",", ";", ":=", "||", "%", "#", "$", "@", "."};

TEST(ScanDispatchTest, BuiltInLanguagesGiveTheTokensOfTheFullWalk) {
  const auto html = Compile("html_js_vbs.script");
  ExpectSameTokens(html->tables, kWebPieces, 1);
  ExpectSameTokens(html->tables, kWebPieces, 2);
  const auto sql = Compile("pl_sql.script");
  ExpectSameTokens(sql->tables, kSqlPieces, 3);
  const auto plain = Compile("plain_text.script");
  ExpectSameTokens(plain->tables, kWebPieces, 4);
}

class ScanDispatchTables : public test::ScannerFixture {};

const std::vector<std::string_view> kTablePieces = {"ab", "a1", "_x", " ", "  ", "\r", ";", ";;", "&", "&amp;",
                                                     "12", "1.5", "'q'", "\"s\"", "(", ")", "{", "}", "%",
                                                     "<<", ">", "if", "x", "9"};

// Identifiers, numbers and strings as standard tokens; group runs whose end is and is not part of the
// token, and a body that does not repeat (left to the walk); a keyword and state changes on tokens the
// dispatch takes.
TEST_F(ScanDispatchTables, TheFastShapesAgreeWithTheWalk) {
  AddStandardToken(tables.DefaultTokens, 10, 16, TStateSet::Of({0, 4}));
  AddStandardToken(tables.DefaultTokens, 11, 17);
  AddStandardToken(tables.DefaultTokens, 13, 18);
  AddStandardToken(tables.DefaultTokens, 12, 19);
  AddToken(tables.DefaultTokens, "[ \\r]", GroupToken("[ \\r]", true, {"[^ \\r]"}, false, 15));
  AddToken(tables.DefaultTokens, "[;]", GroupToken("[;]", true, {"[^;]"}, true, 21));
  AddToken(tables.DefaultTokens, "[&]", GroupToken("[^ ;]", false, {"[ ;]"}, false, 22));
  AddToken(tables.DefaultTokens, "[{]", GroupToken("[\\x00-\\xFF]", true, {"[}]"}, true, 23));
  Word("if", 30, TStateSet::Of({0}), "[^a-z]");
  // A "(" enters state 4 (where identifiers still count), ")" leaves it; identifiers change nothing
  // but are only valid in 0 and 4.
  Word("(", 31, TStateSet::Of({0, 4}));
  Word(")", 32, TStateSet::Of({0, 4}));
  Record(31, TStateSet::Of({0})).SetChange(TStateSet::Of({4}), TStateSet::Of({0}));
  Record(32, TStateSet::Of({4})).SetChange(TStateSet::Of({0}), TStateSet::Of({4}));
  // A number in state 4 adds state 6, which has a table of its own.
  Record(17, TStateSet::Of({0, 4, 6})).SetChange(TStateSet::Of({6}), {});
  AddStandardToken(tables.StateTable(6), 10, 40, TStateSet::Of({6}));
  tables.FinishTables();
  ExpectSameTokens(tables, kTablePieces, 11);
}

// Where plain text itself has a state record or a handler, no character is plain for the dispatch.
TEST_F(ScanDispatchTables, PlainTextWithAStateRecordOrAHandlerAgrees) {
  AddStandardToken(tables.DefaultTokens, 10, 16);
  AddToken(tables.DefaultTokens, "[ ]", GroupToken("[ ]", true, {"[^ ]"}, false, 15));
  Record(0, TStateSet::Of({0, 3})).SetChange(TStateSet::Of({3}), {});
  Record(16, TStateSet::Of({0})).SetChange({}, TStateSet::Of({3}));
  tables.FinishTables();
  ExpectSameTokens(tables, kTablePieces, 12);

  GroupHandler(0, "[0-9]", true, {"[^0-9]"}, false);
  ExpectSameTokens(tables, kTablePieces, 13);
}

// Pushes and pops around tokens the dispatch takes, and a container whose text the walk re-reads.
TEST_F(ScanDispatchTables, StacksAndContainersAgree) {
  AddStandardToken(tables.DefaultTokens, 10, 16, TStateSet::Of({0, 2, 4}));
  AddToken(tables.DefaultTokens, "[ ]", GroupToken("[ ]", true, {"[^ ]"}, false, 15, TStateSet::Of({0, 2, 4})));
  Word("(", 31, TStateSet::Of({0, 2, 4}));
  Word(")", 32, TStateSet::Of({0, 2, 4}));
  TStateRecord& open = Record(31, TStateSet::Of({0, 2, 4}));
  open.SetChange(TStateSet::Of({4}), TStateSet::Of({0}));
  open.StackFlags = kPushBefore;
  Record(32, TStateSet::Of({0, 2, 4})).StackFlags = kPopAfter;
  Word("<%", 40);
  GroupHandler(40, "[\\x00-\\xFF]", true, {"[%]", "[>]"}, true);
  TStateRecord& container = Record(40, TStateSet::Of({0}));
  container.SetChange(TStateSet::Of({2}), TStateSet::Of({0}));
  container.Container = true;
  tables.FinishTables();
  const std::vector<std::string_view> pieces = {"(", ")", "ab", " ", "<%", "%>", "x", "\r", "((", "))"};
  ExpectSameTokens(tables, pieces, 14);
}

}  // namespace
}  // namespace quintor

// The parser component: its compiled stream (version word, length, compressed body) round trips,
// copies through Assign, refuses damage and old versions without losing the language, and serves the
// controls attached to it.
#include "lang/code_memo_parser.h"

#include <gtest/gtest.h>

#include "lang/stream_bytes.h"

#include <memory>
#include <string>
#include <vector>

#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/stream_io.h"

namespace quintor {
namespace {

using test::LoadBytes;
using test::SavedBytes;

class ParserTest : public ::testing::Test {
 protected:
  ParserTest() {
    html.Name = "HTMLParser";
    html.Script = std::string(QUINTOR_LANGUAGES_DIR) + "/html_js_vbs.script";
    html.CompileFromScript();
  }
  std::vector<int> Values(TCodeMemoParser& parser, const std::string& text) {
    parser.ResetToToken(0);
    TTextEdStream stream(text);
    std::vector<int> values;
    while (!stream.AtEnd()) {
      int length = 0;
      values.push_back(parser.GetToken(nullptr, stream, length));
    }
    return values;
  }
  TCodeMemoParser html;
};

TEST_F(ParserTest, StreamRoundTripsThroughTheCompressedFrame) {
  const std::string bytes = SavedBytes(html);
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 51);
  EXPECT_EQ(bytes[1], '\0');
  EXPECT_EQ(bytes.substr(6, 4), "WRZL");
  TCodeMemoParser copy;
  copy.Name = "Copy";
  LoadBytes(copy, bytes);
  EXPECT_EQ(SavedBytes(copy), bytes);
  EXPECT_EQ(copy.Settings().LanguageName, "HTML / JS / VBS");
  const std::string text = "<a href=\"x\">link</a><script>var x = 1;</script>";
  EXPECT_EQ(Values(copy, text), Values(html, text));

  TCodeMemoParser assigned;
  assigned.Assign(html);
  EXPECT_EQ(SavedBytes(assigned), bytes);
}

TEST(ParserFreshTest, ANeverCompiledParserRoundTrips) {
  // Its context sets are empty rather than the start states; both write as left out.
  TCodeMemoParser fresh;
  const std::string bytes = SavedBytes(fresh);
  TCodeMemoParser copy;
  LoadBytes(copy, bytes);
  EXPECT_EQ(SavedBytes(copy), bytes);
}

TEST_F(ParserTest, DamageAndOldVersionsKeepTheLanguage) {
  const std::string bytes = SavedBytes(html);
  const std::string before = SavedBytes(html);
  try {
    LoadBytes(html, bytes.substr(0, bytes.size() / 2));
    ADD_FAILURE() << "a cut stream was read";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("HTMLParser: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(SavedBytes(html), before);

  std::string old = bytes;
  old[0] = 49;
  int seen = 0;
  html.OnParserVersionError = [&seen](TCodeMemoParser&, int encountered, int expected) {
    EXPECT_EQ(encountered, 49);
    EXPECT_EQ(expected, 51);
    ++seen;
  };
  LoadBytes(html, old);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(SavedBytes(html), before);
  html.Loading = true;
  try {
    LoadBytes(html, old);
    ADD_FAILURE() << "an old stream was read while loading";
  } catch (const ECodeMemoParserError& e) {
    EXPECT_EQ(std::string(e.what()),
              "HTMLParser: DFM file saved by different version of TCodeMemoParser.\n\rRecompile script to update "
              "DFM file.\n\rExpected version was 51 read version was 49");
  }
  EXPECT_EQ(SavedBytes(html), before);
}

class TClient : public TParserClient {
 public:
  void ParserChanged() override {
    ++Changes;
    if (Fail) throw Exception("refresh failed");
  }
  int Changes = 0;
  bool Fail = false;
};

TEST_F(ParserTest, ControlsAttachOnceAndAreRefreshed) {
  TClient first;
  TClient second;
  TTextEdStream stream("<p>");
  int length = 0;
  (void)html.GetToken(&first, stream, length);
  (void)html.GetToken(&first, stream, length);
  html.AttachControl(&second);
  EXPECT_EQ(html.Controls().size(), 2u);
  EXPECT_EQ(html.Settings().AttachCount(), 2);
  first.Fail = true;
  html.RefreshControls();
  EXPECT_FALSE(html.Refreshed());
  EXPECT_EQ(second.Changes, 1);  // the failure of the first did not stop the second
  first.Fail = false;
  html.CompileFromScript();
  EXPECT_TRUE(html.Refreshed());
  EXPECT_EQ(first.Changes, 2);
  html.DetachControl(&first);
  EXPECT_EQ(html.Settings().AttachCount(), 1);
}

TEST_F(ParserTest, ASettingsStringRefreshesTheControlsOfTheLanguage) {
  TClient client;
  html.AttachControl(&client);
  html.Settings().SetSettingsString("Tolvix6:GWD#2#50#END#");
  EXPECT_EQ(html.Settings().GutterWidth, 50);
  EXPECT_EQ(client.Changes, 1);
  EXPECT_TRUE(html.Refreshed());
  // A refused string changes nothing, so there is nothing to refresh.
  EXPECT_THROW(html.Settings().SetSettingsString("Tolvix0"), ECodeMemo);
  EXPECT_EQ(client.Changes, 1);
  // Settings copied out of the language are not the language's: setting them refreshes nobody.
  TSM_Settings copy;
  copy.Assign(&html.Settings());
  copy.SetSettingsString("Tolvix6:GWD#2#60#END#");
  EXPECT_EQ(client.Changes, 1);
  html.DetachControl(&client);
}

// A parser and a control it serves are linked: whichever is destroyed first, the other hears of it and
// keeps no pointer to it.
TEST(ParserLinkTest, WhicheverGoesFirstTheOtherForgetsIt) {
  struct TWatcher : TParserClient {
    void ParserDestroying(TCustomCodeMemoParser& parser) override { Gone.push_back(&parser); }
    std::vector<TCustomCodeMemoParser*> Gone;
  };
  TWatcher client;
  TCustomCodeMemoParser* address = nullptr;
  {
    TCodeMemoParser parser;
    address = &parser;
    parser.AttachControl(&client);
    parser.FreeNotification(&client);  // once is enough
    EXPECT_EQ(client.LinkedParsers(), std::vector<TCustomCodeMemoParser*>{&parser});
    EXPECT_EQ(parser.LinkedClients().size(), 1u);
  }
  EXPECT_EQ(client.Gone, std::vector<TCustomCodeMemoParser*>{address});
  EXPECT_TRUE(client.LinkedParsers().empty());

  TCodeMemoParser parser;
  {
    TWatcher other;
    parser.AttachControl(&other);
    parser.AttachControl(&client);
    EXPECT_EQ(parser.Settings().AttachCount(), 2);
  }
  EXPECT_EQ(parser.Controls(), std::vector<TParserClient*>{&client});
  EXPECT_EQ(parser.LinkedClients(), std::vector<TParserClient*>{&client});
  EXPECT_EQ(parser.Settings().AttachCount(), 1);
}

TEST_F(ParserTest, RegistryKeepsTheUsersChanges) {
  auto store = std::make_shared<TMemoryRegistryStore>();
  SetCurrentUserRegistry(store);
  EXPECT_THROW(html.SaveToRegistry(), ECodeMemo);  // registry interface off
  html.UseRegistry = true;
  html.RegistryKey = "Software\\Quintor\\Editor";
  html.Settings().FontSize = 14;
  html.Settings().Keys.AddBinding(0x74, 0, 11);  // F5: document end
  html.SaveToRegistry();
  const std::string changed = SavedBytes(html);

  TCodeMemoParser fresh;
  fresh.Name = "HTMLParser";
  fresh.Script = html.Script;
  fresh.CompileFromScript();
  fresh.UseRegistry = true;
  fresh.RegistryKey = html.RegistryKey;
  EXPECT_EQ(fresh.Settings().FontSize, 10);
  fresh.LoadFromRegistry(true, "");
  EXPECT_EQ(fresh.Settings().FontSize, 14);
  EXPECT_EQ(SavedBytes(fresh), changed);

  // A damaged value is refused with the key and value named; the language stays as it was.
  TRegistry registry(store);
  ASSERT_TRUE(registry.OpenKey(html.RegistryKey, false));
  registry.WriteString("Highlighting - HTML / JS / VBS", "Tolvix6:EFF#5#1,300#END#");
  try {
    fresh.LoadFromRegistry(false, html.RegistryKey);
    ADD_FAILURE() << "damaged value accepted";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid data in registry entry \"Software\\Quintor\\Editor\\Highlighting - HTML / JS / VBS\"");
  }
  EXPECT_EQ(SavedBytes(fresh), changed);
  // A key that does not exist changes nothing.
  fresh.LoadFromRegistry(false, "Software\\Nowhere");
  EXPECT_EQ(SavedBytes(fresh), changed);
  SetCurrentUserRegistry(nullptr);
}

// What the user confirmed in the options dialog is kept in the registry when the language uses it.
TEST_F(ParserTest, ConfirmedPropertiesAreSavedToTheRegistry) {
  auto store = std::make_shared<TMemoryRegistryStore>();
  SetCurrentUserRegistry(store);
  const std::string value = "Highlighting - " + html.Settings().LanguageName;
  const auto saved = [&store, &value](const std::string& key) -> std::string {
    TRegistry registry(store);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(value)) return "";
    return registry.ReadString(value);
  };
  bool confirm = true;
  html.ModifyDialog = [&confirm](TCodeMemoParser& parser, const std::vector<TSM_PropPage>&) {
    parser.Settings().GutterWidth = 51;
    return confirm;
  };
  struct TCase {
    bool useRegistry;
    const char* key;
    bool confirm;
    bool saves;
  };
  const TCase cases[] = {
      {false, "Software\\Quintor\\Off", true, false},  // registry interface off: no error, nothing kept
      {true, "", true, false},                          // no key: nothing kept
      {true, "Software\\Quintor\\Cancelled", false, false},
      {true, "Software\\Quintor\\Editor", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    html.UseRegistry = c.useRegistry;
    html.RegistryKey = c.key;
    confirm = c.confirm;
    EXPECT_EQ(html.ModifyProperties({TSM_PropPage::ppOPTIONS}), c.confirm);
    const std::string kept = saved(c.key);
    if (c.saves) {
      EXPECT_EQ(kept, html.Settings().GetSettingsString());
      EXPECT_NE(kept.find("GWD#2#51"), std::string::npos);
    } else {
      EXPECT_EQ(kept, "");
    }
  }
  SetCurrentUserRegistry(nullptr);
}

}  // namespace
}  // namespace quintor

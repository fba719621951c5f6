/*
 * Checks WindowTitle through a table of cases run as one parameterised test. Each case gives
 * TTitleSettings, whether the browser holds a document and at which location, and whether an
 * editor document is active. The caption built from the fixed page title and kDocument is then
 * compared with the case's expected text. The settings choose which of the program name, browser
 * part and editor part appear, their order, the version, and how each file is written. A separate
 * test checks BrowserFileName, which yields a path only for local file URLs.
 */
#include "app/window_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace quintor {
namespace {

// The browser shows /site/pages/a b.html; the active document is /site/src/index.html.
constexpr const char* kLocation = "file:///site/pages/a%20b.html#top";
constexpr const char* kDocument = "/site/src/index.html";

// Name becomes the instance's test-name suffix, so each must be unique and a valid test name.
struct TitleCase {
  const char* Name;
  TTitleSettings Settings;
  bool Browser;          // the browser holds a document
  const char* Location;  // used when Browser
  bool Document;         // a document is active
  const char* Expected;
};

// Arguments follow TTitleSettings' order. The cases show the first three turn on the program name,
// browser part and editor part, then the browser and editor forms, then the version. The last two
// put the name first and the browser part before the editor part.
TTitleSettings Settings(bool pn, bool bf, bool ef, int bfType, int efType, bool version, bool pnFirst, bool ffBrowser) {
  return {pn, bf, ef, bfType, efType, version, pnFirst, ffBrowser};
}

// All three parts shown, browser part as the page title, editor part as the full path, no version,
// name first, browser before editor.
const TTitleSettings kDefaults = Settings(true, true, true, 0, 0, false, true, true);

std::vector<TitleCase> Cases() {
  // Browser forms in the cases: 0 title, 1 location as given, 2 decoded full path, 3 path relative
  // to the document's folder (bare name without a document), 4 file name. Any other number falls
  // back to the title, and forms 2 to 4 give "[]" for a non-file URL. Editor forms: 0 full path, 1
  // relative to the browser's file (full path without one), 2 name, others full path.
  return {
      {"Defaults", kDefaults, true, kLocation, true,
       "HTMLQuintor - [Page Title] - [/site/src/index.html]"},
      {"EditorFirst", Settings(true, true, true, 0, 0, false, true, false), true, kLocation, true,
       "HTMLQuintor - [/site/src/index.html] - [Page Title]"},
      {"NameLastWithVersion", Settings(true, true, true, 0, 0, true, false, true), true, kLocation, true,
       "[Page Title] - [/site/src/index.html] - HTMLQuintor v1.261"},
      {"BrowserLocation", Settings(true, true, false, 1, 0, false, true, true), true, kLocation, true,
       "HTMLQuintor - [file:///site/pages/a%20b.html#top]"},
      {"BrowserFullPath", Settings(false, true, false, 2, 0, false, true, true), true,
       "file:///site/x/../pages/a%20b.html?q=1#f", true, "[/site/pages/a b.html]"},
      {"BrowserRelativeToDocument", Settings(false, true, false, 3, 0, false, true, true), true, kLocation, true,
       "[../pages/a b.html]"},
      {"BrowserRelativeWithoutDocument", Settings(false, true, true, 3, 0, false, true, true), true, kLocation,
       false, "[a b.html]"},
      {"BrowserRelativeSameFolder", Settings(false, true, false, 3, 0, false, true, true), true,
       "file:///site/src/page.html", true, "[page.html]"},
      {"BrowserName", Settings(false, true, false, 4, 0, false, true, true), true, kLocation, true, "[a b.html]"},
      {"BrowserNotLocalFile", Settings(false, true, false, 2, 0, false, true, true), true,
       "http://example.org/a.html", true, "[]"},
      {"BrowserNotLocalFileRelative", Settings(false, true, false, 3, 0, false, true, true), true,
       "http://example.org/a.html", true, "[]"},
      {"BrowserNotLocalFileName", Settings(false, true, false, 4, 0, false, true, true), true,
       "http://example.org/a.html", true, "[]"},
      {"BrowserOutOfRangeIsTitle", Settings(false, true, false, 5, 0, false, true, true), true, kLocation, true,
       "[Page Title]"},
      {"BrowserNegativeIsTitle", Settings(false, true, false, -1, 0, false, true, true), true, kLocation, true,
       "[Page Title]"},
      {"BrowserHoldsNothing", kDefaults, false, "", true, "HTMLQuintor - [/site/src/index.html]"},
      {"EditorRelativeToBrowserFile", Settings(false, false, true, 0, 1, false, true, true), true, kLocation, true,
       "[../src/index.html]"},
      {"EditorRelativeWithoutBrowserFile", Settings(false, false, true, 0, 1, false, true, true), false, "", true,
       "[/site/src/index.html]"},
      {"EditorName", Settings(false, false, true, 0, 2, false, true, true), true, kLocation, true, "[index.html]"},
      {"EditorOutOfRangeIsFullPath", Settings(false, false, true, 0, 3, false, true, true), true, kLocation, true,
       "[/site/src/index.html]"},
      {"NoDocumentNoEditorPart", kDefaults, true, kLocation, false, "HTMLQuintor - [Page Title]"},
      {"ProgramOnly", kDefaults, false, "", false, "HTMLQuintor"},
      {"ProgramOnlyWithVersion", Settings(true, true, true, 0, 0, true, false, false), false, "", false,
       "HTMLQuintor v1.261"},
      {"AllHidden", Settings(false, false, false, 0, 0, true, true, true), true, kLocation, true, "HTMLQuintor"},
      {"AllHiddenIgnoresVersion", Settings(false, false, false, 0, 0, true, true, true), false, "", false,
       "HTMLQuintor"},
      {"NameHiddenBothFiles", Settings(false, true, true, 4, 2, false, true, false), true, kLocation, true,
       "[index.html] - [a b.html]"},
  };
}

class WindowTitleTest : public testing::TestWithParam<TitleCase> {};

// Every case shares "Page Title"; with no document EditorFileName stays at its default, which the
// cases show as no editor part.
TEST_P(WindowTitleTest, Caption) {
  const TitleCase& c = GetParam();
  TTitleInputs inputs;
  inputs.BrowserHoldsDocument = c.Browser;
  inputs.BrowserTitle = "Page Title";
  inputs.BrowserLocation = c.Location;
  if (c.Document) inputs.EditorFileName = kDocument;
  EXPECT_EQ(WindowTitle(c.Settings, inputs), c.Expected);
}

// The name generator gives each instance its case's Name, e.g.
// Variants/WindowTitleTest.Caption/Defaults.
INSTANTIATE_TEST_SUITE_P(Variants, WindowTitleTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.Name); });

TEST(BrowserFileName, OnlyFileUrlsNameAFile) {
  // %20 becomes a space, while %41 below is kept as written.
  EXPECT_EQ(BrowserFileName("file:///a/b%20c%20d.html"), "/a/b c d.html");
  // Query and fragment are cut at whichever of ? and # comes first.
  EXPECT_EQ(BrowserFileName("file:///a/b.html?x#y"), "/a/b.html");
  EXPECT_EQ(BrowserFileName("file:///a/b.html#y?x"), "/a/b.html");
  EXPECT_EQ(BrowserFileName("file:///a/%41.html"), "/a/%41.html");
  // A host, an upper-case scheme, another scheme or an empty text all give an empty name.
  EXPECT_EQ(BrowserFileName("file://host/a.html"), "");
  EXPECT_EQ(BrowserFileName("FILE:///a.html"), "");
  EXPECT_EQ(BrowserFileName("https://example.org/"), "");
  EXPECT_EQ(BrowserFileName(""), "");
}

}  // namespace
}  // namespace quintor

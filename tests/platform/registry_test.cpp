/*
 * Tests the registry layer three ways: TRegistry handles over an in-memory and a file-backed
 * TRegistryStore, the REGEDIT4 text that FormatRegedit writes and ParseRegedit reads, and how the
 * file store behaves across stores and processes. A parameterised suite runs the same operations
 * on both stores; Other() opens a second file store on the same file, so a test sees only what
 * reached disk. File tests work in a fresh temporary directory, reached directly or through
 * XDG_CONFIG_HOME, and use fork with a pipe to start writers together or kill them mid-write.
 * Damaged or unwritable files must be reported once through the message handler while the store
 * goes on in memory.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry_file.h"
#include "platform/registry_text.h"
#include "platform/scoped_env.h"
#include "platform/strings.h"

namespace quintor {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing X's in place, so the pattern string itself becomes the
    // directory path.
    std::string pattern = (fs::temp_directory_path() / "quintor-registry-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const fs::path& Path() const noexcept { return path_; }
  // The registry file where the persistent store keeps it for XDG_CONFIG_HOME = this directory.
  [[nodiscard]] std::string RegistryFile() const { return (path_ / "htmlquintor" / "registry.reg").string(); }

 private:
  fs::path path_;
};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // Reads in binary mode; a missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& name, const std::string& bytes) {
  // Creates the parent directories first, so the test can plant files where the store expects its
  // folder.
  fs::create_directories(fs::path(name).parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string AllBytes() {
  std::string s;
  // All 256 byte values, 0 to 255, in order.
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// The files in a directory whose names start with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // rfind at position 0 tests only for a prefix.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// ===================================================================================================
// The operations, on both stores.

struct Backend {
  // The name becomes the test-name suffix, through the generator given to
  // INSTANTIATE_TEST_SUITE_P.
  const char* name;
  // Selects the file store instead of the memory store.
  bool persistent;
};

class RegistryStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { store_ = Open(); }

  std::shared_ptr<TRegistryStore> Open() {
    if (GetParam().persistent) return std::make_shared<TFileRegistryStore>(dir_.RegistryFile());
    return std::make_shared<TMemoryRegistryStore>();
  }
  // What another process would see now: a new store on the same file; the same store in memory.
  std::shared_ptr<TRegistryStore> Other() { return GetParam().persistent ? Open() : store_; }

  // Declared before store_, so the directory is created first and removed only after the store is
  // destroyed.
  TempDir dir_;
  std::shared_ptr<TRegistryStore> store_;
};

TEST_P(RegistryStoreTest, OpenKeyCreatesNavigatesAndKeepsTheKeyOnFailure) {
  TRegistry reg(store_);
  // Opening a missing key without create fails and leaves no key open.
  EXPECT_FALSE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", false));
  EXPECT_FALSE(reg.KeyIsOpen());
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", true));
  // A leading backslash makes the path absolute; CurrentPath reports it without that backslash.
  EXPECT_EQ(reg.CurrentPath(), "Software\\ZEMRAK\\Quintor");
  // Relative to the current key.
  ASSERT_TRUE(reg.OpenKey("Editor", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\ZEMRAK\\Quintor\\Editor");
  EXPECT_TRUE(reg.KeyExists("\\Software\\ZEMRAK"));
  EXPECT_FALSE(reg.KeyExists("Software"));  // relative: Software\ZEMRAK\Quintor\Editor\Software
  // A control character cannot be in a key name; a failed open keeps the key that was open.
  EXPECT_FALSE(reg.OpenKey("bad\nname", true));
  EXPECT_FALSE(reg.OpenKey("\\Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\ZEMRAK\\Quintor\\Editor");

  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", false));
  ASSERT_TRUE(reg.CreateKey("Shortcuts"));
  ASSERT_TRUE(reg.CreateKey("ReOpen"));
  // Subkeys are listed in creation order, not sorted: Editor came first.
  EXPECT_EQ(reg.KeyNames(), (std::vector<std::string>{"Editor", "Shortcuts", "ReOpen"}));
  EXPECT_TRUE(reg.HasSubKeys());
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  // After CloseKey the root is current, and its only subkey is listed.
  EXPECT_EQ(reg.KeyNames(), (std::vector<std::string>{"Software"}));

  TRegistry seen(Other());
  ASSERT_TRUE(seen.OpenKey("\\Software\\ZEMRAK\\Quintor", false));
  EXPECT_EQ(seen.KeyNames(), (std::vector<std::string>{"Editor", "Shortcuts", "ReOpen"}));
}

// Names and data the two callers of the registry actually produce, and the awkward bytes around them.
struct NamedCase {
  const char* label;
  std::string name;
  std::string text;
};

// The s literals keep the embedded zero bytes, which a plain char array would cut off.
std::vector<NamedCase> AwkwardNames() {
  return {
      {"default value", "", "the default"},
      {"slash", "Key Assignments - PL/SQL", "Tolvix6:OPT#2#16#END#"},
      {"spaces and dashes", "Highlighting - HTML / JS / VBS", " leading and trailing "},
      {"backslashes", "C:\\Program Files\\x41\\", "\\\\server\\share\\"},
      {"quotes and brackets", "say \"hi\" [x] ]", "\"quoted\"]"},
      {"equals and at", "@=a=b", "=@"},
      {"high bytes", "Caf\xE9 \x80\x9F\xFF", "\xA0\xE9\xFF"},
      {"control bytes", "line\r\nbreak\ttab\x01\x7F", "one\r\ntwo\r\n"},
      {"zero bytes", "a\0b"s, "x\0y\0"s},
      {"empty string", "empty", ""},
      {"file name", "/home/user/My Documents/index [draft].html", ""},
  };
}

TEST_P(RegistryStoreTest, TypedValuesSurviveWithAwkwardNamesAndData) {
  const std::string big = [] {
    // 70000 bytes, more than 65535.
    std::string s;
    for (int i = 0; i < 70000; ++i) s += static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
  }();
  {
    TRegistry reg(store_);
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor\\Editor", true));
    // Every awkward name is written as a string value into one key.
    for (const NamedCase& c : AwkwardNames()) reg.WriteString(c.name, c.text);
    reg.WriteInteger("negative", -2);
    // 0x7FFFFFFF is the largest 32-bit signed value.
    reg.WriteInteger("max", 0x7FFFFFFF);
    reg.WriteBool("flag", true);
    reg.WriteBinaryData("all bytes", AllBytes());
    reg.WriteBinaryData("empty binary", std::string());
    reg.WriteBinaryData("big", big);
    const std::uint8_t small[3] = {0, 0x80, 0xFF};
    // The pointer-and-count form of the binary write, with 3 bytes.
    reg.WriteBinaryData("buffer", small, 3);
  }
  TRegistry reg(Other());
  // Reads back through a read-only handle on the store that Other gives.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\ZEMRAK\\Quintor\\Editor"));
  for (const NamedCase& c : AwkwardNames()) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(reg.ValueExists(c.name));
    EXPECT_EQ(reg.GetDataType(c.name), TRegDataType::rdString);
    EXPECT_EQ(reg.ReadString(c.name), c.text);
  }
  EXPECT_EQ(reg.ReadInteger("negative"), -2);
  EXPECT_EQ(reg.ReadInteger("max"), 0x7FFFFFFF);
  EXPECT_TRUE(reg.ReadBool("flag"));
  EXPECT_EQ(reg.ReadBinaryData("all bytes"), AllBytes());
  EXPECT_EQ(reg.ReadBinaryData("empty binary"), "");
  EXPECT_EQ(reg.GetDataType("empty binary"), TRegDataType::rdBinary);
  EXPECT_EQ(reg.ReadBinaryData("big"), big);
  std::uint8_t buffer[8] = {};
  // The buffer form returns the number of bytes copied, here 3 of the 8 available.
  EXPECT_EQ(reg.ReadBinaryData("buffer", buffer, 8), 3);
  EXPECT_EQ(buffer[1], 0x80);
  EXPECT_EQ(buffer[2], 0xFF);
}

TEST_P(RegistryStoreTest, WrongTypesMissingValuesAndReadOnlyHandlesRaise) {
  TRegistry reg(store_);
  ASSERT_TRUE(reg.OpenKey("\\K", true));
  reg.WriteString("s", "text");
  reg.WriteInteger("i", 42);
  reg.WriteBinaryData("b", "\x01\x02\x03"s);

  // Reading a value as the wrong type throws ERegistryException.
  EXPECT_THROW((void)reg.ReadInteger("s"), ERegistryException);
  EXPECT_THROW((void)reg.ReadBool("b"), ERegistryException);
  EXPECT_THROW((void)reg.ReadString("i"), ERegistryException);
  EXPECT_THROW((void)reg.ReadBinaryData("s"), ERegistryException);
  EXPECT_THROW((void)reg.ReadInteger("missing"), ERegistryException);
  EXPECT_THROW((void)reg.ReadBinaryData("missing"), ERegistryException);
  EXPECT_EQ(reg.ReadString("missing"), "");  // a missing string reads as empty
  std::uint8_t two[2];
  EXPECT_THROW(reg.ReadBinaryData("b", two, 2), ERegistryException);  // three bytes do not fit in two
  // The exception message names the value in single quotes.
  try {
    (void)reg.ReadInteger("s");
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find("'s'"), std::string::npos) << e.what();
  }

  EXPECT_EQ(reg.GetDataType("i"), TRegDataType::rdInteger);
  EXPECT_EQ(reg.GetDataType("missing"), TRegDataType::rdUnknown);
  // The string "text" reports 5, one more than its four characters; an integer reports 4 and
  // binary its length.
  EXPECT_EQ(reg.GetDataSize("s"), 5);
  EXPECT_EQ(reg.GetDataSize("i"), 4);
  EXPECT_EQ(reg.GetDataSize("b"), 3);
  // A missing value reports size −1 and type rdUnknown.
  EXPECT_EQ(reg.GetDataSize("missing"), -1);

  // Writing replaces the type along with the data.
  reg.WriteInteger("s", 7);
  EXPECT_EQ(reg.ReadInteger("s"), 7);

  TRegistry ro(store_);
  ASSERT_TRUE(ro.OpenKeyReadOnly("\\K"));
  // A read-only handle throws on writes and returns false on deletes, and the values stay as they
  // were.
  EXPECT_THROW(ro.WriteString("s", "x"), ERegistryException);
  EXPECT_FALSE(ro.DeleteValue("i"));
  EXPECT_EQ(ro.ReadInteger("s"), 7);
  EXPECT_EQ(ro.ReadInteger("i"), 42);
}

TEST_P(RegistryStoreTest, ValueNamesEnumerateInInsertionOrder) {
  TRegistry reg(store_);
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor\\ReOpen", true));
  // The reopen list is written most recent first and must come back in that order, not sorted.
  for (const char* name : {"/z/last.html", "/a/first.html", "/m/middle.html", "/b/B.html", "/b/b.html"}) {
    reg.WriteString(name, "");
  }
  reg.WriteString("/a/first.html", "rewritten");  // keeps its place
  EXPECT_TRUE(reg.DeleteValue("/m/middle.html"));
  // Deleting the same name a second time returns false.
  EXPECT_FALSE(reg.DeleteValue("/m/middle.html"));
  reg.WriteString("/m/middle.html", "");  // comes back at the end
  const std::vector<std::string> expected{"/z/last.html", "/a/first.html", "/b/B.html", "/b/b.html",
                                          "/m/middle.html"};
  EXPECT_EQ(reg.ValueNames(), expected);

  TRegistry seen(Other());
  ASSERT_TRUE(seen.OpenKey("\\Software\\ZEMRAK\\Quintor\\ReOpen", false));
  TStringList list;
  list.Add("stale line");
  // GetValueNames replaces the list's contents: the stale line is gone and exactly five names
  // remain.
  seen.GetValueNames(list);
  ASSERT_EQ(list.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Get(i), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(seen.ReadString("/a/first.html"), "rewritten");
}

TEST_P(RegistryStoreTest, DeleteKeyTakesTheSubtreeAndAnOpenHandleWritesIntoANewKey) {
  TRegistry reg(store_);
  // Creates every missing key along the path.
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor\\ReOpen\\Deep", true));
  reg.WriteString("old", "1");
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor\\ReOpen", false));
  reg.WriteString("/old/entry.html", "");

  TRegistry other(store_);
  ASSERT_TRUE(other.OpenKey("\\Software\\ZEMRAK\\Quintor", false));
  EXPECT_FALSE(other.DeleteKey("Missing"));
  // The root path is refused.
  EXPECT_FALSE(other.DeleteKey("\\"));  // never the root
  ASSERT_TRUE(other.DeleteKey("ReOpen"));
  EXPECT_FALSE(other.KeyExists("ReOpen"));
  EXPECT_FALSE(other.KeyExists("ReOpen\\Deep"));
  // reg still names the deleted key, so its value has vanished too.
  EXPECT_FALSE(reg.ValueExists("/old/entry.html"));

  // The handle still names the deleted key: its next write makes the key anew, holding only that.
  reg.WriteString("/new/entry.html", "");
  TRegistry seen(Other());
  ASSERT_TRUE(seen.OpenKey("\\Software\\ZEMRAK\\Quintor\\ReOpen", false));
  // Only the new value is there, and the deleted Deep subkey did not return.
  EXPECT_EQ(seen.ValueNames(), std::vector<std::string>{"/new/entry.html"});
  EXPECT_FALSE(seen.HasSubKeys());
}

TEST_P(RegistryStoreTest, ValuesAtTheRootAndEmptyKeysPersist) {
  {
    TRegistry reg(store_);
    reg.WriteString("at root", "r");  // no key open: the root
    // An absolute path also creates the missing intermediate key Empty.
    ASSERT_TRUE(reg.CreateKey("\\Empty\\Leaf"));
    ASSERT_TRUE(reg.CreateKey("\\Second"));
  }
  TRegistry seen(Other());
  EXPECT_EQ(seen.ReadString("at root"), "r");
  EXPECT_TRUE(seen.KeyExists("\\Empty\\Leaf"));
  // At the root, KeyNames lists the first-level keys in creation order.
  EXPECT_EQ(seen.KeyNames(), (std::vector<std::string>{"Empty", "Second"}));
}

// The generator names the instances Memory and File.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryStoreTest,
                         ::testing::Values(Backend{"Memory", false}, Backend{"File", true}),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// ===================================================================================================
// The REGEDIT4 text.

TEST(RegeditText, FormatIsTheRegeditLayout) {
  // The tree is built directly in memory, with no store involved.
  TRegKey root;
  TRegKey& quintor = root.AddKey("Software").AddKey("ZEMRAK").AddKey("Quintor");
  quintor.SetValue("HTMLDefaultExt", TRegValue::String("html"));
  quintor.SetValue("ARDelay", TRegValue::Integer(1500));
  quintor.SetValue("Minus", TRegValue::Integer(-1));
  // The default value has the empty name and is written as @.
  quintor.SetValue("", TRegValue::String("C:\\dir\\\"q\"\r\n\xE9"));
  std::string bytes;
  // 30 bytes, so the hex line wraps once, after 15 bytes.
  for (int i = 0; i < 30; ++i) bytes += static_cast<char>(i * 9);
  quintor.AddKey("Editor").SetValue("Key Assignments - PL/SQL", TRegValue::Binary(bytes));
  // A key name ending in ] is written inside the brackets unescaped, giving ]].
  quintor.AddKey("Empty]");

  // Software and its child have no values and have subkeys, so they get no section, while the
  // valueless leaf does. 1500 is written as 000005dc and −1 as ffffffff. Backslashes and quotes
  // are escaped, CR and LF become \x0d\x0a, and high bytes stay raw. Hex continues with ",\" and a
  // two-space indent, and each section ends with a blank line.
  EXPECT_EQ(FormatRegedit(root),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor]\n"
            "\"HTMLDefaultExt\"=\"html\"\n"
            "\"ARDelay\"=dword:000005dc\n"
            "\"Minus\"=dword:ffffffff\n"
            "@=\"C:\\\\dir\\\\\\\"q\\\"\\x0d\\x0a\xE9\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor\\Editor]\n"
            "\"Key Assignments - PL/SQL\"=hex:00,09,12,1b,24,2d,36,3f,48,51,5a,63,6c,75,7e,\\\n"
            "  87,90,99,a2,ab,b4,bd,c6,cf,d8,e1,ea,f3,fc,05\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor\\Empty]]\n"
            "\n");
}

// Builds a tree from (path, name, value) rows, in order.
struct Row {
  std::string path;
  std::string name;
  TRegValue value;
};

// Walks each row's path from the root, creating keys. A value of type rdUnknown adds only the key.
void Build(TRegKey& root, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    std::vector<std::string> names;
    // ASSERT in a void helper returns only from Build; the failure is still recorded for the test.
    ASSERT_TRUE(SplitKeyPath(row.path, names)) << row.path;
    TRegKey* key = &root;
    for (const std::string& n : names) key = &key->AddKey(n);
    if (row.value.type != TRegDataType::rdUnknown) key->SetValue(row.name, row.value);
  }
}

TEST(RegeditText, AwkwardTreesRoundTripExactly) {
  std::string big;
  // 200000 bytes, giving many wrapped hex lines.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>((i * 7 + (i >> 8)) & 0xFF);
  std::vector<Row> rows{
      {"Software\\ZEMRAK\\Quintor\\Editor", "Highlighting - HTML / JS / VBS", TRegValue::String("Tolvix6:OPT#8#END#")},
      {"Key ] with [brackets]", "v", TRegValue::Integer(0)},
      {"Key ]", "", TRegValue::String("")},
      {"]", "]", TRegValue::String("]")},
      {" spaced key ", " spaced name ", TRegValue::String(" spaced ")},
      {"quote\"key\"=@", "\"", TRegValue::String("\\")},
      {"Caf\xE9\\\x80\x81\xFF", "\xFF\xFE", TRegValue::String("\x80\xFF")},
      {"Only\\Deep\\Leaf", "", TRegValue{}},  // an empty key under keys without values
      {"Binaries", "empty", TRegValue::Binary("")},
      {"Binaries", "all", TRegValue::Binary(AllBytes())},
      {"Binaries", "big", TRegValue::Binary(big)},
      {"Binaries", "controls\r\n\t\x01\x1F\x7F", TRegValue::String("\0\r\n\t\x1F\x7F"s)},
      {"Binaries", "trailing backslash\\", TRegValue::String("ends with \\")},
      {"Binaries", "hex:00", TRegValue::String("dword:00000001")},
      {"Integers", "min", TRegValue::Integer(INT32_MIN)},
      {"Integers", "max", TRegValue::Integer(INT32_MAX)},
      {"", "root value", TRegValue::Integer(5)},
  };
  TRegKey root;
  Build(root, rows);
  // Check runs on both the built tree and the parsed one.
  root.Check();
  const std::string text = FormatRegedit(root);
  TRegKey back;
  TRegeditError error;
  ASSERT_TRUE(ParseRegedit(text, back, error)) << error.line << ": " << error.reason;
  back.Check();
  // The parsed tree equals the built one, and formatting it again reproduces the text byte for
  // byte.
  EXPECT_TRUE(back.SameAs(root));
  EXPECT_EQ(FormatRegedit(back), text);
  // Every line of the text is a line: no value broke it, and hex lines stay within the width.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // Continuation lines begin with two spaces and must not exceed 80 characters.
    if (line.rfind("  ", 0) == 0) {
      EXPECT_LE(line.size(), 80u) << line;
    }
    start = end + 1;
  }
}

TEST(RegeditText, HandWrittenVariantsAreRead) {
  struct Case {
    const char* label;
    std::string text;
    TRegValue expected;  // of value "v" in key "K"
  };
  // Accepted: CR LF line ends, comments, blanks, surrounding spaces, a byte order mark and upper-
  // or lower-case prefixes. dword:1 may be short. hex(1) drops the trailing zero byte. hex(4) is
  // little-endian, so 2a,00,00,80 gives 0x8000002A. A repeated section merges, and its later value
  // wins.
  const std::vector<Case> cases{
      {"CR LF line ends", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"v\"=\"x\"\r\n", TRegValue::String("x")},
      {"comments, blanks and spaces", "\nREGEDIT4\n; note\n  [HKEY_CURRENT_USER\\K]  \n\t\"v\" = \"a b\" \n",
       TRegValue::String("a b")},
      {"byte order mark", "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=dword:1\n", TRegValue::Integer(1)},
      {"root in lower case", "REGEDIT4\n[hkey_current_user\\K]\n\"v\"=DWORD:FFFFFFFE\n", TRegValue::Integer(-2)},
      {"continued hex with spaces", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex:0A, b ,\\\n  \tFF\n",
       TRegValue::Binary("\x0a\x0b\xff")},
      {"hex(1) string", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex(1):41,42,00\n", TRegValue::String("AB")},
      {"hex(2) string", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex(2):25,00\n", TRegValue::String("%")},
      {"hex(4) integer", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex(4):2a,00,00,80\n",
       TRegValue::Integer(static_cast<std::int32_t>(0x8000002Au))},
      {"empty hex", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex:\n", TRegValue::Binary("")},
      {"later value wins", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"2\"\n",
       TRegValue::String("2")},
      {"raw tab in a string", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"a\tb\"\n", TRegValue::String("a\tb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TRegKey root;
    TRegeditError error;
    ASSERT_TRUE(ParseRegedit(c.text, root, error)) << error.line << ": " << error.reason;
    // Keys are looked up under the root by relative name, without the HKEY prefix.
    const TRegKey* key = root.FindKey("K");
    ASSERT_NE(key, nullptr);
    const TRegValue* value = key->FindValue("v");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, c.expected);
  }
  TRegKey root;
  TRegeditError error;
  // Empty text, or text of blank lines only, is valid and gives an empty tree.
  EXPECT_TRUE(ParseRegedit("", root, error));
  EXPECT_TRUE(ParseRegedit(" \n\r\n", root, error));
  EXPECT_TRUE(root.SubKeys().empty());
}

TEST(RegeditText, DamagedTextsAreRefusedWithTheirLine) {
  struct Case {
    const char* label;
    std::string text;
    int line;
  };
  const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n";
  // Lines are numbered from 1, and the error names the first line that fails.
  const std::vector<Case> cases{
      {"no header", "[HKEY_CURRENT_USER\\K]\n", 1},
      {"other header", "Windows Registry Editor Version 5.00\n", 1},
      {"binary garbage", "\x7F" "ELF\x02\x01\x01\0\0\0"s, 1},
      {"value before any section", "REGEDIT4\n\"v\"=\"x\"\n", 2},
      {"other root", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n", 3},
      {"root prefix only", "REGEDIT4\n[HKEY_CURRENT_USERS\\K]\n", 2},
      {"empty key name", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
      {"unclosed section", "REGEDIT4\n[HKEY_CURRENT_USER\\K\n", 2},
      {"control byte in a key", "REGEDIT4\n[HKEY_CURRENT_USER\\K\x01]\n", 2},
      {"unescaped backslash", head + "\"v\"=\"C:\\path\"\n", 3},
      {"unclosed string", head + "\"v\"=\"abc\n", 3},
      {"text after the string", head + "\"v\"=\"a\"b\n", 3},
      {"raw control byte", head + "\"v\"=\"a\x01\"\n", 3},
      {"short escape", head + "\"v\"=\"\\x4\"\n", 3},
      {"missing equals", head + "\"v\" \"x\"\n", 3},
      {"bare word", head + "v=1\n", 3},
      {"deletion", head + "\"v\"=-\n", 3},
      {"dword too long", head + "\"v\"=dword:123456789\n", 3},
      {"dword empty", head + "\"v\"=dword:\n", 3},
      {"dword not hex", head + "\"v\"=dword:12g4\n", 3},
      {"bad hex byte", head + "\"v\"=hex:01,123\n", 3},
      {"hex trailing comma", head + "\"v\"=hex:01,02,\n", 3},
      {"hex double comma", head + "\"v\"=hex:01,,02\n", 3},
      {"hex past the end", head + "\"v\"=hex:01,\\\n", 3},
      {"unknown hex type", head + "\"v\"=hex(7):00,00\n", 3},
      {"hex(4) of three bytes", head + "\"v\"=hex(4):01,02,03\n", 3},
      {"zero byte in a line", head + "\"v\"=\"a\0\"\n"s, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TRegKey root;
    // A stale key is added first, so a failed parse is shown to empty the tree.
    root.AddKey("stale");
    TRegeditError error;
    EXPECT_FALSE(ParseRegedit(c.text, root, error));
    EXPECT_EQ(error.line, c.line) << error.reason;
    EXPECT_FALSE(error.reason.empty());
    EXPECT_TRUE(root.SubKeys().empty());  // nothing half-read is left
  }
  // Deeper than the system allows.
  std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
  // kMaxKeyDepth + 1 levels under the root.
  for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) deep += "\\k";
  deep += "]\n";
  TRegKey root;
  TRegeditError error;
  EXPECT_FALSE(ParseRegedit(deep, root, error));
}

TEST(RegistryKeyPath, SplitSkipsEmptyPartsAndRefusesControlBytesAndDepth) {
  std::vector<std::string> names;
  // Empty parts from leading, doubled and trailing backslashes are dropped.
  ASSERT_TRUE(SplitKeyPath("\\Software\\\\ZEMRAK\\", names));
  EXPECT_EQ(names, (std::vector<std::string>{"Software", "ZEMRAK"}));
  ASSERT_TRUE(SplitKeyPath("", names));
  EXPECT_TRUE(names.empty());
  // 0x7F and a zero byte are refused as control bytes.
  EXPECT_FALSE(SplitKeyPath("a\\b\x7F", names));
  EXPECT_FALSE(SplitKeyPath("a\0b"s, names));
  std::string deep;
  // kMaxKeyDepth names, with a trailing backslash that adds no part; one more name is refused.
  for (std::size_t i = 0; i < kMaxKeyDepth; ++i) deep += "k\\";
  EXPECT_TRUE(SplitKeyPath(deep, names));
  EXPECT_FALSE(SplitKeyPath(deep + "one more", names));
}

// ===================================================================================================
// The persistent store.

using test::ScopedEnv;

TEST(RegistryFile, FileNameFollowsXdgConfigHome) {
  // HOME is fixed, so the fallback path is known.
  const ScopedEnv home("HOME", "/home/someone");
  struct Case {
    const char* xdg;
    const char* expected;
  };
  // A trailing slash is trimmed. An unset, empty or relative XDG_CONFIG_HOME falls back to
  // HOME/.config.
  for (const Case& c : {Case{"/cfg", "/cfg/htmlquintor/registry.reg"},
                        Case{"/cfg/", "/cfg/htmlquintor/registry.reg"},
                        Case{nullptr, "/home/someone/.config/htmlquintor/registry.reg"},
                        Case{"", "/home/someone/.config/htmlquintor/registry.reg"},
                        Case{"relative/dir", "/home/someone/.config/htmlquintor/registry.reg"}}) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(DefaultRegistryFileName(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(RegistryFile, CurrentUserHandlesUseTheInstalledStoreOrTheUsersFile) {
  TempDir dir;
  // Sends the user's file into the temporary directory.
  const ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
  auto memory = std::make_shared<TMemoryRegistryStore>();
  // A default-constructed TRegistry uses the installed store, so the value lands in memory and no
  // file is created.
  SetCurrentUserRegistry(memory);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", true));
    reg.WriteBool("Allow1copy", false);
  }
  EXPECT_TRUE(memory->ReadValue("Software\\ZEMRAK\\Quintor", "Allow1copy").has_value());
  EXPECT_FALSE(fs::exists(dir.RegistryFile()));

  // nullptr sends default handles back to the user's file under XDG_CONFIG_HOME.
  SetCurrentUserRegistry(nullptr);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", true));
    reg.WriteString("ParamStr1", "/tmp/a b.html");
  }
  SetCurrentUserRegistry(nullptr);  // do not leave the store of this test's directory behind
  const std::string text = ReadFile(dir.RegistryFile());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor]\n\"ParamStr1\"=\"/tmp/a b.html\"\n"),
            std::string::npos)
      << text;
  // Private to the user.
  struct stat st{};
  ASSERT_EQ(::stat(dir.RegistryFile().c_str(), &st), 0);
  // All group and other permission bits are clear.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(RegistryFile, ChangesOfAnotherStoreAreSeenAndOnlyTheFileRemains) {
  TempDir dir;
  TFileRegistryStore a(dir.RegistryFile());
  TFileRegistryStore b(dir.RegistryFile());
  // A first check, made before any file exists.
  EXPECT_FALSE(a.KeyExists("K"));
  // Values of one size, two versions between reads: the reader must tell the last from the one it saw,
  // although the second may reuse the inode of that one.
  for (int i = 0; i < 30; ++i) {
    // The roles swap each round, so each store reads after the other has written.
    TFileRegistryStore& writer = i % 2 ? a : b;
    TFileRegistryStore& reader = i % 2 ? b : a;
    writer.WriteValue("K", "v", TRegValue::Integer(2 * i));
    // Two writes of the same size; the reader must see the second.
    writer.WriteValue("K", "v", TRegValue::Integer(2 * i + 1));
    const std::optional<TRegValue> seen = reader.ReadValue("K", "v");
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->integer, 2 * i + 1);
  }
  EXPECT_TRUE(a.DeleteKey("K"));
  // A deletion made through one store is seen by the other.
  EXPECT_FALSE(b.KeyExists("K"));
  // Deleted by hand: the store is empty again.
  b.WriteValue("L", "w", TRegValue::String("x"));
  ASSERT_TRUE(a.KeyExists("L"));
  fs::remove(dir.RegistryFile());
  // Once the file is removed by hand, the store reads as empty.
  EXPECT_FALSE(a.KeyExists("L"));

  a.WriteValue("M", "m", TRegValue::String("y"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(dir.RegistryFile()).parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Only the file and its lock file remain: no temporary files are left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Readers tell versions apart by the file's identity and times; a clock set back must not give a new
// version the time stamp of an older one.
TEST(RegistryFile, EachWriteStampsTheFileLaterThanTheVersionBefore) {
  TempDir dir;
  TFileRegistryStore store(dir.RegistryFile());
  store.WriteValue("K", "v", TRegValue::Integer(1));
  timespec ahead{};
  ::clock_gettime(CLOCK_REALTIME, &ahead);
  // Sets the file's time an hour ahead, as if the clock had since been set back.
  ahead.tv_sec += 3600;
  // UTIME_OMIT leaves the access time alone; only the modification time is set.
  const timespec times[2] = {{0, UTIME_OMIT}, ahead};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.RegistryFile().c_str(), times, 0), 0);
  for (int i = 2; i < 4; ++i) {
    store.WriteValue("K", "v", TRegValue::Integer(i));
    struct stat st{};
    ASSERT_EQ(::stat(dir.RegistryFile().c_str(), &st), 0);
    // Each write must leave a modification time strictly later than the one before, even though
    // the clock now runs behind it.
    EXPECT_TRUE(st.st_mtim.tv_sec > ahead.tv_sec ||
                (st.st_mtim.tv_sec == ahead.tv_sec && st.st_mtim.tv_nsec > ahead.tv_nsec));
    ahead = st.st_mtim;
  }
}

TEST(RegistryFile, ABatchIsWrittenOnceAndSeenWhole) {
  TempDir dir;
  TFileRegistryStore a(dir.RegistryFile());
  TFileRegistryStore b(dir.RegistryFile());
  a.WriteValue("K", "before", TRegValue::Integer(1));
  a.BeginUpdate();
  // Nested updates: writes stay in memory until the outermost EndUpdate.
  a.BeginUpdate();  // nested
  a.WriteValue("K", "one", TRegValue::Integer(1));
  a.EndUpdate();
  a.WriteValue("K", "two", TRegValue::Integer(2));
  // Nothing of the batch is on disk yet.
  EXPECT_EQ(ReadFile(dir.RegistryFile()).find("\"one\""), std::string::npos);
  EXPECT_TRUE(a.ReadValue("K", "one").has_value());
  // A second store sees nothing of the open batch.
  EXPECT_FALSE(b.ReadValue("K", "one").has_value());
  a.EndUpdate();
  // After the outer EndUpdate the names appear in write order.
  EXPECT_EQ(b.ValueNames("K"), (std::vector<std::string>{"before", "one", "two"}));
  // An EndUpdate with no matching BeginUpdate throws.
  EXPECT_THROW(a.EndUpdate(), ERegistryException);
}

// Runs body in a child process (after a byte arrives on start_fd, when given) and returns its id. The
// child exits 0 when body returns, 2 when it throws.
pid_t RunChild(const std::function<void()>& body, int start_fd = -1) {
  // Both processes continue from here; the child is the one where pid is 0.
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::alarm(120);  // a child that hangs on the lock dies and fails the test instead of stalling it
    // _exit ends the child without running the parent's exit handlers or the framework's teardown.
    int code = 0;
    try {
      if (start_fd >= 0) {
        char c;
        // If the start pipe gives no byte, the child exits with 3.
        if (::read(start_fd, &c, 1) != 1) ::_exit(3);
      }
      body();
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A normal exit gives its code and a death by signal gives 100 + signal, so SIGKILL gives 100 +
  // SIGKILL; a failed wait gives −1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(RegistryFile, TwoProcessesWritingInALoopLoseNothing) {
  TempDir dir;
  const std::string file = dir.RegistryFile();
  constexpr int kWrites = 60;
  int start[2];
  // Each child blocks until it can take one byte from this pipe.
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    children.push_back(RunChild(
        [&file, p] {
          TRegistry reg(std::make_shared<TFileRegistryStore>(file));
          for (int i = 0; i < kWrites; ++i) {
            // Reopened on every round, because the Sub key later moves the handle.
            if (!reg.OpenKey("\\Software\\ZEMRAK\\Quintor", true)) throw std::runtime_error("open");
            reg.WriteInteger("P" + std::to_string(p) + "-" + std::to_string(i), i * 10 + p);
            // A read-modify-write of one shared value, made whole by a batch.
            reg.Store().BeginUpdate();
            // The counter is read and incremented inside one batch; the final count allows no lost
            // increments.
            const int n = reg.ValueExists("Counter") ? reg.ReadInteger("Counter") : 0;
            reg.WriteInteger("Counter", n + 1);
            reg.Store().EndUpdate();
            if (i % 10 == 0) {
              // Relative to the current key; the next round reopens the absolute path.
              if (!reg.OpenKey("Sub" + std::to_string(p), true)) throw std::runtime_error("open");
              reg.WriteString("s", std::to_string(i));
            }
          }
        },
        start[0]));
  }
  // Two bytes, one for each child.
  ASSERT_EQ(::write(start[1], "go", 2), 2);  // both start together
  ::close(start[0]);
  ::close(start[1]);
  // Each child must have exited with 0.
  for (pid_t pid : children) EXPECT_EQ(Wait(pid), 0);

  TFileRegistryStore check(file);
  std::vector<std::string> messages;
  check.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
  // The no-op deleter keeps shared_ptr from deleting a store that lives on the stack.
  TRegistry reg(std::shared_ptr<TRegistryStore>(&check, [](TRegistryStore*) {}));
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", false));
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
      ASSERT_TRUE(reg.ValueExists(name)) << name;
      EXPECT_EQ(reg.ReadInteger(name), i * 10 + p);
    }
    EXPECT_EQ(check.ReadValue("Software\\ZEMRAK\\Quintor\\Sub" + std::to_string(p), "s"),
              TRegValue::String(std::to_string((kWrites - 1) / 10 * 10)));
  }
  // 2 children × 60 increments = 120.
  EXPECT_EQ(reg.ReadInteger("Counter"), 2 * kWrites);
  // No problem was reported while reading.
  EXPECT_TRUE(messages.empty());
}

// The content a writer leaves at step k: a counter and a blob that depends on it, large enough that
// writing the file takes a while.
std::string BlobFor(int k) {
  // 48 KiB whose bytes shift with k, so a blob from any other counter differs.
  std::string blob(48 * 1024, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((k * 31 + static_cast<int>(i)) & 0xFF);
  return blob;
}

TEST(RegistryFile, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  TempDir dir;
  const std::string file = dir.RegistryFile();
  {
    // The starting state, counter 0 with its blob, is written in one batch.
    TFileRegistryStore store(file);
    store.BeginUpdate();
    store.WriteValue("K", "Counter", TRegValue::Integer(0));
    store.WriteValue("K", "Blob", TRegValue::Binary(BlobFor(0)));
    store.EndUpdate();
  }
  // A fixed seed makes the waits repeatable.
  std::mt19937 random(12345);
  int last = 0;
  int kills_after_progress = 0;
  // Until enough kills came after some progress, so that the check below saw writers die at many points.
  // A slow build writes slowly: the longest wait grows while kills come before any progress.
  std::uint32_t max_wait_us = 20000;
  // At most 300 rounds, stopping once 12 kills have come after progress.
  for (int round = 0; round < 300 && kills_after_progress < 12; ++round) {
    const pid_t pid = RunChild([&file] {
      TFileRegistryStore store(file);
      // The child increments in batches forever until it is killed.
      for (int k = 1;; ++k) {
        store.BeginUpdate();
        const int base = store.ReadValue("K", "Counter")->integer;
        store.WriteValue("K", "Counter", TRegValue::Integer(base + 1));
        store.WriteValue("K", "Blob", TRegValue::Binary(BlobFor(base + 1)));
        store.EndUpdate();
      }
    });
    // Waits 1 ms plus a random amount below max_wait_us.
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % max_wait_us));
    ::kill(pid, SIGKILL);
    // The child must have died of SIGKILL, not exited on its own.
    EXPECT_EQ(Wait(pid), 100 + SIGKILL);

    // Read the file as it is, without a store that would move a damaged one aside.
    TRegKey root;
    TRegeditError error;
    // The file must parse completely, whatever moment the kill struck.
    ASSERT_TRUE(ParseRegedit(ReadFile(file), root, error)) << "round " << round << ", line " << error.line << ": "
                                                            << error.reason;
    const TRegKey* key = root.FindKey("K");
    ASSERT_NE(key, nullptr);
    const TRegValue* counter = key->FindValue("Counter");
    const TRegValue* blob = key->FindValue("Blob");
    ASSERT_TRUE(counter && blob);
    // The counter never goes backwards across rounds.
    EXPECT_GE(counter->integer, last);
    EXPECT_EQ(blob->bytes, BlobFor(counter->integer)) << "round " << round;  // one version, whole
    if (counter->integer > last) {
      ++kills_after_progress;
    } else {
      // With no progress the longest wait grows by half, 20000 to 30000 to 45000 µs, up to 2 s.
      max_wait_us = std::min<std::uint32_t>(max_wait_us * 3 / 2, 2000000);
    }
    last = counter->integer;
  }
  EXPECT_GE(kills_after_progress, 12);
  // A store carries on after all that, and its next write succeeds.
  TFileRegistryStore store(file);
  std::vector<std::string> messages;
  store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
  // After all the kills, a new store writes without reporting anything.
  store.WriteValue("K", "after", TRegValue::String("ok"));
  TFileRegistryStore other(file);
  // The last counter seen is still there.
  EXPECT_EQ(other.ReadValue("K", "Counter")->integer, last);
  EXPECT_EQ(other.ReadValue("K", "after"), TRegValue::String("ok"));
  EXPECT_TRUE(messages.empty());
}

TEST(RegistryFile, ADamagedFileIsMovedAsideReportedOnceAndTheStoreStartsEmpty) {
  const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n";
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Each content fails to parse, so the store treats the file as damaged.
  const std::vector<Case> cases{
      {"not a registry file", "just some text\n"},
      {"binary garbage", "\0\x01\x02\xFF\xFE"s},
      {"value before a section", "REGEDIT4\n\"v\"=\"x\"\n"},
      {"unescaped backslash", head + "\"v\"=\"C:\\dir\"\n"},
      {"truncated hex", head + "\"v\"=hex:01,02,\\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string file = dir.RegistryFile();
    WriteFile(file, c.bytes);
    std::vector<std::string> messages;
    // The handler is set only after the store is built, yet it still receives the report.
    TFileRegistryStore store(file);
    store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
    TRegistry reg(std::shared_ptr<TRegistryStore>(&store, [](TRegistryStore*) {}));
    EXPECT_FALSE(reg.KeyExists("\\K"));
    EXPECT_TRUE(reg.KeyNames().empty());
    EXPECT_FALSE(reg.ValueExists("v"));
    // One message, naming the file and the place it was moved to.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("moved to"), std::string::npos) << messages[0];

    // Kept byte for byte beside the new file, under a name with a time stamp.
    const std::vector<fs::path> aside = FilesStartingWith(dir.Path() / "htmlquintor", "registry.reg.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0].string()), c.bytes);
    EXPECT_NE(messages[0].find(aside[0].string()), std::string::npos);
    // The original path stays empty until the next write.
    EXPECT_FALSE(fs::exists(file));

    // The program goes on: it writes a sound file, and nobody reports again.
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("v", "new");
    TFileRegistryStore other(file);
    std::vector<std::string> other_messages;
    other.SetMessageHandler([&](const std::string& m) { other_messages.push_back(m); });
    EXPECT_EQ(other.ReadValue("K", "v"), TRegValue::String("new"));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(other_messages.empty());
    // Later writes leave the moved-aside file untouched.
    EXPECT_EQ(ReadFile(aside[0].string()), c.bytes);
  }
}

TEST(RegistryFile, OnlyOneOfTwoStoresReportsAndMovesADamagedFile) {
  TempDir dir;
  const std::string file = dir.RegistryFile();
  WriteFile(file, "garbage\n");
  TFileRegistryStore a(file);
  TFileRegistryStore b(file);
  // No handler yet: the report waits for one.
  EXPECT_FALSE(a.KeyExists("K"));
  EXPECT_FALSE(b.KeyExists("K"));
  std::vector<std::string> a_messages;
  std::vector<std::string> b_messages;
  a.SetMessageHandler([&](const std::string& m) { a_messages.push_back(m); });
  b.SetMessageHandler([&](const std::string& m) { b_messages.push_back(m); });
  // Only one store reports, and the report waited until a handler was set.
  EXPECT_EQ(a_messages.size(), 1u);
  EXPECT_TRUE(b_messages.empty());
  // Exactly one moved-aside file.
  EXPECT_EQ(FilesStartingWith(dir.Path() / "htmlquintor", "registry.reg.damaged-").size(), 1u);
}

TEST(RegistryFile, AnUnreadableFileIsMovedAsideAndAnEarlierOneIsNeverOverwritten) {
  TempDir dir;
  const std::string file = dir.RegistryFile();
  // A folder where the file should be cannot be read as one.
  fs::create_directories(file);
  // A file inside the folder shows that the folder is moved whole.
  WriteFile(file + "/inside", "kept");
  std::vector<std::string> messages;
  {
    TFileRegistryStore store(file);
    store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
    EXPECT_FALSE(store.KeyExists("K"));
    store.WriteValue("K", "v", TRegValue::Integer(1));
  }
  ASSERT_EQ(messages.size(), 1u);
  // The message says the path is not a regular file.
  EXPECT_NE(messages[0].find("not a regular file"), std::string::npos) << messages[0];
  // A second damaged file within the same second gets its own name.
  WriteFile(file, "garbage 2\n");
  {
    TFileRegistryStore store(file);
    store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
    EXPECT_FALSE(store.KeyExists("K"));
  }
  ASSERT_EQ(messages.size(), 2u);
  const std::vector<fs::path> aside = FilesStartingWith(dir.Path() / "htmlquintor", "registry.reg.damaged-");
  // Two moved-aside entries, with distinct names.
  ASSERT_EQ(aside.size(), 2u);
  int folders = 0;
  int files = 0;
  for (const fs::path& p : aside) {
    // One entry is the moved folder, the other the second damaged file.
    if (fs::is_directory(p)) {
      ++folders;
      EXPECT_EQ(ReadFile((p / "inside").string()), "kept");
    } else {
      ++files;
      EXPECT_EQ(ReadFile(p.string()), "garbage 2\n");
    }
  }
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(files, 1);
}

TEST(RegistryFile, ADamagedFileThatCannotBeMovedIsLeftAloneAndChangesStayInMemory) {
  TempDir dir;
  const std::string file = dir.RegistryFile();
  // A section under another root makes the file fail to parse.
  const std::string damaged = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Hand made]\n";
  WriteFile(file, damaged);
  // Take every name the file could be moved to for the next few seconds.
  const auto now = std::chrono::system_clock::now();
  // Seconds −1 to 4 around now, so the store's own stamp falls in the taken range.
  for (int s = -1; s <= 4; ++s) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
    std::tm local{};
    ::localtime_r(&t, &local);
    char stamp[32];
    // The same pattern as the moved-aside names, in local time.
    ASSERT_GT(std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local), 0u);
    const std::string base = file + ".damaged-" + stamp;
    // The first name has no suffix; the others run -2 to -100.
    for (int n = 1; n <= 100; ++n) WriteFile(n == 1 ? base : base + "-" + std::to_string(n), "taken");
  }
  std::vector<std::string> messages;
  TFileRegistryStore store(file);
  store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
  EXPECT_FALSE(store.KeyExists("Hand made"));
  // With the file unmovable, writes and batches are kept only in memory.
  store.WriteValue("K", "v", TRegValue::String("in memory"));
  store.BeginUpdate();
  store.WriteValue("K", "w", TRegValue::Integer(2));
  store.EndUpdate();
  EXPECT_EQ(store.ReadValue("K", "v"), TRegValue::String("in memory"));
  EXPECT_EQ(store.ReadValue("K", "w"), TRegValue::Integer(2));
  ASSERT_EQ(messages.size(), 1u);
  // One message, "could not be moved aside", and the file is still byte for byte as it was.
  EXPECT_NE(messages[0].find("could not be moved aside"), std::string::npos) << messages[0];
  EXPECT_EQ(ReadFile(file), damaged);

  // Once the user takes the bad file away, what was kept in memory meanwhile is saved with the next change.
  fs::rename(file, file + ".mine");
  // With the bad file renamed away, the next write saves v, w and x together.
  store.WriteValue("K", "x", TRegValue::Integer(3));
  TFileRegistryStore other(file);
  EXPECT_EQ(other.ValueNames("K"), (std::vector<std::string>{"v", "w", "x"}));
  EXPECT_EQ(messages.size(), 1u);
}

TEST(RegistryFile, AFailedWriteIsReportedOnceAndTheChangeIsSavedLater) {
  TempDir dir;
  // A plain file stands where the folder of the registry file has to be.
  const fs::path blocker = dir.Path() / "htmlquintor";
  // A plain file stands at the folder's path, so the registry folder cannot be created.
  WriteFile(blocker.string(), "in the way");
  const std::string file = dir.RegistryFile();
  std::vector<std::string> messages;
  TFileRegistryStore store(file);
  store.SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
  TRegistry reg(std::shared_ptr<TRegistryStore>(&store, [](TRegistryStore*) {}));
  ASSERT_TRUE(reg.OpenKey("\\Software\\ZEMRAK\\Quintor", true));
  reg.WriteInteger("ARDelay", 900);
  reg.WriteString("HTMLDefaultExt", "htm");
  // Still readable, because the change is kept in memory.
  EXPECT_EQ(reg.ReadInteger("ARDelay"), 900);  // kept in memory
  ASSERT_EQ(messages.size(), 1u);
  // Two failed writes produce only one message.
  EXPECT_NE(messages[0].find("cannot be saved"), std::string::npos) << messages[0];

  fs::remove(blocker);
  // With the blocker gone, the next write also saves the earlier changes.
  reg.WriteInteger("SplitterPercent", 60);
  TFileRegistryStore other(file);
  EXPECT_EQ(other.ReadValue("Software\\ZEMRAK\\Quintor", "ARDelay"), TRegValue::Integer(900));
  EXPECT_EQ(other.ReadValue("Software\\ZEMRAK\\Quintor", "HTMLDefaultExt"), TRegValue::String("htm"));
  EXPECT_EQ(other.ReadValue("Software\\ZEMRAK\\Quintor", "SplitterPercent"), TRegValue::Integer(60));
  // Saving later brings no new message.
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace quintor

// Loading text into the control: line ends, chunk boundaries, streams that fail or fall short, files,
// and the limit of 32-bit offsets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor/core/load_save_support.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

// Fixture for loading tests. Raw bytes go in through a read-only memory stream, what SaveToStream
// writes comes back as a string, and edits go through the selection so that they reach the undo
// history.
class LoadTest : public test::MemoTest {
 protected:
  // The stream views the string's own bytes with their exact size, so embedded NULs reach the
  // control. CheckInvariants after every load catches a store left inconsistent by any case.
  void LoadBytes(const std::string& bytes) {
    TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    memo.LoadFromStream(stream);
    memo.CheckInvariants();
  }
  // Copies exactly GetSize bytes from the stream's buffer, so a NUL or a missing terminator cannot
  // cut the saved text short.
  std::string Saved() {
    TMemoryStream out;
    memo.SaveToStream(&out);
    return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
  }
  // Selects with the third argument true and then replaces through ReplaceSel, so the change is an
  // undoable step; the failing-stream test undoes it afterwards.
  void Edit(int start, int end, const std::string& text) {
    memo.SetSelection(start, end, true);
    memo.ReplaceSel(text);
  }
};

// Builds an expected save by swapping every occurrence of one character for a string, e.g. "a\rb"
// with '\r' to "\r\n" gives "a\r\nb".
std::string Replaced(std::string text, char from, const std::string& to) {
  std::string out;
  for (char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

// One line-end case: the bytes as read and the text the store must hold, in which every line break
// is a single CR.
struct TLineEndCase {
  const char* name;
  std::string input;
  std::string stored;
};

// Each case is loaded and then saved three ways. sfTEXT with CRLF style writes CR LF per break,
// sfTEXT with LF style writes the stored CR unchanged, and sfUNIX writes LF.
TEST_F(LoadTest, EveryLineEndLoadsAsOneBreakAndSavesInEachFormat) {
  // "\n\r" counts as one break, so "\n\r\n\r" gives two breaks rather than three. Control bytes
  // other than tab, NUL included, are stored as '.': "a\x01b" becomes "a.b". The explicit length 8
  // keeps the NUL in the string.
  const std::vector<TLineEndCase> cases = {
      {"crlf", "a\r\nb\r\nc", "a\rb\rc"},
      {"lf", "a\nb\nc", "a\rb\rc"},
      {"cr", "a\rb\rc", "a\rb\rc"},
      {"lfcr", "a\n\rb\n\rc", "a\rb\rc"},
      {"mixed", "a\r\nb\nc\rd\n\re\r\n", "a\rb\rc\rd\re\r"},
      {"blank lines", "\r\n\r\n\n\nx", "\r\r\r\rx"},
      {"pairs back to back", "\n\r\n\r", "\r\r"},
      {"control bytes", std::string("a\x01" "b\tc\0d\x1f", 8), "a.b\tc.d."},
  };
  // Every case starts from sfTEXT with CRLF, because the last lines of the loop put the format
  // back.
  for (const TLineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadBytes(c.input);
    EXPECT_EQ(memo.Text(), c.stored);

    memo.SaveFormat = TSaveFormat::sfTEXT;
    memo.SetSelLineStyle(lsCRLF);
    EXPECT_EQ(Saved(), Replaced(c.stored, '\r', "\r\n"));
    memo.SetSelLineStyle(lsLF);
    EXPECT_EQ(Saved(), c.stored);
    memo.SaveFormat = TSaveFormat::sfUNIX;
    EXPECT_EQ(Saved(), Replaced(c.stored, '\r', "\n"));
    // Restores the defaults so that the next case's first save is again CRLF.
    memo.SaveFormat = TSaveFormat::sfTEXT;
    memo.SetSelLineStyle(lsCRLF);
  }
}

// Whatever falls on a chunk boundary, the text must be what normalising the bytes in one piece gives.
TEST_F(LoadTest, ChunkBoundariesNeverSplitALineEnd) {
  // Single breaks, pairs and doubled pairs, so that the break bytes straddle the boundary in every
  // split.
  const std::vector<std::string> patterns = {"\r\n", "\n\r", "\r\r", "\n\n", "\r\n\r\n", "\n\r\n", "\r", "\n"};
  // The loop runs from 4 bytes before each boundary to 2 after it. With patterns of up to 4 bytes,
  // every byte of a pattern lands on each side of the edge at some offset.
  for (int boundary : {8192, 16384}) {
    for (int at = boundary - 4; at <= boundary + 2; ++at) {
      for (const std::string& pattern : patterns) {
        const std::string bytes = std::string(static_cast<std::size_t>(at), 'a') + pattern + "tail";
        SCOPED_TRACE("pattern of " + std::to_string(pattern.size()) + " bytes at " + std::to_string(at));
        // The reference is the whole buffer normalised in one piece, which never sees a split.
        const std::string expected = test::Normalised(bytes);
        LoadBytes(bytes);
        ASSERT_EQ(memo.Text(), expected);

        // The same bytes inserted at the selection, and read from a stream that gives few bytes a call.
        LoadBytes("");
        TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        memo.InsertStream(stream);
        memo.CheckInvariants();
        ASSERT_EQ(memo.Text(), expected);
        // At most 1000 bytes per read. 1000 does not divide 8192, so the reads split the bytes at
        // other places than the chunk edges.
        test::TTrickyStream pieces(bytes);
        pieces.DeliverAtMost(1000);
        memo.LoadFromStream(pieces);
        ASSERT_EQ(memo.Text(), expected);
      }
    }
  }
}

// 8191 'a's put the CR at offset 8191, the last byte of the first 8192-byte chunk, and the LF at
// 8192. The two must still make one break.
TEST_F(LoadTest, ByteAt8192IsCrFollowedByLfGivesNoEmptyLine) {
  std::string bytes(8191, 'a');
  bytes += "\r\nb";
  LoadBytes(bytes);
  EXPECT_EQ(memo.Text(), std::string(8191, 'a') + "\rb");
}

// The first part is 12 bytes, so 8178 'x's bring the size to 8190. The two NULs then sit at 8190
// and 8191, and "yz" begins at 8192. CR LF shrinks to CR, so the stored prefix is 11 characters.
TEST_F(LoadTest, NulBytesAreKeptAsDotsWithEverythingAfterThem) {
  std::string bytes = std::string("abc\0def\r\nghi", 12);
  bytes += std::string(8190 - bytes.size(), 'x') + std::string("\0\0yz", 4);  // two NULs across the first boundary
  LoadBytes(bytes);
  EXPECT_EQ(memo.Text(), "abc.def\rghi" + std::string(8190 - 12, 'x') + "..yz");
}

// Loading nothing leaves zero segments, not one empty line.
TEST_F(LoadTest, EmptyStreamEmptiesTheControl) {
  LoadBytes("some\rtext");
  LoadBytes("");
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(memo.Store().LineCount(), 0);

  // A stream read to its end has nothing left either.
  LoadBytes("more\rtext");
  // A stream positioned at its end counts as empty, because a load reads only what lies after the
  // position.
  const std::string bytes = "abc";
  TReadOnlyMemoryStream stream(bytes.data(), 3);
  stream.SetPosition(3);
  memo.LoadFromStream(stream);
  EXPECT_EQ(memo.Text(), "");
  memo.CheckInvariants();
}

// Position 5 skips "skip|". After the load the stream stands at its end, 14 bytes.
TEST_F(LoadTest, LoadReadsFromTheStreamsPosition) {
  const std::string bytes = "skip|keep\nthis";
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(5);
  memo.LoadFromStream(stream);
  EXPECT_EQ(memo.Text(), "keep\rthis");
  EXPECT_EQ(stream.GetPosition(), static_cast<std::int64_t>(bytes.size()));
}

// Typing and then undoing leaves the text modified, with both undo and redo available. The load
// must clear all three.
TEST_F(LoadTest, LoadLeavesNoHistoryAndStartsAtTheTop) {
  Load(std::string(2000, 'x'));
  Caret(1500);
  Type("abc");
  memo.Undo();
  ASSERT_TRUE(memo.Modified());
  ASSERT_TRUE(memo.CanUndo());
  ASSERT_TRUE(memo.CanRedo());
  std::vector<std::pair<int, int>> changes;
  bool fromFirstLine = false;
  // Records each change's start and extent. fromFirstLine keeps only the state seen at the last
  // notification.
  memo.OnTextChange = [&](TCustomCodeMemo& m, int start, int extent) {
    changes.emplace_back(start, extent);
    fromFirstLine = m.ViewState().FirstChangedLine == m.Store().FirstSegment();
  };

  // 15 bytes with two CR LF pairs store as 13 characters, which is the extent of the insertion
  // reported below.
  LoadBytes("one\r\ntwo\r\nthree");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.CanRedo());
  EXPECT_EQ(memo.SelAnchor(), 0);
  EXPECT_EQ(memo.SelCaret(), 0);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_FALSE(memo.VirtualCaret());
  EXPECT_FALSE(memo.Loading());
  // The old text went away as one deletion and the new one came as one insertion.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 0}, {0, 13}}));
  // Highlighting restarts at the first line, and every line is drawn anew.
  EXPECT_TRUE(fromFirstLine);
  // Every segment is flagged for restyling and holds no style bytes.
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) {
    EXPECT_NE(s->LineState & lsRestyle, 0u);
    EXPECT_FALSE(s->HasStyle());
  }
}

// The edit makes the text "new text\rline two", and the selection is 2..7. A failed load must
// leave both untouched.
TEST_F(LoadTest, StreamThatFailsPartWayLeavesTextSelectionAndModified) {
  Load("old text\rline two");
  Edit(0, 3, "new");
  memo.SetSelection(2, 7, true);
  const std::string before = memo.Text();

  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  test::TTrickyStream stream(bytes);
  stream.ThrowAfter(20000);
  EXPECT_THROW(memo.LoadFromStream(stream), EReadError);

  EXPECT_EQ(memo.Text(), before);
  EXPECT_EQ(memo.SelAnchor(), 2);
  EXPECT_EQ(memo.SelCaret(), 7);
  EXPECT_TRUE(memo.Modified());
  EXPECT_FALSE(memo.Loading());
  memo.CheckInvariants();
  // Undoing the earlier edit proves the history was not cleared by the failed load.
  memo.Undo();  // the history still fits the text
  EXPECT_EQ(memo.Text(), "old text\rline two");
}

// The stream claims 3 × 8192 = 24576 bytes but holds only 8292. Only the 8292 that arrive may
// appear.
TEST_F(LoadTest, OnlyBytesTheStreamDeliveredAreInserted) {
  // The second chunk falls short of what the size promised: the buffer still holds the first chunk's
  // bytes behind the short read, and none of them may appear.
  const std::string bytes = std::string(8192, 'a') + std::string(100, 'b');
  test::TTrickyStream stream(bytes);
  stream.ClaimSize(3 * 8192);
  memo.LoadFromStream(stream);
  EXPECT_EQ(memo.Text(), bytes);

  // The same bytes plus "\r\nend", given 7 bytes a call. The CR LF must still merge across these
  // short reads.
  test::TTrickyStream trickle(bytes + "\r\nend");
  trickle.DeliverAtMost(7);
  // Load("") empties the text so that the insertion is all that remains.
  Load("");
  memo.InsertStream(trickle);
  EXPECT_EQ(memo.Text(), bytes + "\rend");
  memo.CheckInvariants();
}

// 2^31 bytes do not fit 32-bit offsets. The load must raise "too long" before any read and keep
// the old text.
TEST_F(LoadTest, StreamsBeyondThirtyTwoBitOffsetsAreRefusedUnread) {
  Load("keep me");
  test::THugeStream huge(std::int64_t{1} << 31);
  try {
    memo.LoadFromStream(huge);
    FAIL() << "a stream of 2^31 bytes was accepted";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
  }
  EXPECT_EQ(huge.Reads(), 0);
  EXPECT_EQ(memo.Text(), "keep me");

  // What counts is what lies after the position.
  huge.SetPosition((std::int64_t{1} << 31) - 10);
  memo.LoadFromStream(huge);
  EXPECT_EQ(memo.Text(), std::string(10, 'x'));

  // Inserting may not push the text past the limit either: 10 characters stay beside the new ones.
  test::THugeStream almost(TCustomCodeMemo::kMaxTextLength - 9);
  memo.SetSelection(10, 10, true);
  EXPECT_THROW(memo.InsertStream(almost), EReadError);
  EXPECT_EQ(almost.Reads(), 0);
  EXPECT_EQ(memo.Text(), std::string(10, 'x'));
}

// "world" (6..11) becomes the 12 characters "there\rfriend", and the caret collapses at 6 + 12 =
// 18.
TEST_F(LoadTest, InsertStreamReplacesTheSelection) {
  Load("hello world");
  memo.SetSelection(6, 11, true);
  const std::string bytes = "there\r\nfriend";
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  memo.InsertStream(stream);
  EXPECT_EQ(memo.Text(), "hello there\rfriend");
  EXPECT_EQ(memo.SelCaret(), 18);
  EXPECT_EQ(memo.SelAnchor(), 18);
  memo.Undo();
  EXPECT_EQ(memo.Text(), "hello world");

  // Nothing to insert: the selection is deleted.
  memo.SetSelection(0, 6, true);
  // A zero-length stream over the same bytes inserts nothing, so "hello " (0..6) is simply
  // deleted.
  TReadOnlyMemoryStream empty(bytes.data(), 0);
  memo.InsertStream(empty);
  EXPECT_EQ(memo.Text(), "world");
  memo.CheckInvariants();
}

// Each logical line holds 60 + 210 = 270 characters, so at 75 columns every line wraps into
// several segments. The save must still write only the 50 CR LF breaks.
TEST_F(LoadTest, WrappedLoadSavesWithoutAddedBreaks) {
  memo.Settings().Options |= smoWordWrap;
  std::string bytes;
  for (int line = 0; line < 50; ++line) {
    for (int word = 0; word < 40; ++word) bytes += "word" + std::to_string(word) + " ";
    bytes += "\r\n";
  }
  LoadBytes(bytes);
  EXPECT_GT(memo.Store().LineCount(), 100);  // 75 columns fit: every logical line took several segments
  EXPECT_EQ(Saved(), bytes);
}

// Adds a temporary directory for the file tests.
class LoadFileTest : public LoadTest {
 protected:
  test::TTempDir dir;
};

// The error message must name the file exactly, and the text must stay as it was.
TEST_F(LoadFileTest, MissingFileRaisesAndKeepsTheText) {
  Load("unchanged");
  const std::string name = dir.File("absent.txt");
  try {
    memo.LoadFromFile(name);
    FAIL() << "no error for a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "File '" + name + "' cannot be opened for reading");
  }
  EXPECT_EQ(memo.Text(), "unchanged");
}

// While it runs, opens the named pipe for writing whenever a reader waits in its open; that open
// succeeds only then, and ends the reader's wait, so a load that blocks is seen and never hangs the test.
class TPipeWatch {
 public:
  // The thread starts in the constructor. pipe_ and both flags are declared before thread_, so
  // they are initialised before Run reads them.
  explicit TPipeWatch(std::string pipe) : pipe_(std::move(pipe)), thread_([this] { Run(); }) {}
  ~TPipeWatch() { Stop(); }
  TPipeWatch(const TPipeWatch&) = delete;
  TPipeWatch& operator=(const TPipeWatch&) = delete;
  // True when a reader was found waiting.
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return blocked_;
  }

 private:
  void Run() {
    while (!done_) {
      // By POSIX, a non-blocking write-only open of a FIFO fails while no reader has it open, so
      // success means a reader is waiting.
      const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        blocked_ = true;
        ::close(fd);
      }
      // Polls every 5 ms until Stop sets done_.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string pipe_;
  // Atomic because the test thread sets done_ and reads blocked_ while Run runs on the watch
  // thread.
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
  std::thread thread_;
};

// A device, a directory and a named pipe must each be refused with their own reason, without
// opening for a read that could wait for a writer.
TEST_F(LoadFileTest, WhatIsNotARegularFileIsRefusedUnreadAndKeepsTheText) {
  const std::string pipe = dir.File("pipe");
  // 0600 lets the owner open the FIFO for reading and for writing.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = dir.File("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct TRefusal {
    std::string Name;
    std::string Reason;
  };
  const std::vector<TRefusal> refusals = {
      {"/dev/zero", "it is a character device, not a regular file"},
      {folder, "it is a directory"},
      {pipe, "it is a named pipe, not a regular file"},
  };
  Load("unchanged");
  for (const TRefusal& refusal : refusals) {
    // A fresh watch for each entry, so blocked_ starts false for every refusal.
    TPipeWatch watch(pipe);
    try {
      memo.LoadFromFile(refusal.Name);
      ADD_FAILURE() << "no error for " << refusal.Name;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "File '" + refusal.Name + "' cannot be opened for reading: " + refusal.Reason);
    }
    // Stop returns true only if some load sat in an open on the pipe.
    EXPECT_FALSE(watch.Stop()) << "the load of " << refusal.Name << " waited for a writer";
    EXPECT_EQ(memo.Text(), "unchanged") << refusal.Name;
  }
}

// A symbolic link is followed to its regular target.
TEST_F(LoadFileTest, LinkToARegularFileLoads) {
  const std::string target = dir.File("target.txt");
  test::WriteWholeFile(target, "linked\r\ntext");
  const std::string link = dir.File("link.txt");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  memo.LoadFromFile(link);
  EXPECT_EQ(memo.Text(), "linked\rtext");
}

// An empty file loads as empty text, and saving that text truncates the file's old contents to
// nothing.
TEST_F(LoadFileTest, EmptyFileLoadsAsEmptyTextAndSavesAsAnEmptyFile) {
  Load("text before");
  const std::string name = dir.File("empty.txt");
  test::WriteWholeFile(name, "");
  memo.LoadFromFile(name);
  EXPECT_EQ(memo.Text(), "");
  memo.CheckInvariants();
  test::WriteWholeFile(name, "not empty");
  memo.SaveToFile(name);
  EXPECT_EQ(test::ReadWholeFile(name), "");
}

// Without smoTitleAsFilename no title is kept. With it, loading remembers the name and SaveToFile
// switches it to the new file.
TEST_F(LoadFileTest, TitleIsRememberedOnlyWithTheOption) {
  const std::string name = dir.File("page.html");
  test::WriteWholeFile(name, "<p>\r\n</p>");
  memo.Settings().Options &= ~smoTitleAsFilename;
  memo.LoadFromFile(name);
  EXPECT_EQ(memo.Text(), "<p>\r</p>");
  EXPECT_EQ(memo.TitleFileName(), "");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());

  memo.Settings().Options |= smoTitleAsFilename;
  memo.LoadFromFile(name);
  EXPECT_EQ(memo.TitleFileName(), name);
  const std::string copy = dir.File("copy.html");
  memo.SaveToFile(copy);
  EXPECT_EQ(memo.TitleFileName(), copy);
}

// 20u << 20 = 20971520 bytes on one line with no breaks, with a tab at every seventh byte, must
// round-trip unchanged.
TEST_F(LoadFileTest, TwentyMegabyteLineLoadsAndSavesBackIdentical) {
  std::string bytes;
  bytes.reserve(20u << 20);
  for (std::size_t i = 0; bytes.size() < (20u << 20); ++i) bytes += static_cast<char>(i % 7 == 0 ? '\t' : 'a' + i % 26);
  const std::string name = dir.File("one-line.txt");
  test::WriteWholeFile(name, bytes);

  memo.LoadFromFile(name);
  EXPECT_EQ(memo.Store().TextLength(), static_cast<int>(bytes.size()));
  memo.CheckInvariants();
  const std::string copy = dir.File("copy.txt");
  memo.SaveToFile(copy);
  // EXPECT_TRUE with == keeps gtest from printing two 20 MiB strings on failure.
  EXPECT_TRUE(test::ReadWholeFile(copy) == bytes);
}

}  // namespace
}  // namespace quintor

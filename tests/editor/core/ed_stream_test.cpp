// The character stream over the editor text: walking segments forwards and backwards, positioning
// beyond the ends, reading, seeking, the read-only refusals; and the memory stream over a C string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/ed_stream.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {
namespace {

class EdStreamTest : public test::MemoTest {
 protected:
  // Loads text and returns the stored form (one CR per line end).
  std::string LoadStored(const std::string& text) {
    Load(text);
    return memo.Store().GetText();
  }
  int SegmentCount() const {
    int n = 0;
    for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) ++n;
    return n;
  }
  // Two long lines cut into several segments each, with short lines between and a last line without CR.
  std::string LoadLongText() {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    text += "\r\nxy\r\n\r\n";
    for (int i = 0; i < 4200; ++i) text += static_cast<char>('A' + i % 26);
    text += "\r\nend";
    const std::string stored = LoadStored(text);
    EXPECT_GE(SegmentCount(), 8);  // 3 + 1 + 1 + 3 + 1 segments: the long lines are cut
    return stored;
  }
  static char CharAt(const std::string& text, int p) {
    return p >= 0 && p < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(p)] : '\0';
  }
};

TEST_F(EdStreamTest, ThreeAdvancesCrossTheLineEndIntoTheSecondSegment) {
  ASSERT_EQ(LoadStored("ab\r\ncd"), "ab\rcd");
  TEdStream s(&memo);
  EXPECT_EQ(s.Length(), 5);
  EXPECT_EQ(s.Last(), 4);
  TLineNode* first = memo.Store().FirstSegment();
  ASSERT_NE(first->Next, nullptr);
  s.AttachSegment(first, 0, 0);
  EXPECT_EQ(s.PeekChar(), 'a');
  s.Advance();
  s.Advance();
  EXPECT_EQ(s.PeekChar(), '\r');
  s.Advance();
  EXPECT_EQ(s.CharPosition(), 3);
  EXPECT_EQ(s.PeekChar(), 'c');
  EXPECT_EQ(s.Segment(), first->Next);
  EXPECT_EQ(s.Column(), 0);
}

TEST_F(EdStreamTest, AdvanceStopsAtTheEndAndRetreatAtTheStart) {
  LoadStored("ab\r\ncd");
  TEdStream s(&memo);
  s.AttachAt(4);
  EXPECT_EQ(s.PeekChar(), 'd');
  EXPECT_FALSE(s.AtEnd());
  s.Advance();
  EXPECT_EQ(s.CharPosition(), 5);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.PeekChar(), '\0');
  s.Advance();
  EXPECT_EQ(s.CharPosition(), 5);
  EXPECT_TRUE(s.AtEnd());
  s.Retreat();  // back from the end onto the last character
  EXPECT_EQ(s.CharPosition(), 4);
  EXPECT_EQ(s.PeekChar(), 'd');

  s.AttachAt(0);
  TLineNode* segment = s.Segment();
  s.Retreat();
  EXPECT_EQ(s.CharPosition(), 0);
  EXPECT_EQ(s.Segment(), segment);
  EXPECT_EQ(s.Column(), 0);
  EXPECT_EQ(s.PeekChar(), 'a');
}

TEST_F(EdStreamTest, AdvanceWalksTheWholeMultiSegmentText) {
  const std::string text = LoadLongText();
  TEdStream s(&memo);
  s.AttachSegment(memo.Store().FirstSegment(), 0, 0);
  std::string seen;
  int expected = 0;
  while (!s.AtEnd()) {
    ASSERT_EQ(s.CharPosition(), expected);
    seen += s.PeekChar();
    s.Advance();
    ++expected;
  }
  EXPECT_EQ(seen, text);
  EXPECT_EQ(s.CharPosition(), static_cast<int>(text.size()));
  EXPECT_EQ(s.Segment(), memo.Store().LastSegment());
}

TEST_F(EdStreamTest, RetreatWalksTheWholeTextBackwards) {
  const std::string text = LoadLongText();
  const int length = static_cast<int>(text.size());
  TEdStream s(&memo);
  s.AttachAt(length);
  ASSERT_TRUE(s.AtEnd());
  std::string seen;
  for (int p = length - 1; p >= 0; --p) {
    s.Retreat();
    ASSERT_EQ(s.CharPosition(), p);
    seen += s.PeekChar();
  }
  std::reverse(seen.begin(), seen.end());
  EXPECT_EQ(seen, text);
  EXPECT_EQ(s.Segment(), memo.Store().FirstSegment());
  EXPECT_EQ(s.Column(), 0);
}

// One stream jumps through a chain of targets; after each jump the character under the cursor must be
// the text's character there. Jumps beyond an end are followed by jumps back, which must land right.
TEST_F(EdStreamTest, SetPositionWalksForwardsAndBackwardsAndClampsBeyondTheEnds) {
  const std::string text = LoadLongText();
  const int n = static_cast<int>(text.size());
  const std::vector<int> targets = {
      3,     2046,  2047,  2048, 4094, 5000, 5001, 5003, 5004, 6000, 9205, n - 1, n,     n - 3, 0,
      n + 7, n - 1, n + 1, n,    1,    -5,  2,    -1,   0,    7000, 100,  4999,  5000,  12,    n + 100000,
      4096,  -100,  4,     n - 2};
  TEdStream s(&memo);
  s.AttachAt(0);
  for (int target : targets) {
    s.SetCharPosition(target);
    ASSERT_EQ(s.CharPosition(), target);
    ASSERT_EQ(s.PeekChar(), CharAt(text, target)) << "at " << target;
    ASSERT_EQ(s.AtEnd(), target >= n) << "at " << target;
  }
}

// Steps inside a segment are served from the window the stream lays over it, steps across segments and
// outside the text by the slow paths. A long random mix of every operation must agree with a plain
// model of the position, and the cursor must always be the segment and column of the clamped offset.
TEST_F(EdStreamTest, RandomStepsAgreeWithAModelOfThePosition) {
  const std::string text = LoadLongText();
  const int n = static_cast<int>(text.size());
  std::vector<std::pair<const TLineNode*, int>> starts;  // each segment and its first offset
  int offset = 0;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) {
    starts.emplace_back(s, offset);
    offset += s->Length();
  }
  ASSERT_EQ(offset, n);
  auto startOf = [&starts](const TLineNode* segment) {
    for (const auto& [s, start] : starts) {
      if (s == segment) return start;
    }
    return -1;
  };

  TEdStream s(&memo);
  s.AttachAt(0);
  int p = 0;
  std::uint32_t seed = 7;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(bound));
  };
  for (int step = 0; step < 60000; ++step) {
    switch (next(10)) {
      case 0: case 1: case 2: case 3:
        s.Advance();
        if (p < n) ++p;
        break;
      case 4: case 5: case 6:
        s.Retreat();
        if (p > 0) --p;
        break;
      case 7: {  // near a segment boundary, or anywhere, or outside the text
        const int target = next(3) == 0 ? next(n + 20) - 10 : starts[static_cast<std::size_t>(next(static_cast<int>(starts.size())))].second + next(5) - 2;
        s.SetCharPosition(target);
        p = target;
        break;
      }
      case 8: {
        char buffer[40];
        const int count = next(40);
        const std::int64_t got = s.Read(buffer, count);
        const int expected = p >= 0 && p < n ? std::min(count, n - p) : 0;
        ASSERT_EQ(got, expected) << "step " << step;
        ASSERT_EQ(std::string(buffer, static_cast<std::size_t>(got)), text.substr(static_cast<std::size_t>(std::max(p, 0)), static_cast<std::size_t>(got)));
        p += expected;
        break;
      }
      default: break;
    }
    ASSERT_EQ(s.CharPosition(), p) << "step " << step;
    ASSERT_EQ(s.PeekChar(), CharAt(text, p)) << "step " << step;
    ASSERT_EQ(s.AtEnd(), p >= n) << "step " << step;
    const int start = startOf(s.Segment());
    ASSERT_GE(start, 0) << "step " << step;
    ASSERT_EQ(start + s.Column(), std::clamp(p, 0, n)) << "step " << step;
    ASSERT_TRUE(s.Column() < s.Segment()->Length() || (p >= n && s.Segment() == memo.Store().LastSegment()))
        << "step " << step;
  }
}

TEST_F(EdStreamTest, CursorRestsOnTheTextWhilePositionIsBeyondAnEnd) {
  const std::string text = LoadStored("one\r\ntwo");
  const int n = static_cast<int>(text.size());
  TEdStream s(&memo);
  s.AttachAt(1);

  s.SetCharPosition(n + 2);
  EXPECT_EQ(s.Segment(), memo.Store().LastSegment());
  EXPECT_EQ(s.Column(), 3);  // after the last character
  s.Advance();
  EXPECT_EQ(s.CharPosition(), n + 2);
  s.Retreat();
  s.Retreat();
  EXPECT_EQ(s.CharPosition(), n);
  EXPECT_TRUE(s.AtEnd());
  s.Retreat();
  EXPECT_EQ(s.PeekChar(), 'o');

  s.SetCharPosition(-2);
  EXPECT_EQ(s.Segment(), memo.Store().FirstSegment());
  EXPECT_EQ(s.Column(), 0);
  EXPECT_FALSE(s.AtEnd());
  EXPECT_EQ(s.PeekChar(), '\0');  // no character before the text
  s.Retreat();
  EXPECT_EQ(s.CharPosition(), -2);
  s.Advance();
  s.Advance();
  EXPECT_EQ(s.CharPosition(), 0);
  EXPECT_EQ(s.PeekChar(), 'o');
  s.Advance();
  EXPECT_EQ(s.PeekChar(), 'n');
}

TEST_F(EdStreamTest, AttachAtAColumnPastTheSegmentEndMovesToTheNextSegment) {
  const std::string text = LoadStored("ab\r\ncd\r\nef");
  TLineNode* first = memo.Store().FirstSegment();
  ASSERT_EQ(first->Length(), 3);
  TEdStream s(&memo);
  s.AttachSegment(first, 3, 0);
  EXPECT_EQ(s.CharPosition(), 3);
  EXPECT_EQ(s.Segment(), first->Next);
  EXPECT_EQ(s.PeekChar(), 'c');
  s.Advance();
  EXPECT_EQ(s.PeekChar(), 'd');

  s.AttachSegment(first, 7, 0);  // two segments on
  EXPECT_EQ(s.PeekChar(), 'f');
  s.AttachSegment(first->Next, -1, 3);  // before the segment: back onto the previous CR
  EXPECT_EQ(s.CharPosition(), 2);
  EXPECT_EQ(s.PeekChar(), '\r');
}

TEST_F(EdStreamTest, AttachingAgainAfterAnEditReadsTheNewText) {
  LoadStored("hello\r\nworld");
  TEdStream s(&memo);
  EXPECT_EQ(s.Length(), 11);
  memo.SetSelection(5, 5);
  memo.ReplaceSel(", big");
  s.AttachAt(7);
  EXPECT_EQ(s.Length(), 16);
  EXPECT_EQ(s.Last(), 15);
  std::string rest;
  for (; !s.AtEnd(); s.Advance()) rest += s.PeekChar();
  EXPECT_EQ(rest, "big\rworld");
}

TEST_F(EdStreamTest, ReadCopiesStoredCharactersAcrossSegments) {
  const std::string text = LoadStored("abc\r\ndef\r\ngh");
  ASSERT_EQ(text, "abc\rdef\rgh");
  TEdStream s(&memo);
  s.AttachAt(0);
  char buffer[100] = {};
  EXPECT_EQ(s.Read(buffer, 100), 10);
  EXPECT_EQ(std::string(buffer, 10), "abc\rdef\rgh");
  EXPECT_EQ(s.CharPosition(), 10);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Read(buffer, 100), 0);

  s.AttachAt(2);
  EXPECT_EQ(s.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "c\rde");
  EXPECT_EQ(s.CharPosition(), 6);
  EXPECT_EQ(s.PeekChar(), 'f');
  EXPECT_EQ(s.Read(buffer, 0), 0);
  EXPECT_EQ(s.Read(buffer, -3), 0);
  EXPECT_EQ(s.CharPosition(), 6);

  s.SetCharPosition(12);
  EXPECT_EQ(s.Read(buffer, 5), 0);
  s.SetCharPosition(-1);
  EXPECT_EQ(s.Read(buffer, 5), 0);
}

TEST_F(EdStreamTest, ReadInChunksReassemblesALongText) {
  const std::string text = LoadLongText();
  TEdStream s(&memo);
  s.AttachAt(0);
  std::string all;
  char chunk[777];
  for (std::int64_t got; (got = s.Read(chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<std::size_t>(got));
  EXPECT_EQ(all, text);
  // The cursor went along with the reads: stepping back gives the last character.
  s.Retreat();
  EXPECT_EQ(s.PeekChar(), 'd');
}

TEST_F(EdStreamTest, SeekOriginsAndTheStreamPositionAgree) {
  const std::string text = LoadLongText();
  const int n = static_cast<int>(text.size());
  TEdStream s(&memo);
  s.AttachAt(0);
  EXPECT_EQ(s.Seek(0, soFromEnd), n);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Seek(3, soFromEnd), n - 3);
  EXPECT_EQ(s.PeekChar(), 'e');
  EXPECT_EQ(s.Seek(0, soFromCurrent), n - 3);
  EXPECT_EQ(s.Seek(-2000, soFromCurrent), n - 2003);
  EXPECT_EQ(s.PeekChar(), CharAt(text, n - 2003));
  EXPECT_EQ(s.Seek(2500, soFromBeginning), 2500);
  EXPECT_EQ(s.PeekChar(), CharAt(text, 2500));
  EXPECT_EQ(s.Seek(10, 7), 2500);  // unknown origin: no move
  EXPECT_EQ(s.PeekChar(), CharAt(text, 2500));

  // The inherited position and size queries go through Seek and leave the cursor where it was.
  EXPECT_EQ(s.GetSize(), n);
  EXPECT_EQ(s.GetPosition(), 2500);
  EXPECT_EQ(s.PeekChar(), CharAt(text, 2500));
  s.TStream::SetPosition(6001);
  EXPECT_EQ(s.CharPosition(), 6001);
  EXPECT_EQ(s.PeekChar(), CharAt(text, 6001));

  // Huge offsets are taken as positions far beyond the end, not wrapped around.
  EXPECT_GT(s.Seek(std::int64_t{1} << 50, soFromBeginning), n);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_LT(s.Seek(std::int64_t{1} << 50, soFromEnd), 0);
  EXPECT_FALSE(s.AtEnd());
  EXPECT_EQ(s.Seek(1, soFromBeginning), 1);
  EXPECT_EQ(s.PeekChar(), CharAt(text, 1));
}

TEST_F(EdStreamTest, EmptyTextIsAtItsEndAtOnce) {
  TEdStream s(&memo);
  EXPECT_EQ(s.Memo(), &memo);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Last(), 0);
  EXPECT_TRUE(s.AtEnd());
  s.AttachSegment(memo.Store().FirstSegment(), 0, 0);
  EXPECT_EQ(s.Segment(), nullptr);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.PeekChar(), '\0');
  s.Advance();
  s.Retreat();
  EXPECT_EQ(s.CharPosition(), 0);
  char buffer[4];
  EXPECT_EQ(s.Read(buffer, 4), 0);
  EXPECT_EQ(s.Seek(0, soFromEnd), 0);
  EXPECT_EQ(s.Seek(5, soFromBeginning), 0);  // without a segment nothing moves
  EXPECT_EQ(s.GetSize(), 0);
}

TEST_F(EdStreamTest, StreamWithoutAControlHasNoText) {
  TEdStream s(nullptr);
  EXPECT_EQ(s.Memo(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.PeekChar(), '\0');
  s.AttachAt(3);
  EXPECT_EQ(s.Segment(), nullptr);
  EXPECT_EQ(s.CharPosition(), 3);
  EXPECT_TRUE(s.AtEnd());
  s.Advance();
  s.Retreat();
  EXPECT_EQ(s.CharPosition(), 3);
  EXPECT_EQ(s.Seek(0, soFromEnd), 3);  // no control: origin from the end does not move
  char buffer[4];
  EXPECT_EQ(s.Read(buffer, 4), 0);
}

TEST_F(EdStreamTest, WriteAndSetSizeAreRefusedWithoutChangingAnything) {
  const std::string text = LoadStored("ab\r\ncd");
  TEdStream s(&memo);
  s.AttachAt(2);
  const std::string message(LoadStr(4203));
  ASSERT_FALSE(message.empty());
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (attempt == 0) s.Write("x", 1);
      else s.SetSize(1);
      ADD_FAILURE() << "attempt " << attempt << " did not raise";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_THROW(s.WriteBuffer("xyz", 3), EStreamError);
  EXPECT_EQ(s.CharPosition(), 2);
  EXPECT_EQ(s.PeekChar(), '\r');
  EXPECT_EQ(memo.Store().GetText(), text);
}

// ---- TFastMemoryStream

TEST(FastMemoryStreamTest, ReadsTheCallersBufferUpToItsNul) {
  const char buffer[] = "hello\0world";
  TFastMemoryStream s(buffer);
  EXPECT_EQ(s.Memory(), static_cast<const void*>(buffer));  // laid over the buffer, not a copy
  EXPECT_EQ(s.GetSize(), 5);
  char out[16] = {};
  EXPECT_EQ(s.Read(out, sizeof out), 5);
  EXPECT_STREQ(out, "hello");
  EXPECT_EQ(s.Seek(-2, soFromEnd), 3);
  EXPECT_EQ(s.Read(out, 1), 1);
  EXPECT_EQ(out[0], 'l');

  TFastMemoryStream empty(nullptr);
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.Read(out, 4), 0);
}

TEST(FastMemoryStreamTest, WriteAndSetSizeRaiseAndLeaveTheBuffer) {
  char buffer[] = "abc";
  TFastMemoryStream s(buffer);
  const std::string message(LoadStr(4203));
  try {
    s.Write("x", 1);
    ADD_FAILURE() << "Write did not raise";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.what(), message);
  }
  EXPECT_THROW(s.SetSize(1), EStreamError);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(s.GetSize(), 3);
}

}  // namespace
}  // namespace quintor

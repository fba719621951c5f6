// Random edit sequences against a plain string model: after every step the store must hold exactly
// the model's text and keep every invariant.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor/core/test_view.h"
#include "editor/core/text_store.h"

namespace quintor {
namespace {

// Reference normalisation written independently of the store's chunked one.
std::string Normalize(const std::string& in) {
  // For a single byte, a lone LF becomes CR, and any control byte other than TAB and CR becomes
  // '.'; this matches what the loop below gives for one byte.
  if (in.size() == 1) {
    unsigned char c = static_cast<unsigned char>(in[0]);
    if (c == '\n') return "\r";
    if (c < 32 && c != '\t' && c != '\r') return ".";
    return in;
  }
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    // CR or LF writes one CR. If the next byte is the other line-end character, the pair is
    // consumed as one break. For example, "\r\n" and "\n\r" each give one CR, and "\n\n\r" gives
    // "\r\r" because the second LF pairs with the CR.
    if (c == '\r' || c == '\n') {
      out += '\r';
      if (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n') && in[i + 1] != c) ++i;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    // NUL and other bytes below 32 except TAB become '.'. Bytes from 128 up are kept because the
    // test compares them as unsigned.
    out += (u < 32 && c != '\t') ? '.' : c;
  }
  return out;
}

// Appends pieces until the text reaches a random target in [1, maxLen], so it can overshoot by one
// piece. For k below 3, a piece is a run of 100 to 3000 'L' bytes; for k from 3 to 7, it is a NUL;
// otherwise it is kPieces[k % 13].
std::string RandomText(std::mt19937& rng, int maxLen) {
  static const std::string kPieces[] = {"\r", "\n", "\r\n", "\n\r", "\t", std::string("\0", 1), "\x01", "\x1f", " ",
                                        "word", "x", "\xa0", "\xe9"};
  std::uniform_int_distribution<int> len(1, maxLen);
  std::uniform_int_distribution<int> kind(0, 99);
  std::string text;
  const int target = len(rng);
  while (static_cast<int>(text.size()) < target) {
    const int k = kind(rng);
    if (k < 3) text.append(static_cast<std::size_t>(std::uniform_int_distribution<int>(100, 3000)(rng)), 'L');  // long run
    else if (k < 8) text += '\0';
    else text += kPieces[static_cast<std::size_t>(k) % 13];
  }
  return text;
}

struct ModelCase {
  const char* name;
  unsigned seed;
  bool wrap;
  int width;
};

class TextStoreModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(TextStoreModel, RandomEditsMatchStringModel) {
  const ModelCase& c = GetParam();
  std::mt19937 rng(c.seed);
  TTextStore store;
  test::TTestView view;
  view.Wrap.WordWrap = c.wrap;
  view.Wrap.WidthColumns = c.width;
  view.State.VisibleRows = 30;
  store.AttachView(&view);
  std::string model;

  // Each step inserts when op is 0 to 5 or the model is empty, and otherwise deletes.
  for (int step = 0; step < 2500; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 9)(rng);
    const int len = static_cast<int>(model.size());
    if (op < 6 || len == 0) {
      const int at = std::uniform_int_distribution<int>(0, len)(rng);
      // Op 0 inserts one byte, chosen by step from six characters; op 1 allows up to 20000 bytes;
      // other inserts allow up to 60.
      const std::string text = op == 0 ? std::string(1, "a\n\r\t\x02 "[step % 6]) : RandomText(rng, op == 1 ? 20000 : 60);
      view.Select(at, at);
      const int stored = store.InsertText(view, text.data(), static_cast<int>(text.size()));
      const std::string norm = Normalize(text);
      model.insert(static_cast<std::size_t>(at), norm);
      // InsertText returns the normalised length, and the caret must land just after it with the
      // selection collapsed.
      ASSERT_EQ(stored, static_cast<int>(norm.size())) << "step " << step;
      ASSERT_EQ(view.State.SelCaret, at + stored);
      ASSERT_EQ(view.State.SelAnchor, view.State.SelCaret);
    } else {
      int a = std::uniform_int_distribution<int>(0, len)(rng);
      // b is capped at a + 300, or at the whole length for op 9, and at len, so b may fall before
      // or after a. Passing (b, a) makes the store order the range itself, while the model swaps
      // before erasing.
      int b = std::uniform_int_distribution<int>(0, std::min(len, a + (op == 9 ? len : 300)))(rng);
      view.Select(b, a);
      store.DeleteRange(view);
      if (a > b) std::swap(a, b);
      model.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    }
    ASSERT_NO_THROW(store.Check()) << "step " << step;
    ASSERT_EQ(store.TextLength(), static_cast<int>(model.size())) << "step " << step;
    // The full text is compared only every 25 steps, or while the text is short, because GetText
    // copies the whole store.
    if (step % 25 == 0 || model.size() < 5000) {
      ASSERT_EQ(store.GetText(), model) << "step " << step;
    }
    // Logical lines: the number of CRs + 1 when the text does not end with one.
    if (!c.wrap && step % 50 == 0) {
      // Segments without lfContinuation start logical lines. With wrap off, their count must equal
      // the CR count, plus one when the text does not end with CR.
      int logical = 0;
      for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) {
        if ((s->LineFlags & lfContinuation) == 0) ++logical;
      }
      const auto crs = static_cast<int>(std::count(model.begin(), model.end(), '\r'));
      const bool trailing = !model.empty() && model.back() == '\r';
      ASSERT_EQ(logical, model.empty() ? 0 : crs + (trailing ? 0 : 1));
    }
    // A random offset resolves to the segment that holds it.
    if (!model.empty()) {
      // off is below the size, so a segment holding it must exist and show the model's byte at off
      // - Start.
      const int off = std::uniform_int_distribution<int>(0, static_cast<int>(model.size()) - 1)(rng);
      const TLineLocation loc = store.LineFromOffset(view, off);
      ASSERT_NE(loc.Segment, nullptr);
      ASSERT_LE(loc.Start, off);
      ASSERT_LT(off, loc.Start + loc.Segment->Length());
      ASSERT_EQ(loc.Segment->Text()[off - loc.Start], model[static_cast<std::size_t>(off)]);
    }
  }
}

// Width 80 and wrap width 1 force many cuts, while 2048 leaves only the store's own segment limit.
INSTANTIATE_TEST_SUITE_P(Seeds, TextStoreModel,
                         ::testing::Values(ModelCase{"NoWrapSeed1", 1, false, 2048},
                                           ModelCase{"NoWrapSeed2", 2, false, 2048},
                                           ModelCase{"NoWrapNarrowCut", 3, false, 80},
                                           ModelCase{"WrapAt20", 4, true, 20},
                                           ModelCase{"WrapAt1", 5, true, 1}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quintor

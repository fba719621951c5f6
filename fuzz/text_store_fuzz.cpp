// Edit sequences from fuzz input applied to a text store and, in parallel, to a std::string model.
// After every step the store must pass Check(), hold the model's text, count the model's logical
// lines and resolve an offset to the segment holding it; any difference aborts with a description.
//
// Input: a sequence of operations, each an opcode byte followed by its operands:
//   insert     offset(2) count(1) bytes(count)   bytes inserted at offset (count 1: single-key path)
//   run        offset(2) repeat(2) byte(1)       one byte repeated up to 4 KiB (long lines, cuts)
//   delete     from(2) to(2)                      the range between them (either order)
//   wrap       on(1) width(1)                     word wrap on/off with a width, then a full reflow
//   reflow     first(2) last(2)                   reflow of a line range
// Offsets and line numbers are taken modulo what exists. The undo log is not involved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "editor/core/test_view.h"
#include "editor/core/text_store.h"

namespace {

using quintor::TLineNode;
using quintor::TTextStore;

constexpr std::size_t kModelLimit = 256 * 1024;  // keeps each step's full comparison cheap

class TReader {
 public:
  TReader(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
  [[nodiscard]] bool AtEnd() const noexcept { return pos_ >= size_; }
  std::uint8_t Byte() noexcept { return pos_ < size_ ? data_[pos_++] : 0; }
  unsigned Word() noexcept {
    const unsigned lo = Byte();
    return lo | (static_cast<unsigned>(Byte()) << 8);
  }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// What the store must make of inserted bytes, written independently of its chunked normaliser.
std::string Normalize(const std::string& in) {
  const auto control = [](unsigned char u) { return u < 32 && u != '\t' && u != '\r' && u != '\n'; };
  if (in.size() == 1) {
    const auto u = static_cast<unsigned char>(in[0]);
    if (u == '\n') return "\r";
    return control(u) ? "." : in;
  }
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\r' || c == '\n') {
      out += '\r';
      if (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n') && in[i + 1] != c) ++i;
      continue;
    }
    out += control(static_cast<unsigned char>(c)) ? '.' : c;
  }
  return out;
}

[[noreturn]] void Fail(int step, const char* what, const std::string& detail) {
  std::fprintf(stderr, "text_store_fuzz: step %d: %s: %s\n", step, what, detail.c_str());
  std::abort();
}

std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return "store length " + std::to_string(got.size()) + ", model length " + std::to_string(want.size()) +
         ", first difference at " + std::to_string(i);
}

void Verify(TTextStore& store, quintor::test::TTestView& view, const std::string& model, int step, unsigned probe) {
  try {
    store.Check();
  } catch (const std::exception& e) {
    Fail(step, "Check()", e.what());
  }
  if (store.TextLength() != static_cast<int>(model.size()))
    Fail(step, "TextLength", std::to_string(store.TextLength()) + " != " + std::to_string(model.size()));
  const std::string text = store.GetText();
  if (text != model) Fail(step, "text", FirstDifference(text, model));

  int logical = 0;
  for (const TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) {
    if ((s->LineFlags & quintor::lfContinuation) == 0) ++logical;
  }
  int breaks = 0;
  for (char c : model) breaks += c == '\r' ? 1 : 0;
  const int expected = model.empty() ? 0 : breaks + (model.back() == '\r' ? 0 : 1);
  if (logical != expected)
    Fail(step, "logical lines", std::to_string(logical) + " != " + std::to_string(expected));

  if (!model.empty()) {
    const int offset = static_cast<int>(probe % model.size());
    const quintor::TLineLocation loc = store.LineFromOffset(view, offset);
    if (loc.Segment == nullptr || offset < loc.Start || offset >= loc.Start + loc.Segment->Length() ||
        loc.Segment->Text()[offset - loc.Start] != model[static_cast<std::size_t>(offset)])
      Fail(step, "LineFromOffset", "offset " + std::to_string(offset) + " resolved to start " +
                                       std::to_string(loc.Start) + ", line " + std::to_string(loc.Line));
    if (store.LineByIndex(loc.Line).Segment != loc.Segment)
      Fail(step, "LineByIndex", "line " + std::to_string(loc.Line) + " is not the segment holding offset " +
                                    std::to_string(offset));
  }
}

void Insert(TTextStore& store, quintor::test::TTestView& view, std::string& model, unsigned at,
            const std::string& bytes, int step) {
  if (bytes.empty() || model.size() >= kModelLimit) return;
  const int offset = static_cast<int>(at % (model.size() + 1));
  view.Select(offset, offset);
  const int stored = store.InsertText(view, bytes.data(), static_cast<int>(bytes.size()));
  const std::string norm = Normalize(bytes);
  model.insert(static_cast<std::size_t>(offset), norm);
  if (stored != static_cast<int>(norm.size()))
    Fail(step, "InsertText result", std::to_string(stored) + " != " + std::to_string(norm.size()));
  if (view.State.SelCaret != offset + stored || view.State.SelAnchor != view.State.SelCaret)
    Fail(step, "caret after insertion", std::to_string(view.State.SelAnchor) + "," +
                                            std::to_string(view.State.SelCaret) + " != " +
                                            std::to_string(offset + stored));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReader in(data, size);
  TTextStore store;
  quintor::test::TTestView view;
  view.State.VisibleRows = 20;
  store.AttachView(&view);
  std::string model;

  for (int step = 0; !in.AtEnd() && step < 400; ++step) {
    switch (in.Byte() % 8) {
      case 0:
      case 1:
      case 2: {
        const unsigned at = in.Word();
        const std::size_t count = in.Byte();
        Insert(store, view, model, at, in.Bytes(count), step);
        break;
      }
      case 3: {
        const unsigned at = in.Word();
        const std::size_t repeat = in.Word() % 4097;
        Insert(store, view, model, at, std::string(repeat, static_cast<char>(in.Byte())), step);
        break;
      }
      case 4:
      case 5: {
        int a = static_cast<int>(in.Word() % (model.size() + 1));
        int b = static_cast<int>(in.Word() % (model.size() + 1));
        view.Select(a, b);
        store.DeleteRange(view);
        if (a > b) std::swap(a, b);
        model.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        break;
      }
      case 6: {
        const std::uint8_t mode = in.Byte();
        view.Wrap.WordWrap = (mode & 1) != 0;
        view.Wrap.WrapOverride = (mode & 2) != 0;
        view.Wrap.WidthColumns = (mode & 4) != 0 ? 2048 : 1 + in.Byte() % 120;
        store.Reflow(view, -1, -1);
        break;
      }
      default: {
        const int lines = store.LineCount() + 1;
        const int first = static_cast<int>(in.Word() % static_cast<unsigned>(lines));
        const int last = static_cast<int>(in.Word() % static_cast<unsigned>(lines));
        store.Reflow(view, first, last);
        break;
      }
    }
    Verify(store, view, model, step, in.Word());
  }
  store.DetachView(&view);
  return 0;
}

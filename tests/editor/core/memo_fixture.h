// A control on a headless host with a known client size and fixed-pitch metrics (8 x 17 pixels per
// character cell), focused, with text loaded through ReplaceSel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "editor/core/code_memo.h"
#include "platform/headless_host.h"

namespace quintor::test {

class MemoTest : public ::testing::Test {
 protected:
  MemoTest() : host(640, 170), memo(host) {
    host.SetFocused(true);
    memo.MeasureFont();
  }

  void Load(const std::string& text) {
    memo.SetSelection(-1, 0, true);
    memo.ReplaceSel(text);
    memo.SetSelection(0, 0, true);
    memo.ClearLog();
    memo.CheckInvariants();
  }
  void Caret(int offset) { memo.SetSelection(offset, offset); }
  void Type(const std::string& keys) {
    for (char c : keys) {
      char k = c;
      memo.KeyPress(k);
      memo.CheckInvariants();
    }
  }

  THeadlessHost host;
  TCustomCodeMemo memo;
};

}  // namespace quintor::test

#include <gtest/gtest.h>

#include "editor/core/test_view.h"
#include "editor/core/text_store.h"

namespace quintor {
namespace {
TEST(TextStoreSmoke, InsertAndRead) {
  TTextStore store;
  test::TTestView view;
  store.AttachView(&view);
  store.InsertText(view, "a\r\nb", -1);
  store.Check();
  EXPECT_EQ(store.GetText(), "a\rb");
}
}  // namespace
}  // namespace quintor

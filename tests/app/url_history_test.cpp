/*
 * Checks AddToUrlHistory as a most-recent-first list. A new text goes to the front, and a listed
 * one moves there without being duplicated. Matching is exact, so letter case counts, and an empty
 * text is ignored. The list is capped at kMaxUrlHistory by dropping the last item, and a full list
 * must come back unchanged through JoinUrlHistory and SplitUrlHistory.
 */
#include "app/url_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/direct_values.h"

namespace quintor {
namespace {

using Items = std::vector<std::string>;

TEST(UrlHistory, ANewTextGoesToTheFrontAndAListedOneMovesThere) {
  Items history{"http://a/", "http://b/", "http://c/"};
  AddToUrlHistory(history, "http://new/");
  EXPECT_EQ(history, (Items{"http://new/", "http://a/", "http://b/", "http://c/"}));
  AddToUrlHistory(history, "http://b/");
  EXPECT_EQ(history, (Items{"http://b/", "http://new/", "http://a/", "http://c/"}));
  AddToUrlHistory(history, "http://c/");
  EXPECT_EQ(history, (Items{"http://c/", "http://b/", "http://new/", "http://a/"}));
  // Adding the text already at the front leaves the order as it was.
  AddToUrlHistory(history, "http://c/");
  EXPECT_EQ(history, (Items{"http://c/", "http://b/", "http://new/", "http://a/"}));
}

TEST(UrlHistory, TextsThatDifferInLetterCaseAreTwoItemsEachInItsOwnSpelling) {
  Items history{"file:///home/u/Index.html", "http://x/"};
  // Compared exactly, the lower-case spelling is a second item; adding "Index" again moves that
  // spelling, not its twin.
  AddToUrlHistory(history, "file:///home/u/index.html");
  EXPECT_EQ(history, (Items{"file:///home/u/index.html", "file:///home/u/Index.html", "http://x/"}));
  AddToUrlHistory(history, "file:///home/u/Index.html");
  EXPECT_EQ(history, (Items{"file:///home/u/Index.html", "file:///home/u/index.html", "http://x/"}));
}

TEST(UrlHistory, AnEmptyTextChangesNothing) {
  Items history{"http://a/"};
  AddToUrlHistory(history, "");
  EXPECT_EQ(history, (Items{"http://a/"}));
  Items none;
  AddToUrlHistory(none, "");
  EXPECT_TRUE(none.empty());
}

TEST(UrlHistory, TheTwentySecondDistinctTextPushesTheOldestOut) {
  Items history;
  // With 1 still at the back after twenty-one distinct texts, nothing was dropped, so these
  // exactly fill a history of kMaxUrlHistory items.
  for (int n = 1; n <= 21; ++n) AddToUrlHistory(history, "http://host/" + std::to_string(n));
  ASSERT_EQ(history.size(), kMaxUrlHistory);
  EXPECT_EQ(history.front(), "http://host/21");
  EXPECT_EQ(history.back(), "http://host/1");

  // Moving a listed item within a full history loses nothing.
  AddToUrlHistory(history, "http://host/1");
  ASSERT_EQ(history.size(), kMaxUrlHistory);
  EXPECT_EQ(history.front(), "http://host/1");
  EXPECT_EQ(history.back(), "http://host/2");

  // The list is now 1, 21, 20, ..., 3, 2; 22 goes to the front and 2, the last, drops out, leaving
  // 3 at the back.
  AddToUrlHistory(history, "http://host/22");
  ASSERT_EQ(history.size(), kMaxUrlHistory);
  EXPECT_EQ(history.front(), "http://host/22");
  EXPECT_EQ(history[1], "http://host/1");
  EXPECT_EQ(history.back(), "http://host/3");
  // The whole history survives being stored.
  EXPECT_EQ(SplitUrlHistory(JoinUrlHistory(history)), history);
}

}  // namespace
}  // namespace quintor

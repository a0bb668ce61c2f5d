/*
 * Fixes the behaviour of the sort that orders a vertex list by descending keys, with the keys in a
 * parallel vector that is permuted alongside. The order left among equal keys is compared exactly,
 * since callers' results depend on it. The partition step is also tested alone, by its split
 * around the pivot.
 */
#include "construct/keyed_sort.h"

#include <gtest/gtest.h>

namespace robust_mis {
namespace {

struct SortCase {
  VertexList list;
  std::vector<std::int32_t> keys;
  VertexList sorted;
};

// The order equal keys are left in is part of the system's behaviour.
TEST(KeyedQuicksort, LeavesTheSchemesOrder) {
  // Traced for three equal keys: the middle vertex 1 is the pivot and moves to the front, then to
  // the end, giving 2, 0, 1; sorting the first two the same way gives 0, 2, 1.
  const SortCase cases[] = {
      {{0, 1, 2}, {3, 1, 2}, {0, 2, 1}},
      {{0, 1}, {0, 0}, {1, 0}},
      {{0, 1, 2}, {0, 0, 0}, {0, 2, 1}},
      {{0, 1, 2, 3}, {0, 0, 0, 0}, {3, 2, 0, 1}},
      {{0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {3, 0, 4, 1, 2}},
      {{0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0}, {3, 5, 4, 1, 0, 2}},
      {{10, 11, 12, 13, 14, 15}, {4, 9, 4, 1, 9, 4}, {14, 11, 15, 10, 12, 13}},
      {{0, 1, 2, 3, 4}, {-3, 7, -1, 0, 2}, {1, 4, 3, 2, 0}},
      {{}, {}, {}},
      {{7}, {1}, {7}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list) + " keys " + ::testing::PrintToString(c.keys));
    std::vector<std::int32_t> keys = c.keys;
    keyedQuicksort(c.list, keys);
    EXPECT_EQ(c.list, c.sorted);
    // Ascending when read from the back means descending from the front, with ties allowed.
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
  }
}

TEST(KeyedQuicksort, KeysTravelWithTheirEntries) {
  VertexList list{10, 11, 12, 13, 14, 15};
  std::vector<std::int32_t> keys{4, 9, 4, 1, 9, 4};
  keyedQuicksort(list, keys);
  EXPECT_EQ(keys, (std::vector<std::int32_t>{9, 9, 4, 4, 4, 1}));
}

TEST(KeyedQuicksort, SortsOnlyTheGivenRange) {
  VertexList list{0, 1, 2, 3, 4};
  std::vector<std::int32_t> keys{5, 1, 2, 3, 0};
  // Both bounds are inclusive: positions 1 to 3 are sorted, so their keys 1, 2, 3 become 3, 2, 1.
  keyedQuicksort(list, keys, 1, 3);
  EXPECT_EQ(list, (VertexList{0, 3, 2, 1, 4}));
}

TEST(KeyedQuicksort, ShortKeyListIsAnError) {
  VertexList list{0, 1, 2};
  std::vector<std::int32_t> keys{1, 2};
  EXPECT_THROW(keyedQuicksort(list, keys), std::out_of_range);
}

TEST(PartitionByKey, SplitsAroundTheMiddleKey) {
  VertexList list{0, 1, 2, 3, 4};
  std::vector<std::int32_t> keys{1, 5, 3, 3, 0};
  // The pivot is the key at position 0 + (4 - 0) / 2 = 2, which is 3.
  const std::int32_t p = partitionByKey(list, keys, 0, 4);
  ASSERT_EQ(keys[static_cast<std::size_t>(p)], 3);
  for (std::int32_t i = 0; i < p; ++i) EXPECT_GE(keys[static_cast<std::size_t>(i)], 3);
  for (std::int32_t i = p + 1; i < 5; ++i) EXPECT_LT(keys[static_cast<std::size_t>(i)], 3);
}

TEST(KeyedQuicksort, LongRunsOfEqualKeysDoNotExhaustTheStack) {
  VertexList list(100000);
  // With equal keys the pivot lands at one end of its range, so a sort that recursed into the
  // larger part would nest about 100000 deep.
  std::vector<std::int32_t> keys(list.size(), 3);
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<std::int32_t>(i);
  keyedQuicksort(list, keys);
  // Sorting by vertex number afterwards shows that no entry was lost or doubled.
  std::sort(list.begin(), list.end());
  for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], static_cast<std::int32_t>(i));
}

}  // namespace
}  // namespace robust_mis

/*
 * Checks CliqueCover on random instances, for each candidate row and each weighting an instance
 * offers. One test runs the cover unlimited to learn its full cost, reruns it with budgets cut
 * from that cost, and verifies the accounting of capacities, residuals and uncovered candidates.
 * Another compares it clique by clique with a slow reference written here, and the last holds its
 * full bound between the best independent set and the plain sum of positive weights. A single
 * cover object serves all rows of an instance, so state left over from an earlier call would show
 * up as a mismatch.
 */
#include "exact/clique_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "exact/floor_div.h"
#include "exact/ranked_instance.h"
#include "model/bit_row.h"

namespace robust_mis {
namespace {

using testing::expectEverySetPaidFor;
using testing::independentSubsets;
using testing::RankedInstance;

// The reference cover subtracts what it has used from this budget; that cannot overflow, as the
// amount used starts at 0 and only grows.
constexpr std::int64_t kNoBudget = std::numeric_limits<std::int64_t>::max();

// Fields are vertices, edges, scenarios, lowest weight, highest weight and seed. The graphs stay
// small because the tests go through the independent subsets of each row.
const InstanceShape kShapes[] = {
    {18, 40, 3, -10, 40, 1}, {20, 90, 2, 1, 30, 2}, {16, 100, 4, -5, 20, 3}, {22, 30, 1, 1, 9, 4}};

std::string describe(const InstanceShape& shape, std::size_t row, std::size_t j,
                     std::int64_t budget) {
  return std::to_string(shape.vertexCount) + " vertices, " + std::to_string(shape.edgeCount) +
         " edges, row " + std::to_string(row) + ", weighting " + std::to_string(j) + ", budget " +
         std::to_string(budget);
}

TEST(CliqueCover, PaysEachCandidateWithCliquesWithinTheBudget) {
  for (const InstanceShape& shape : kShapes) {
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    CliqueCover cover(ranked, instance.weightings);
    const auto rows = instance.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const std::vector<std::uint64_t>& row = rows[index];
      const auto sets = independentSubsets(ranked, row);
      for (std::size_t j = 0; j < ranked.weightingCount; ++j) {
        // The full cost has to be known first, as the limited budgets derive from it: a cost of 10
        // gives budgets of 3 and 6. The budget of -1 exercises the case where nothing may be
        // spent.
        const std::int64_t full = cover.cover(row.data(), j, kNoBudget, false);
        for (const std::int64_t budget : {kNoBudget, full / 3, 2 * full / 3, std::int64_t{-1}}) {
          SCOPED_TRACE(describe(shape, index, j, budget));
          const std::int64_t used = cover.cover(row.data(), j, budget, true);
          // A negative budget is left out because the amount used is checked below to be a sum of
          // positive capacities, so it is at least 0 and could not be at most -1.
          if (budget >= 0) {
            EXPECT_LE(used, budget);
          }
          if (budget == kNoBudget) {
            EXPECT_EQ(used, full);
          }

          // The kept cliques are cliques of candidates, with positive
          // capacities that add up to what was used.
          std::vector<std::int64_t> paid(ranked.size(), 0);
          std::int64_t total = 0;
          for (std::size_t c = 0; c < cover.cliqueCount(); ++c) {
            // Clique c occupies the member list from memberStart()[c] up to, but not including,
            // memberStart()[c + 1], so the start array needs one entry more than there are
            // cliques.
            const std::int32_t* begin = cover.memberList() + cover.memberStart()[c];
            const std::int32_t* end = cover.memberList() + cover.memberStart()[c + 1];
            EXPECT_GT(cover.capacity()[c], 0);
            total += cover.capacity()[c];
            for (const std::int32_t* a = begin; a != end; ++a) {
              EXPECT_TRUE(bits::test(row.data(), *a));
              paid[static_cast<std::size_t>(*a)] += cover.capacity()[c];
              // Pairing each member with those before it tests every pair of the clique once.
              for (const std::int32_t* b = begin; b != a; ++b) {
                EXPECT_TRUE(bits::test(ranked.row(*a), *b)) << *a << " and " << *b;
              }
            }
          }
          EXPECT_EQ(total, used);

          // Each candidate's positive weight is its cliques' capacities plus
          // its residual; the uncovered ones are those with a residual (all
          // candidates under a negative budget).
          const std::int64_t* column = ranked.column(j);
          for (std::int32_t r = 0; r < static_cast<std::int32_t>(ranked.size()); ++r) {
            if (!bits::test(row.data(), r)) {
              EXPECT_FALSE(bits::test(cover.uncovered(), r)) << r;
              continue;
            }
            // A candidate of weight -3 counts as 0 here, so nothing may be paid for it. One of
            // weight 7 in cliques of capacity 2 and 4 must keep a residual of 1.
            EXPECT_EQ(std::max<std::int64_t>(column[r], 0),
                      paid[static_cast<std::size_t>(r)] + cover.residual(r))
                << r;
            EXPECT_EQ(bits::test(cover.uncovered(), r), budget < 0 || cover.residual(r) > 0) << r;
          }
          if (budget == kNoBudget) {
            EXPECT_EQ(bits::count(cover.uncovered(), ranked.words), 0u);
          }
          if (budget >= 0) expectEverySetPaidFor(ranked, cover, j, used, sets);
        }
      }
    }
  }
}

// The cover as its contract states it, rank by rank: each clique takes, from
// the lowest rank up, every candidate still to cover that is adjacent to all
// members taken so far.
struct PlainCover {
  // Entry c of both cliques and capacities describes the same clique, with its members in
  // ascending rank. The residual is indexed by rank and stays 0 for ranks outside the row, which
  // keeps them out of every clique.
  std::vector<std::vector<std::int32_t>> cliques;
  std::vector<std::int64_t> capacities;
  std::vector<std::int64_t> residual;
  std::int64_t used = 0;
};

// Repeats a greedy pass over the ranks until the budget or the weight runs out. With weights 4, 6,
// 3, only ranks 0 and 1 adjacent, and budget 8, it pays {0, 1} 4, then {1} 2, then {2} the
// remaining 2, which leaves rank 2 a residual of 1.
PlainCover plainCover(const RankedProblem& ranked, const std::vector<std::uint64_t>& row,
                      std::size_t j, std::int64_t budget) {
  const auto size = static_cast<std::int32_t>(ranked.size());
  PlainCover plain;
  plain.residual.assign(ranked.size(), 0);
  for (std::int32_t r = 0; r < size; ++r) {
    if (bits::test(row.data(), r)) {
      plain.residual[static_cast<std::size_t>(r)] = std::max<std::int64_t>(ranked.column(j)[r], 0);
    }
  }
  // Each round either spends the rest of the budget or brings some member's residual to 0, so the
  // loop ends even without a budget limit. The capacity is positive, since both the remaining
  // budget and the members' residuals are.
  while (plain.used < budget) {
    std::vector<std::int32_t> members;
    std::int64_t capacity = budget - plain.used;
    for (std::int32_t r = 0; r < size; ++r) {
      if (plain.residual[static_cast<std::size_t>(r)] == 0) continue;
      if (std::all_of(members.begin(), members.end(),
                      [&](std::int32_t m) { return bits::test(ranked.row(r), m); })) {
        members.push_back(r);
        capacity = std::min(capacity, plain.residual[static_cast<std::size_t>(r)]);
      }
    }
    // With no weight left to cover, the capacity is still the whole remaining budget; without this
    // break it would be booked as used for an empty clique.
    if (members.empty()) break;
    for (const std::int32_t m : members) plain.residual[static_cast<std::size_t>(m)] -= capacity;
    plain.used += capacity;
    plain.cliques.push_back(members);
    plain.capacities.push_back(capacity);
  }
  return plain;
}

TEST(CliqueCover, GrowsTheSameCliquesAsTheRankByRankCover) {
  // Several words of ranks, dense and sparse, with weights of either sign.
  const InstanceShape kWide[] = {
      {150, 4000, 3, -10, 40, 5}, {200, 1500, 2, 1, 30, 6}, {130, 6000, 1, -3, 9, 7}};
  for (const InstanceShape& shape : kWide) {
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    CliqueCover cover(ranked, instance.weightings);
    const auto rows = instance.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const std::vector<std::uint64_t>& row = rows[index];
      for (std::size_t j = 0; j < ranked.weightingCount; ++j) {
        const std::int64_t full = cover.cover(row.data(), j, kNoBudget, false);
        // The negative budget is not compared: the reference would leave a candidate of weight 0
        // covered, while CliqueCover reports all candidates as uncovered then.
        for (const std::int64_t budget : {kNoBudget, full / 3, 2 * full / 3}) {
          SCOPED_TRACE(describe(shape, index, j, budget));
          const PlainCover plain = plainCover(ranked, row, j, budget);
          EXPECT_EQ(cover.cover(row.data(), j, budget, true), plain.used);
          ASSERT_EQ(cover.cliqueCount(), plain.cliques.size());
          for (std::size_t c = 0; c < cover.cliqueCount(); ++c) {
            const std::vector<std::int32_t> members(
                cover.memberList() + cover.memberStart()[c],
                cover.memberList() + cover.memberStart()[c + 1]);
            // The comparison includes the order of the members, so CliqueCover must also list them
            // by ascending rank, and produce the cliques in the same sequence.
            EXPECT_EQ(members, plain.cliques[c]) << "clique " << c;
            EXPECT_EQ(cover.capacity()[c], plain.capacities[c]) << "clique " << c;
          }
          for (std::int32_t r = 0; r < static_cast<std::int32_t>(ranked.size()); ++r) {
            if (!bits::test(row.data(), r)) continue;
            EXPECT_EQ(cover.residual(r), plain.residual[static_cast<std::size_t>(r)]) << r;
            EXPECT_EQ(bits::test(cover.uncovered(), r),
                      plain.residual[static_cast<std::size_t>(r)] > 0)
                << r;
          }
        }
      }
    }
  }
}

TEST(CliqueCover, FullBoundIsAtLeastTheValueOfEveryIndependentSet) {
  for (const InstanceShape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    const RobustProblem& problem = instance.problem;
    CliqueCover cover(ranked, instance.weightings);
    std::vector<std::int64_t> baseSums(ranked.weightingCount);
    // The fixed sums are per scenario, while fullBound takes one starting sum per weighting, so
    // they are converted once and reused for each row.
    instance.weightings.weigh(problem.fixedSums.data(), baseSums.data());
    for (const auto& row : instance.rows()) {
      std::int64_t best = std::numeric_limits<std::int64_t>::min();
      for (const auto& set : independentSubsets(ranked, row)) {
        std::int64_t value = std::numeric_limits<std::int64_t>::max();
        for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
          // A set is worth its smallest scenario total, with the fixed sums included. Ranks must
          // go through vertexAt first, because weightsOf is indexed by the problem's vertices.
          std::int64_t sum = problem.fixedSums[static_cast<std::size_t>(s)];
          for (const std::int32_t r : set) sum += problem.weightsOf(ranked.vertexAt[r])[s];
          value = std::min(value, sum);
        }
        best = std::max(best, value);
      }
      const std::int64_t bound = cover.fullBound(row.data(), baseSums.data());
      EXPECT_GE(bound, best);
      // No looser than the plain sum of the positive weights.
      std::int64_t positive = 0;
      bits::forEach(row.data(), ranked.words, [&](std::int32_t r) {
        positive += std::max<std::int64_t>(ranked.column(0)[r], 0);
      });
      // Weighting 0 alone is enough for this upper limit. Values are whole numbers, so a limit of
      // -7/2 means at most -4; division that truncates would loosen it to -3.
      EXPECT_LE(bound, floorDiv(baseSums[0] + positive, instance.weightings.divisor[0]));
    }
  }
}

}  // namespace
}  // namespace robust_mis

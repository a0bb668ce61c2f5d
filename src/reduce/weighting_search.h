#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace robust_mis {

// Multipliers of the scenarios for bounding a maximin.
//
// For any set S and non-negative multipliers m, not all 0,
//   min_s w_s(S) <= sum_s m_s w_s(S) / sum_s m_s,
// so a bound B(m) on the heaviest set under the combined weights, divided by
// sum m, bounds every robust value. When B(m) is the optimum of a relaxation
// over a fixed polytope P (max over x in P of sum_s m_s w_s(x)), it is convex
// in m, and the scenario sums of an optimal x are a subgradient. The smallest
// B(m) / sum m is then the relaxation's own maximin optimum (by duality), which
// can lie well below the bound under any single scenario or under their plain
// sum: the scenarios that an optimal x favours get less weight, the others
// more, until no combination pays.
//
// `probe(m)` bounds the heaviest set under integer multipliers m and returns
// twice that bound and twice the scenario sums of a point of P (a
// relaxation's optimum, or an independent set) reaching it or coming close,
// or nothing when it was stopped. Every point x so found gives a cut
// B(l) >= l . w(x) for all l, so the largest of the cuts is a model of B from
// below. The search is Kelley's cutting-plane method: it starts from `start`
// (multipliers; empty: the plain sum) and probes next where the model is
// smallest over the simplex (a matrix game between the multipliers and the
// points found, solved approximately by multiplicative weights), until the
// rounds run out, the bound reaches `target` (a value some set is known to
// reach, so at most the smallest bound), or the model's minimum lies at
// multipliers probed before. Multipliers are integers of sum about
// kWeightingScale.
inline constexpr std::int64_t kWeightingScale = std::int64_t{1} << 16;

struct WeightingProbe {
  std::int64_t twiceBound = 0;
  std::vector<std::int64_t> twiceSums;
};

struct WeightingSearchResult {
  // The multipliers of the smallest bound seen (empty when no probe ended).
  std::vector<std::int64_t> multipliers;
  // floor(twiceBound / (2 sum_s m_s)) for them.
  std::int64_t bound = 0;
  // Probes made.
  std::int32_t rounds = 0;
};

using ProbeWeighting =
    std::function<std::optional<WeightingProbe>(const std::vector<std::int64_t>& multipliers)>;

// At most `rounds` probes, fewer when the bound reaches `target` or stops
// improving; deterministic in the probe's answers.
WeightingSearchResult searchWeighting(std::size_t scenarioCount, std::int64_t target,
                                      std::int32_t rounds, const ProbeWeighting& probe,
                                      const std::vector<std::int64_t>& start = {});

}  // namespace robust_mis

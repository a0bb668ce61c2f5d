#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "exact/robust_problem.h"

namespace robust_mis {

// Largest problem size spectralWeightBound takes on: it holds an n x n matrix
// of doubles and factors it once (n^3 / 3 operations).
inline constexpr std::int32_t kSpectralMaxVertices = 2000;

// An upper bound on the largest total of `weights` (one per kept vertex, each
// 0 or more) over the independent sets of the problem's graph, by a
// Lovász-theta-style eigenvalue bound:
//
//   with q = sqrt(weights), every symmetric M with M_ii = q_i^2 and
//   M_ij = q_i q_j for non-adjacent i != j has largest eigenvalue at least
//   w(S) for every independent set S (take u = q on S, scaled to length 1:
//   u'Mu = w(S)). The entries of M on the edges are free.
//
// The edge entries start at 0 and follow averaged subgradient steps on the
// largest eigenvalue (its eigenvector from Lanczos iterations, whose products
// take O(n + edges) operations); the best matrix is then certified by a
// Cholesky factorisation of tI - M, t a little above its estimated largest
// eigenvalue, with a margin for the rounding errors of the factorisation.
// The whole takes about `seconds`: one factorisation is timed first, and the
// steps leave room for the certificate's (up to nine) at that speed; past
// `seconds` the certificate stops narrowing t once it has one, so the bound
// may come out looser than its steps allow but is never late by more than
// the factorisations that find a first t. Returns nothing when the problem is
// larger than kSpectralMaxVertices, the certificate fails, or `shouldStop`
// (asked between steps and factorisations, when given) says yes; empty
// problems give 0. Floating point: the bound may differ in its last units
// between machines.
std::optional<std::int64_t> spectralWeightBound(const RobustProblem& problem,
                                                const std::vector<double>& weights, double seconds,
                                                const std::function<bool()>& shouldStop = {});

// An upper bound on the robust value of every independent set of the problem,
// its fixed vertices included: the robust value of a set is at most its
// average scenario sum, so the fixed vertices' sums plus spectralWeightBound
// under the plain sum of the scenarios (negative sums as 0), divided by their
// number and rounded down. Takes `seconds` and `shouldStop` as
// spectralWeightBound does and returns nothing when it does.
std::optional<std::int64_t> spectralRobustBound(const RobustProblem& problem, double seconds,
                                                const std::function<bool()>& shouldStop = {});

}  // namespace robust_mis

#include "exact/spectral_bound.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "exact/floor_div.h"
#include "model/bit_row.h"

namespace robust_mis {

namespace {

constexpr int kLanczosSteps = 40;
// Bisection steps of the certificate, after at most five factorisations to
// bracket it.
constexpr int kHalvings = 4;
constexpr int kMostFactorisations = 5 + kHalvings;
// The time kept for the certificate, in timed factorisations: the most it
// takes, and a margin for a machine whose load changes.
constexpr double kCertificateReserve = 1.2 * kMostFactorisations;
constexpr double kStep = 3.0;
// The step length shrinks as kStep / (1 + kDecay * step) times the best
// eigenvalue; each step moves along a running average of the subgradients
// (heavy ball), which damps the zigzag between crowding top eigenvectors.
constexpr double kDecay = 0.02;
constexpr double kMomentum = 0.9;

using Clock = std::chrono::steady_clock;

// M = q q' + C, where C is 0 off the edges and x_e - q_i q_j on edge e = {i, j}:
// the matrix of the bound with edge entries x, multiplied in O(n + edges)
// operations instead of n^2.
class RankOnePlusEdges {
 public:
  RankOnePlusEdges(std::vector<double> root,
                   const std::vector<std::pair<std::size_t, std::size_t>>& edges)
      : q_(std::move(root)), start_(q_.size() + 1, 0), entries_(edges.size(), 0.0) {
    const std::size_t n = q_.size();
    for (const auto& [i, j] : edges) {
      ++start_[i + 1];
      ++start_[j + 1];
    }
    for (std::size_t i = 0; i < n; ++i) start_[i + 1] += start_[i];
    column_.resize(start_[n]);
    edgeOf_.resize(start_[n]);
    product_.resize(start_[n]);
    coefficient_.resize(start_[n]);
    std::vector<std::size_t> at(start_.begin(), start_.end() - 1);
    for (std::size_t e = 0; e < edges.size(); ++e) {
      const auto [i, j] = edges[e];
      for (const auto& [from, to] : {std::pair{i, j}, std::pair{j, i}}) {
        column_[at[from]] = static_cast<Eigen::Index>(to);
        edgeOf_[at[from]] = e;
        product_[at[from]++] = q_[i] * q_[j];
      }
    }
    refresh();
  }

  std::size_t size() const { return q_.size(); }
  // x_e, by edge; refresh() after changing them.
  std::vector<double>& entries() { return entries_; }
  void refresh() {
    for (std::size_t p = 0; p < coefficient_.size(); ++p) {
      coefficient_[p] = entries_[edgeOf_[p]] - product_[p];
    }
  }

  void multiply(const Eigen::VectorXd& x, Eigen::VectorXd& y) const {
    const std::size_t n = q_.size();
    double qx = 0;
    for (std::size_t i = 0; i < n; ++i) qx += q_[i] * x[static_cast<Eigen::Index>(i)];
    for (std::size_t i = 0; i < n; ++i) {
      // Four partial sums, so that the row's additions overlap.
      double sum[4] = {0, 0, 0, 0};
      std::size_t p = start_[i];
      const std::size_t end = start_[i + 1];
      for (; p + 4 <= end; p += 4) {
        for (std::size_t u = 0; u < 4; ++u) sum[u] += coefficient_[p + u] * x[column_[p + u]];
      }
      for (; p < end; ++p) sum[0] += coefficient_[p] * x[column_[p]];
      y[static_cast<Eigen::Index>(i)] = q_[i] * qx + ((sum[0] + sum[1]) + (sum[2] + sum[3]));
    }
  }

 private:
  std::vector<double> q_;
  // By row, the edge entries of C: columns, edges and q_i q_j.
  std::vector<std::size_t> start_;
  std::vector<Eigen::Index> column_;
  std::vector<std::size_t> edgeOf_;
  std::vector<double> product_;
  std::vector<double> coefficient_;
  std::vector<double> entries_;
};

// An estimate of the largest eigenvalue of `matrix` and its unit
// eigenvector, by Lanczos iterations from `start` with full
// reorthogonalisation; the eigenpair of the small tridiagonal matrix they
// build comes from Eigen.
double largestEigenpair(const RankOnePlusEdges& matrix, const Eigen::VectorXd& start,
                        Eigen::VectorXd& vector) {
  const auto n = static_cast<Eigen::Index>(matrix.size());
  const Eigen::Index most = std::min<Eigen::Index>(kLanczosSteps, n);
  Eigen::MatrixXd basis(n, most);
  Eigen::VectorXd alpha(most);
  Eigen::VectorXd beta(most);
  Eigen::VectorXd q = start.normalized();
  Eigen::VectorXd w(n);
  Eigen::Index m = 0;
  while (m < most) {
    basis.col(m) = q;
    matrix.multiply(q, w);
    alpha[m] = w.dot(q);
    ++m;
    for (Eigen::Index b = 0; b < m; ++b) w -= w.dot(basis.col(b)) * basis.col(b);
    const double norm = w.norm();
    if (norm < 1e-9 * std::fabs(alpha[m - 1]) + 1e-300) break;
    beta[m - 1] = norm;
    q = w / norm;
  }
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> tridiagonal;
  tridiagonal.computeFromTridiagonal(alpha.head(m), beta.head(m - 1), Eigen::ComputeEigenvectors);
  Eigen::Index top = 0;
  const double largest = tridiagonal.eigenvalues().maxCoeff(&top);
  vector = (basis.leftCols(m) * tridiagonal.eigenvectors().col(top)).normalized();
  return largest;
}

// True when t I - matrix has a Cholesky factorisation with positive pivots.
bool choleskyPositive(Eigen::LLT<Eigen::MatrixXd>& factor, const Eigen::MatrixXd& matrix,
                      double t) {
  factor.compute(t * Eigen::MatrixXd::Identity(matrix.rows(), matrix.cols()) - matrix);
  // Eigen stops at a pivot of 0 or less; a NaN pivot fails the second test.
  return factor.info() == Eigen::Success && (factor.matrixLLT().diagonal().array() > 0).all();
}

}  // namespace

std::optional<std::int64_t> spectralWeightBound(const RobustProblem& problem,
                                                const std::vector<double>& weights, double seconds,
                                                const std::function<bool()>& shouldStop) {
  auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
  const std::int32_t count = problem.vertexCount;
  if (count == 0) return 0;
  if (count > kSpectralMaxVertices) return std::nullopt;
  const auto start = Clock::now();

  // 1. M with the fixed entries, and 0 on the edges.
  Eigen::VectorXd root(count);
  for (Eigen::Index i = 0; i < count; ++i) {
    root[i] = std::sqrt(std::max(weights[static_cast<std::size_t>(i)], 0.0));
  }
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  for (std::int32_t i = 0; i < count; ++i) {
    bits::forEach(problem.adjacencyRow(i), problem.words, [&](std::int32_t j) {
      if (j > i) edges.emplace_back(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    });
  }
  RankOnePlusEdges form(std::vector<double>(root.begin(), root.end()), edges);
  Eigen::VectorXd vector;
  double best = largestEigenpair(form, Eigen::VectorXd::Ones(count), vector);
  const auto elapsed = [&start] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };

  // 2. The speed of a factorisation on this machine, now, with a t above
  // every eigenvalue of q q' (|q|^2), so that it runs to the end.
  Eigen::MatrixXd matrix = root * root.transpose();
  Eigen::LLT<Eigen::MatrixXd> factor(count);
  const double timed = elapsed();
  choleskyPositive(factor, matrix, 2 * root.squaredNorm() + 1);
  const double factorisation = elapsed() - timed;
  const double stepsEnd = seconds - kCertificateReserve * factorisation;

  // 3. Subgradient steps on the edge entries, keeping the best ones.
  std::vector<double>& entries = form.entries();
  std::vector<double> bestEntries = entries;
  std::vector<double> direction(edges.size(), 0.0);
  for (int step = 0; elapsed() < stepsEnd; ++step) {
    if (stopped()) return std::nullopt;
    const double length = kStep * best / (1.0 + kDecay * step);
    for (std::size_t e = 0; e < edges.size(); ++e) {
      const auto i = static_cast<Eigen::Index>(edges[e].first);
      const auto j = static_cast<Eigen::Index>(edges[e].second);
      direction[e] = kMomentum * direction[e] + (1 - kMomentum) * 2 * vector[i] * vector[j];
      entries[e] -= length * direction[e];
    }
    form.refresh();
    const Eigen::VectorXd from = vector;
    const double estimate = largestEigenpair(form, from, vector);
    if (estimate < best) {
      best = estimate;
      bestEntries = entries;
    }
  }
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto i = static_cast<Eigen::Index>(edges[e].first);
    const auto j = static_cast<Eigen::Index>(edges[e].second);
    matrix(i, j) = bestEntries[e];
    matrix(j, i) = bestEntries[e];
  }

  // 4. Certify: if t I - M factors, M's eigenvalues are below t, up to the
  // factorisation's rounding, which a margin of 4 (n + 1) eps trace(t I - M)
  // covers. Lanczos estimates fall short when the top eigenvalues crowd
  // together, so t is found by doubling a relative step, then bisection.
  const double epsilon = std::numeric_limits<double>::epsilon();
  double low = best;
  double high = 0;
  // The step grows by an exact power of two, so the loop ends after five rounds.
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter,cert-flp30-c)
  for (double step = 1e-4; step < 1; step *= 8) {
    if (stopped()) return std::nullopt;
    if (choleskyPositive(factor, matrix, best * (1 + step))) {
      high = best * (1 + step);
      break;
    }
    low = best * (1 + step);
  }
  if (high == 0) return std::nullopt;
  for (int halving = 0; halving < kHalvings && !stopped() && elapsed() + factorisation < seconds;
       ++halving) {
    const double middle = (low + high) / 2;
    if (choleskyPositive(factor, matrix, middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  const double trace = static_cast<double>(count) * high - matrix.trace();
  const double bound = high + 4 * static_cast<double>(count + 1) * epsilon * trace;
  return static_cast<std::int64_t>(std::ceil(bound));
}

std::optional<std::int64_t> spectralRobustBound(const RobustProblem& problem, double seconds,
                                                const std::function<bool()>& shouldStop) {
  std::vector<double> weights(static_cast<std::size_t>(problem.vertexCount));
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    double sum = 0;
    for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
      sum += static_cast<double>(problem.weightsOf(v)[s]);
    }
    weights[static_cast<std::size_t>(v)] = std::max(sum, 0.0);
  }
  const auto bound = spectralWeightBound(problem, weights, seconds, shouldStop);
  if (!bound) return std::nullopt;
  std::int64_t fixed = 0;
  for (const std::int64_t sum : problem.fixedSums) fixed += sum;
  return floorDiv(fixed + *bound, problem.scenarioCount);
}

}  // namespace robust_mis

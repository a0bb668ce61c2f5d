#include "exact/spectral_bound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace robust_mis {

namespace {

constexpr int kLanczosSteps = 40;
// Bisection steps of the certificate, after at most five factorisations to
// bracket it.
constexpr int kHalvings = 4;
constexpr double kStep = 3.0;
// The step length shrinks as kStep / (1 + kDecay * step) times the best
// eigenvalue; each step moves along a running average of the subgradients
// (heavy ball), which damps the zigzag between crowding top eigenvectors.
constexpr double kDecay = 0.02;
constexpr double kMomentum = 0.9;

using Clock = std::chrono::steady_clock;

// For the certificate's factorisations.
class DenseSymmetric {
 public:
  explicit DenseSymmetric(std::size_t n) : n_(n), values_(n * n, 0.0) {}
  double& at(std::size_t i, std::size_t j) { return values_[i * n_ + j]; }
  double at(std::size_t i, std::size_t j) const { return values_[i * n_ + j]; }
  std::size_t size() const { return n_; }

 private:
  std::size_t n_;
  std::vector<double> values_;
};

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
        column_[at[from]] = to;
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

  void multiply(const std::vector<double>& x, std::vector<double>& y) const {
    const std::size_t n = q_.size();
    double qx = 0;
    for (std::size_t i = 0; i < n; ++i) qx += q_[i] * x[i];
    for (std::size_t i = 0; i < n; ++i) {
      // Four partial sums, so that the row's additions overlap.
      double sum[4] = {0, 0, 0, 0};
      std::size_t p = start_[i];
      const std::size_t end = start_[i + 1];
      for (; p + 4 <= end; p += 4) {
        for (std::size_t u = 0; u < 4; ++u) sum[u] += coefficient_[p + u] * x[column_[p + u]];
      }
      for (; p < end; ++p) sum[0] += coefficient_[p] * x[column_[p]];
      y[i] = q_[i] * qx + ((sum[0] + sum[1]) + (sum[2] + sum[3]));
    }
  }

 private:
  std::vector<double> q_;
  // By row, the edge entries of C: columns, edges and q_i q_j.
  std::vector<std::size_t> start_;
  std::vector<std::size_t> column_;
  std::vector<std::size_t> edgeOf_;
  std::vector<double> product_;
  std::vector<double> coefficient_;
  std::vector<double> entries_;
};

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// The eigenvalues and eigenvectors of a small symmetric matrix (row-major,
// m x m) by cyclic Jacobi rotations; `vectors` gets the eigenvectors as
// columns.
void jacobi(std::vector<double>& a, std::vector<double>& vectors, std::size_t m) {
  vectors.assign(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) vectors[i * m + i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (std::size_t p = 0; p < m; ++p) {
      for (std::size_t q = p + 1; q < m; ++q) off += a[p * m + q] * a[p * m + q];
    }
    if (off < 1e-22) return;
    for (std::size_t p = 0; p < m; ++p) {
      for (std::size_t q = p + 1; q < m; ++q) {
        const double apq = a[p * m + q];
        if (std::fabs(apq) < 1e-300) continue;
        const double theta = (a[q * m + q] - a[p * m + p]) / (2 * apq);
        const double t =
            (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (std::size_t r = 0; r < m; ++r) {
          const double arp = a[r * m + p];
          const double arq = a[r * m + q];
          a[r * m + p] = c * arp - s * arq;
          a[r * m + q] = s * arp + c * arq;
        }
        for (std::size_t r = 0; r < m; ++r) {
          const double apr = a[p * m + r];
          const double aqr = a[q * m + r];
          a[p * m + r] = c * apr - s * aqr;
          a[q * m + r] = s * apr + c * aqr;
        }
        for (std::size_t r = 0; r < m; ++r) {
          const double vrp = vectors[r * m + p];
          const double vrq = vectors[r * m + q];
          vectors[r * m + p] = c * vrp - s * vrq;
          vectors[r * m + q] = s * vrp + c * vrq;
        }
      }
    }
  }
}

// An estimate of the largest eigenvalue of `matrix` and its unit
// eigenvector, by Lanczos iterations from `start` with full
// reorthogonalisation.
double largestEigenpair(const RankOnePlusEdges& matrix, const std::vector<double>& start,
                        std::vector<double>& vector) {
  const std::size_t n = matrix.size();
  std::vector<std::vector<double>> basis;
  std::vector<double> alpha;
  std::vector<double> beta;
  std::vector<double> q = start;
  const double length = std::sqrt(dot(q, q));
  for (double& x : q) x /= length;
  std::vector<double> w(n);
  for (int step = 0; step < kLanczosSteps && step < static_cast<int>(n); ++step) {
    basis.push_back(q);
    matrix.multiply(q, w);
    alpha.push_back(dot(w, q));
    for (const auto& b : basis) {
      const double d = dot(w, b);
      for (std::size_t i = 0; i < n; ++i) w[i] -= d * b[i];
    }
    const double norm = std::sqrt(dot(w, w));
    if (norm < 1e-9 * std::fabs(alpha.back()) + 1e-300) break;
    beta.push_back(norm);
    for (std::size_t i = 0; i < n; ++i) q[i] = w[i] / norm;
  }
  const std::size_t m = alpha.size();
  std::vector<double> tridiagonal(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    tridiagonal[i * m + i] = alpha[i];
    if (i + 1 < m) tridiagonal[i * m + i + 1] = tridiagonal[(i + 1) * m + i] = beta[i];
  }
  std::vector<double> vectors;
  jacobi(tridiagonal, vectors, m);
  std::size_t top = 0;
  for (std::size_t i = 1; i < m; ++i) {
    if (tridiagonal[i * m + i] > tridiagonal[top * m + top]) top = i;
  }
  vector.assign(n, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t i = 0; i < n; ++i) vector[i] += vectors[j * m + top] * basis[j][i];
  }
  const double norm = std::sqrt(dot(vector, vector));
  for (double& x : vector) x /= norm;
  return tridiagonal[top * m + top];
}

// True when t I - matrix has a Cholesky factorisation with positive pivots.
// Sets `trace` to the trace of t I - matrix.
bool choleskyPositive(const DenseSymmetric& matrix, double t, double& trace) {
  const std::size_t n = matrix.size();
  std::vector<double> l(n * n, 0.0);
  trace = 0;
  for (std::size_t i = 0; i < n; ++i) trace += t - matrix.at(i, i);
  for (std::size_t j = 0; j < n; ++j) {
    double pivot = t - matrix.at(j, j);
    const double* rowJ = l.data() + j * n;
    for (std::size_t p = 0; p < j; ++p) pivot -= rowJ[p] * rowJ[p];
    if (!(pivot > 0)) return false;
    const double root = std::sqrt(pivot);
    l[j * n + j] = root;
    for (std::size_t i = j + 1; i < n; ++i) {
      double value = -matrix.at(i, j);
      const double* rowI = l.data() + i * n;
      for (std::size_t p = 0; p < j; ++p) value -= rowI[p] * rowJ[p];
      l[i * n + j] = value / root;
    }
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> spectralWeightBound(const RobustProblem& problem,
                                                const std::vector<double>& weights, double seconds,
                                                const std::function<bool()>& shouldStop) {
  auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
  const std::int32_t count = problem.vertexCount;
  if (count == 0) return 0;
  if (count > kSpectralMaxVertices) return std::nullopt;
  const auto n = static_cast<std::size_t>(count);
  const auto start = Clock::now();

  // 1. M with the fixed entries, and 0 on the edges.
  std::vector<double> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = std::sqrt(std::max(weights[i], 0.0));
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t* row = problem.adjacencyRow(static_cast<std::int32_t>(i));
    for (std::size_t j = i + 1; j < n; ++j) {
      if ((row[j >> 6] >> (j & 63)) & 1u) edges.emplace_back(i, j);
    }
  }
  RankOnePlusEdges form(root, edges);

  // 2. Subgradient steps on the edge entries, keeping the best ones.
  std::vector<double> vector;
  std::vector<double> from(n, 1.0);
  double best = largestEigenpair(form, from, vector);
  std::vector<double>& entries = form.entries();
  std::vector<double> bestEntries = entries;
  std::vector<double> direction(edges.size(), 0.0);
  for (int step = 0; std::chrono::duration<double>(Clock::now() - start).count() < seconds;
       ++step) {
    if (stopped()) return std::nullopt;
    const double length = kStep * best / (1.0 + kDecay * step);
    for (std::size_t e = 0; e < edges.size(); ++e) {
      const auto [i, j] = edges[e];
      direction[e] = kMomentum * direction[e] + (1 - kMomentum) * 2 * vector[i] * vector[j];
      entries[e] -= length * direction[e];
    }
    form.refresh();
    from = vector;
    const double estimate = largestEigenpair(form, from, vector);
    if (estimate < best) {
      best = estimate;
      bestEntries = entries;
    }
  }
  DenseSymmetric matrix(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) matrix.at(i, j) = root[i] * root[j];
  }
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto [i, j] = edges[e];
    matrix.at(i, j) = bestEntries[e];
    matrix.at(j, i) = bestEntries[e];
  }

  // 3. Certify: if t I - M factors, M's eigenvalues are below t, up to the
  // factorisation's rounding, which a margin of 4 (n + 1) eps trace covers.
  // Lanczos estimates fall short when the top eigenvalues crowd together, so
  // t is found by doubling a relative step, then bisection.
  const double epsilon = std::numeric_limits<double>::epsilon();
  double trace = 0;
  double low = best;
  double high = 0;
  // The step grows by an exact power of two, so the loop ends after five rounds.
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter,cert-flp30-c)
  for (double step = 1e-4; step < 1; step *= 8) {
    if (stopped()) return std::nullopt;
    if (choleskyPositive(matrix, best * (1 + step), trace)) {
      high = best * (1 + step);
      break;
    }
    low = best * (1 + step);
  }
  if (high == 0) return std::nullopt;
  for (int halving = 0; halving < kHalvings && !stopped(); ++halving) {
    const double middle = (low + high) / 2;
    double middleTrace = 0;
    if (choleskyPositive(matrix, middle, middleTrace)) {
      high = middle;
      trace = middleTrace;
    } else {
      low = middle;
    }
  }
  const double bound = high + 4 * static_cast<double>(n + 1) * epsilon * trace;
  return static_cast<std::int64_t>(std::ceil(bound));
}

}  // namespace robust_mis

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "exact/clique_cover.h"
#include "exact/conflict_absorber.h"
#include "exact/ranked_problem.h"
#include "exact/robust_problem.h"
#include "exact/weightings.h"
#include "model/run_stop.h"

namespace robust_mis {

// Depth-first branch and bound for the max-min objective over the independent
// subsets of a candidate set, on bit rows of ranks (see RankedProblem), with
// the clique-cover bound (see CliqueCover).
//
// Node (expand):
//   1. Candidates without a candidate neighbour and without a negative weight
//      join the set at once: some best extension holds them all.
//   2. The weighting: CliqueCover::cheapestWeighting.
//   3. Cover within the budget that keeps the bound at the incumbent's value.
//   4. Optionally (absorbConflicts), the candidates the cover left are offered
//      to the cover's cliques (see ConflictAbsorber); the bound stays.
//   5. The candidates still left are the branching list: no better set lies
//      among the others alone, so every better set holds a listed vertex. The
//      list is ordered by residual, smallest first; the bound of a prefix of
//      it adds the residuals of its vertices.
//   6. Branch on the listed vertices from the last, each with the candidates
//      before it that are not its neighbours; once the bound of the remaining
//      prefix cannot beat the incumbent, the node is done.
class RobustBranchAndBound {
 public:
  RobustBranchAndBound(const RobustProblem& problem, const Weightings& weightings,
                       bool absorbConflicts);
  // Several searches of one problem may share its ranked form (see
  // rankProblem), made with the same weightings.
  RobustBranchAndBound(std::shared_ptr<const RankedProblem> ranked, const Weightings& weightings,
                       std::int32_t scenarioCount, bool absorbConflicts);
  // The cover and the absorber refer to the ranked problem the object holds.
  RobustBranchAndBound(const RobustBranchAndBound&) = delete;
  RobustBranchAndBound& operator=(const RobustBranchAndBound&) = delete;

  // An unexplored branch of a node, handed from one search to another of the
  // same ranked problem: the sets chosen + T, T an independent subset of
  // `candidates` (a bit row of ranks), whose weighting sums start at `sums`.
  // No such set is worth more than `bound`.
  struct Branch {
    std::vector<std::int32_t> chosen;  // kept vertices
    std::vector<std::uint64_t> candidates;
    std::vector<std::int64_t> sums;
    std::int64_t bound = 0;
  };

  struct Outcome {
    bool complete = true;
    // When not complete: no set of the searched part has a larger value.
    std::int64_t bound = std::numeric_limits<std::int64_t>::min();
  };

  // Searches the sets base + T, T an independent subset of `candidates` (a
  // bit row over the kept vertices), for one whose robust value exceeds
  // `floor`; `baseSums` are the base's sums under the weightings (the first
  // scenarioCount of them its scenario sums). Each better set found raises the
  // floor; the last is bestSet() (the members of T). With stopAtFirst the
  // search ends at the first. Checks the watch every 1024 nodes; when it has
  // fired, the outcome's bound covers every part left unexplored.
  Outcome search(const std::uint64_t* candidates, const std::int64_t* baseSums, std::int64_t floor,
                 bool stopAtFirst, RunStop& watch);
  // The same for a branch handed over (never stopping at the first):
  // bestSet() then holds the members of T only.
  Outcome search(const Branch& branch, std::int64_t floor, RunStop& watch);
  // From now on a search pauses, as if cut short but without working out a
  // bound, at the node that brings nodes() to `nodes`; 0 (the default) never.
  // A search paused so has paused(), an outcome that is not complete, and
  // openBound() as of the pause.
  void pauseAt(std::uint64_t nodes) { pauseAt_ = nodes; }
  // The last search was cut short or paused, and can be resumed.
  bool paused() const { return pause_.paused; }
  // Of a paused search: hands over the first unexplored branch nearest the
  // root that may beat `floor`, which the search then leaves out, into
  // `branch`; false when there is none. The search goes on as if that
  // branch had held nothing better.
  bool giveBranch(std::int64_t floor, Branch& branch);
  // Of a paused search: the bound of its open parts, as when cut short (a
  // time budget only when `timed`), the search left as it was.
  Outcome pausedBound(bool timed);
  // Goes on with the last search where the watch cut it short, as if it had
  // not been stopped, now for sets whose value exceeds `floor` and the best
  // found so far; bestSet() and found() then concern what it finds from now
  // on. Complete at once when the last search was not cut short.
  Outcome resume(std::int64_t floor, RunStop& watch);

  // No set of the last search or resume has a larger value: neither the best
  // found (or the floor) nor any set of the parts still open at the watch's
  // last check (the branches left on the path, each part by its prefix bound).
  // Exact while that search runs (asked from the watch's onCheck) or once it
  // is cut short; after a complete search, the best value. Costs the path's
  // depth.
  std::int64_t openBound() const;
  // The clique-cover bound of the sets base + T, T an independent subset of
  // `candidates` (kept vertices): the smallest over the weightings of the
  // bound of a complete cover; `baseSums` as for search. `shouldStop` is asked
  // before each weighting but the first; once it says yes the bound is the
  // smallest so far. Leaves any paused search as it was.
  std::int64_t coverBound(const std::uint64_t* candidates, const std::int64_t* baseSums,
                          const std::function<bool()>& shouldStop);

  // The ranked problem, to share with further searches of it.
  const std::shared_ptr<const RankedProblem>& rankedProblem() const { return rankedHolder_; }

  std::int64_t bestValue() const { return incumbent_.value; }
  bool found() const { return incumbent_.found; }
  const std::vector<std::int32_t>& bestSet() const { return incumbent_.set; }
  // Nodes over all searches so far.
  std::uint64_t nodes() const { return statistics_.nodes; }
  // Called with the value of each better set as it is found.
  void onBetterSet(std::function<void(std::int64_t value)> tell) { onBetterSet_ = std::move(tell); }

 private:
  struct Frame {
    std::size_t chosen = 0;  // the node's set is path_.chosen[0 .. chosen)
    std::size_t offset = 0;  // of the branching list in path_.order and path_.prefix
    std::int32_t count = 0;
    std::int32_t pos = 0;
  };
  // The path from the root: per depth a frame, a candidate row and the
  // weighting sums; the chosen vertices; the branching lists and their prefix
  // bounds of all open nodes, stacked.
  struct NodeStack {
    std::vector<Frame> frames;
    std::vector<std::int32_t> chosen;
    std::vector<std::uint64_t> candidates;
    std::vector<std::int64_t> sums;
    std::vector<std::int32_t> order;
    std::vector<std::int64_t> prefix;
  };
  // The best set since the last search or resume began, or its floor.
  struct Incumbent {
    std::int64_t value = 0;
    bool found = false;
    std::vector<std::int32_t> set;
  };
  // Where the last search was cut short, when it was: the node at that depth
  // and whether it was expanded.
  struct PausePoint {
    bool paused = false;
    std::size_t depth = 0;
    bool expanded = false;
    bool stopAtFirst = false;
  };
  // The open parts when a search is cut short: bounds, rows, sums, a max-heap
  // of their slots, and the complete bounds computed for them.
  struct OpenParts {
    std::vector<std::int64_t> bound;
    std::vector<std::uint64_t> rows;
    std::vector<std::int64_t> sums;
    std::vector<std::size_t> heap;
    std::uint64_t covers = 0;
  };
  // The node at the watch's last check, and whether parts of the last search
  // are still open.
  struct CheckPoint {
    bool open = false;
    std::size_t depth = 0;
    bool expanded = false;
  };
  struct Statistics {
    std::uint64_t nodes = 0;
    // The watch's seconds when the last search began or was cut short.
    double secondsSearched = 0;
  };

  // search() from a root row of ranks, already in place.
  Outcome searchRoot(const std::int64_t* baseSums, std::int64_t floor, bool stopAtFirst,
                     RunStop& watch);
  // The loop of search and resume, from the node at `depth`.
  Outcome explore(std::size_t depth, bool stopAtFirst, RunStop& watch);
  // Notes the node at `depth` and asks the watch.
  bool checkAt(std::size_t depth, bool expanded, RunStop& watch);
  // Notes where a search was cut short, for resume, and returns its bound.
  Outcome cutShort(std::size_t depth, bool expanded, bool stopAtFirst, RunStop& watch);
  std::uint64_t* candidateRow(std::size_t depth) {
    return path_.candidates.data() + depth * words_;
  }
  std::int64_t* sumRow(std::size_t depth) { return path_.sums.data() + depth * w_; }
  void ensureDepth(std::size_t depth);
  // The node's set at `depth` as a candidate incumbent.
  void record(std::size_t depth);
  // Steps 1 to 5 for the node at `depth`.
  void expand(std::size_t depth);
  void takeIsolated(std::size_t depth);
  // The bound when the search is cut short with nodes open down to `depth`:
  // the open parts are collected with their complete bounds and refined best
  // first (a part of the largest bound is replaced by its branches) within a
  // budget (in time too when `timed`); the bound is the largest left, or a
  // settled set's value. Deterministic unless the time budget ends it.
  Outcome interrupted(std::size_t depth, bool deepestExpanded, bool timed);
  void addOpen(const std::uint64_t* row, const std::int64_t* sums);
  // The part that takes `rank` into a part with candidates `row` (which no
  // longer holds it) and weighting sums `sums`: its candidates and sums.
  void childOf(const std::uint64_t* row, const std::int64_t* sums, std::int32_t rank,
               std::uint64_t* childRow, std::int64_t* childSums) const;
  // Adds the branches of a part whose branching list is `listed`; false when
  // the deadline cut it short (some branches may have been added).
  bool addBranches(const std::uint64_t* row, const std::int64_t* sums, const std::int32_t* listed,
                   std::size_t count, std::chrono::steady_clock::time_point deadline);

  // The shape: words per row, weightings, scenarios.
  const Weightings& weightings_;
  const std::size_t words_;
  const std::size_t w_;
  const std::size_t k_;
  const bool absorbConflicts_;

  // The instance in the search's numbering, and the bound's two steps.
  const std::shared_ptr<const RankedProblem> rankedHolder_;
  const RankedProblem& ranked_;
  CliqueCover cover_;
  ConflictAbsorber absorber_;

  // The state of the search.
  NodeStack path_;
  Incumbent incumbent_;
  PausePoint pause_;
  CheckPoint checked_;
  OpenParts open_;
  Statistics statistics_;
  std::function<void(std::int64_t)> onBetterSet_;
  std::uint64_t pauseAt_ = 0;
};

}  // namespace robust_mis

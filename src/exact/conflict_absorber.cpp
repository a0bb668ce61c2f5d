#include "exact/conflict_absorber.h"

#include <algorithm>

#include "model/bit_row.h"

namespace robust_mis {

ConflictAbsorber::ConflictAbsorber(const RankedProblem& ranked)
    : ranked_(ranked),
      cliqueOfStart_(ranked.size()),
      cliqueOfEnd_(ranked.size()),
      inCliques_(ranked.words),
      // A cover has at most n + 1 cliques (see CliqueCover).
      live_(ranked.size() + 1),
      open_(ranked.size() + 1),
      stamp_(ranked.size() + 1, 0),
      largestCapacity_(ranked.size()),
      marked_(ranked.words),
      queue_(ranked.size() + 1),
      chain_(ranked.size() + 2) {}

void ConflictAbsorber::absorbUncovered(const std::uint64_t* row, CliqueCover& cover) {
  const std::size_t words = ranked_.words;
  std::uint64_t* alive = cover.uncovered();
  std::uint64_t left = 0;
  for (std::size_t i = 0; i < words; ++i) left |= alive[i];
  if (cover.cliqueCount() == 0 || left == 0) return;
  indexCliques(row, cover);
  // Absorbing b needs an open clique, one of capacity at least b's residual;
  // capacities only shrink, so the largest at the start bounds them all.
  const std::int64_t* capacity = cover.capacity();
  const std::int64_t largest = *std::max_element(capacity, capacity + cover.cliqueCount());
  for (std::size_t i = 0; i < words; ++i) {
    bits::forEachInWord(i, alive[i], [&](std::int32_t r) {
      if (cover.residual(r) <= largest && absorb(r, cover)) bits::clear(alive, r);
    });
  }
}

void ConflictAbsorber::indexCliques(const std::uint64_t* row, const CliqueCover& cover) {
  const std::size_t words = ranked_.words;
  const std::size_t cliques = cover.cliqueCount();
  const std::size_t* memberStart = cover.memberStart();
  const std::int32_t* memberList = cover.memberList();
  bits::forEach(row, words, [&](std::int32_t r) { cliqueOfEnd_[static_cast<std::size_t>(r)] = 0; });
  for (std::size_t m = 0; m < memberStart[cliques]; ++m) {
    ++cliqueOfEnd_[static_cast<std::size_t>(memberList[m])];
  }
  std::size_t start = 0;
  std::fill(inCliques_.begin(), inCliques_.end(), 0);
  bits::forEach(row, words, [&](std::int32_t rank) {
    const auto r = static_cast<std::size_t>(rank);
    if (cliqueOfEnd_[r] != 0) bits::set(inCliques_.data(), rank);
    cliqueOfStart_[r] = start;
    start += cliqueOfEnd_[r];
    cliqueOfEnd_[r] = cliqueOfStart_[r];
  });
  if (cliqueOf_.size() < start) cliqueOf_.resize(2 * start);
  const std::int64_t* capacity = cover.capacity();
  bits::forEach(inCliques_.data(), words,
                [&](std::int32_t r) { largestCapacity_[static_cast<std::size_t>(r)] = 0; });
  for (std::size_t c = 0; c < cliques; ++c) {
    for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      const auto r = static_cast<std::size_t>(memberList[m]);
      cliqueOf_[cliqueOfEnd_[r]++] = c;
      largestCapacity_[r] = std::max(largestCapacity_[r], capacity[c]);
    }
  }
}

bool ConflictAbsorber::absorb(std::int32_t b, CliqueCover& cover) {
  const std::int64_t need = cover.residual(b);
  // Local views, so that the loops keep them in registers.
  std::int32_t* live = live_.data();
  char* open = open_.data();
  std::uint64_t* marked = marked_.data();
  const std::size_t* memberStart = cover.memberStart();
  const std::int32_t* memberList = cover.memberList();
  const std::size_t* cliqueOf = cliqueOf_.data();
  const std::size_t* cliqueOfStart = cliqueOfStart_.data();
  const std::size_t* cliqueOfEnd = cliqueOfEnd_.data();
  std::int64_t* capacity = cover.capacity();
  std::size_t* queue = queue_.data();
  const std::uint64_t* adjacency = ranked_.adjacency.data();
  const std::uint64_t* inCliques = inCliques_.data();
  const std::int64_t* largestCapacity = largestCapacity_.data();
  const std::size_t words = ranked_.words;
  std::uint64_t* stamp = stamp_.data();
  const std::uint64_t epoch = ++epoch_;
  std::fill(marked, marked + words, 0);
  // At first a clique has all its members live and is open when its
  // capacity can pay for b's residual.
  auto meet = [&](std::size_t c) {
    if (stamp[c] == epoch) return;
    stamp[c] = epoch;
    live[c] = static_cast<std::int32_t>(memberStart[c + 1] - memberStart[c]);
    open[c] = static_cast<char>(capacity[c] >= need);
  };
  std::size_t chained = 0;
  std::size_t queued = 0;
  std::size_t next = 0;
  std::size_t conflict = kNoClique;
  // Puts candidate `out`, neither out nor taken yet, out: false when that
  // empties an open clique (the conflict). A candidate none of whose cliques
  // can pay for b's residual is in no open clique, so it is left as it is.
  auto exclude = [&](std::int32_t out) {
    const auto index = static_cast<std::size_t>(out);
    if (largestCapacity[index] < need) return true;
    bits::set(marked, out);
    for (std::size_t m = cliqueOfStart[index]; m < cliqueOfEnd[index]; ++m) {
      const std::size_t c = cliqueOf[m];
      meet(c);
      // Only an open clique's count is ever read, so every count goes down
      // and one rarely taken branch tests the open ones.
      --live[c];
      if (open[c] != 0 && live[c] <= 1) {
        if (live[c] == 0) {
          conflict = c;
          return false;
        }
        queue[queued++] = c;
      }
    }
    return true;
  };
  // Takes r: its cliques hold; its candidate neighbours are out, which may
  // leave a clique with one live member (queued) or none (conflict). Only
  // the members of open cliques need their marks (the unit is found by them),
  // so neighbours in no clique are passed over.
  auto take = [&](std::int32_t r) {
    const auto index = static_cast<std::size_t>(r);
    bits::set(marked, r);
    for (std::size_t m = cliqueOfStart[index]; m < cliqueOfEnd[index]; ++m) {
      meet(cliqueOf[m]);
      open[cliqueOf[m]] = 0;
    }
    const std::uint64_t* adjacent = adjacency + index * words;
    for (std::size_t i = 0; i < words; ++i) {
      // Excluding one neighbour marks no other, so the word is read once.
      if (!bits::forEachInWordWhile(i, adjacent[i] & inCliques[i] & ~marked[i], exclude)) {
        return;
      }
    }
  };
  take(b);
  while (conflict == kNoClique && next < queued) {
    const std::size_t c = queue[next++];
    if (open[c] == 0) continue;
    std::int32_t unit = -1;
    for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      if (!bits::test(marked, memberList[m])) {
        unit = memberList[m];
        break;
      }
    }
    open[c] = 0;
    chain_[chained++] = c;
    take(unit);
  }
  if (conflict == kNoClique) return false;
  chain_[chained++] = conflict;
  for (std::size_t m = 0; m < chained; ++m) capacity[chain_[m]] -= need;
  cover.residual(b) = 0;
  return true;
}

}  // namespace robust_mis

/*
 * Grows a population by applying randomly drawn operators to randomly drawn members. Each accepted
 * candidate joins at once, so later passes can draw it as a member too.
 */
#include "population/fill_population.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/random_draw.h"

namespace robust_mis {

void fillPopulation(const Graph& graph, Population& population, const RepairHook& repair,
                    const std::function<bool()>& shouldStop) {
  constexpr auto kTarget = static_cast<std::size_t>(kFillTarget);

  // 1.
  if (population.empty() || population.size() >= kTarget) return;

  // 2.
  std::int32_t discardedInARow = 0;
  for (;;) {
    if (shouldStop && shouldStop()) return;
    // a-c. Member, then operator, then the operator's own draws.
    const std::size_t m = static_cast<std::size_t>(randomDraw()) % population.size();
    // Drawn in a statement of its own: as arguments of one call, the two draws would come in an
    // unspecified order.
    const std::size_t number = static_cast<std::size_t>(randomDraw()) % kFillOperators.size();
    VertexList candidate = kFillOperators[number](graph, population.at(m), repair);

    // d. Identity is by sequence, not by set.
    if (std::find(population.begin(), population.end(), candidate) != population.end()) {
      if (++discardedInARow >= kFillGiveUpAfter) return;
      continue;
    }
    population.push_back(std::move(candidate));
    // Only an unbroken run of duplicates counts towards giving up, so an accepted candidate starts
    // the count again.
    discardedInARow = 0;

    // e.
    if (population.size() >= kTarget) return;
  }
}

}  // namespace robust_mis

/*
 * Declares the option that picks the exact solver's engine and turns its text into an ExactEngine.
 * The work comes in two steps: parsing only fills the text, and a wrong name is reported when
 * exactEngineNamed is called.
 */
#include "app/exact_engine_option.h"

#include "app/command_line.h"

namespace robust_mis {

CLI::Option* addExactEngine(CLI::App& app, std::string& text) {
  return addText(app, "--exact-engine", text,
                 "The exact solver's search: auto (the default: by the graph's\n"
                 "size and density), bitset (branch and bound over clique\n"
                 "covers) or reduce (branch and reduce, for sparse graphs)")
      ->type_name("NAME");
}

ExactEngine exactEngineNamed(const std::string& text) {
  for (const ExactEngine engine :
       {ExactEngine::kAuto, ExactEngine::kBitSet, ExactEngine::kReduce}) {
    // The comparison is case-sensitive and takes whole names, so "Auto" falls through to the
    // error.
    if (text == exactEngineName(engine)) return engine;
  }
  throw UsageError("--exact-engine: \"" + text + "\" is not an engine (auto, bitset, reduce)");
}

}  // namespace robust_mis

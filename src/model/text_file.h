#pragma once

#include <string>

namespace robust_mis {

// The whole content of a file, read in one pass. Throws InputError with
// "Ne mogu otvoriti datoteku" when the file cannot be opened or read (a
// directory, for instance).
std::string readTextFile(const std::string& fileName);

}  // namespace robust_mis

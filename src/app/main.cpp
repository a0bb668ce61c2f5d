/*
 * Hands the process's arguments to runProgram and returns its exit status.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return robust_mis::runProgram(argc, argv); }

#pragma once
// The threads of the test process as the system lists them, for tests that check which threads a
// shutdown leaves.

#include <string>
#include <vector>

// Every thread's name (without the line end the system adds), the main thread's first.
std::vector<std::string> ProcessThreadNames();

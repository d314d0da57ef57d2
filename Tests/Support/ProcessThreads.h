#pragma once
// The threads of the test process as the system lists them, for tests that check which threads a
// shutdown leaves.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Every thread's name (without the line end the system adds), the main thread's first.
std::vector<std::string> ProcessThreadNames();

// Polls the condition for up to the given time: a joined thread leaves the system's list a moment after the
// join returns.
template <class Condition> bool Eventually(Condition condition, int milliseconds = 3000)
{
    for (int waited = 0; waited < milliseconds && !condition(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

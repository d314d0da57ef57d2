#pragma once
// Runs a program of this build to its end from a test, as a user runs it from the command line: the tools
// and the player lie in the build folder, one level above the test programs.

#include <functional>
#include <string>
#include <vector>

// The path of the build's program of that name ("zorva-player", "zorva-board-play", ...).
std::string BuiltProgram(const std::string& name);

// A run's output as a failed check prints it: the head and the tail (4000 characters each, whole lines), and
// between them every line of a sanitizer's report and every error line whole, so that a rare failure can be read
// from one log; output shorter than the three parts is printed whole.
std::string FailureOutput(const std::string& output);

// Runs the program (args[0] its path) and waits for it; both of its output streams in one text, and its
// exit status (-1 when it did not exit by itself).
std::string RunProgram(const std::vector<std::string>& args, int& status);

// As RunProgram, but once the output holds `marker` (when not empty) the program is sent `signal`, as a user or the
// system ends a run; one that has not ended `seconds` after the signal is killed (status -1).
std::string RunProgramUntil(const std::vector<std::string>& args, const std::string& marker, int signal, double seconds,
                            int& status);

// As RunProgram, but each time the output holds the next of `markers` the program is stopped (SIGSTOP) while
// `atMarker` runs with that marker's index, then let go on: what it leaves on screen or disk can be read as it
// stands at that point of the run.
std::string RunProgramPausedAt(const std::vector<std::string>& args, const std::vector<std::string>& markers,
                               const std::function<void(size_t marker)>& atMarker, int& status);

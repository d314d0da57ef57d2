#pragma once
// The player's command line: one table of every option the player takes (its own, and the engine's, which the
// engine's systems read again for themselves), and the check of a whole line against it before anything starts,
// so that a mistyped or incomplete line ends the run at once instead of running something else.

#include <cstdint>
#include <string>

enum class OptionValue
{
    kNone,     // a flag
    kRequired, // one value, which is missing when nothing or another option of the table follows
    kOptional, // at most one value: a following argument that is no option
    kList,     // one value or more: the arguments up to the next option
};

struct PlayerOption
{
    const char* name;
    OptionValue value;
    // The value as the usage shows it ("N", "<file>"); null for the engine's options, which it leaves out.
    const char* shown;
    // What the value must be, as a refusal says it: "-frames takes a non-negative whole number".
    const char* takes;
    // What the option sets.
    const char* sets;
    // Whether a given value is one the option takes; null: any text.
    bool (*valid)(const char* text);
};

// The option of that name (compared without regard to ASCII case, as the engine compares its flags), or null.
const PlayerOption* FindPlayerOption(const char* name);

// The usage line, from the table.
std::string PlayerUsage();

// What is wrong with the command line, in one line and without its line end; empty when every argument is an
// option of the table with the value it takes. `withUsage` tells whether the usage belongs after the line.
std::string CheckPlayerCommandLine(int argc, const char* const* argv, bool& withUsage);

// The value given to a table option that takes one, or null when the option is absent or stands without one;
// `given` (when not null) tells whether the option was on the line at all.
const char* PlayerOptionValue(int argc, const char* const* argv, const char* name, bool* given = nullptr);

// The value parsers of the player's own options.
// A frame count is a non-negative decimal integer, nothing else.
bool ParseFrameCount(const char* text, long& frames);
// A seed is a decimal integer of 32 bits, as the board-play tool reads it.
bool ParseSeed(const char* text, int32_t& seed);
// A frame step is a decimal number of seconds of at least kMinimumFrameStep ("0.1", "2", ".05"), nothing else.
bool ParseFrameStep(const char* text, double& seconds);
// Smaller steps would give the splash screen alone millions of frames before the first one that takes input.
constexpr double kMinimumFrameStep = 0.001;

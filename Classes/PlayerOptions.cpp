/*
 * Holds the table of command-line options and the walks over it. The check goes along the
 * arguments from index 1, looks each one up in the table, lets ValueAt settle which following
 * arguments belong to it, and runs the row's validator on the value; the first fault becomes the
 * returned line. The lookup of a single value steps with the same ValueAt, so both agree on where
 * an option's values end. The validators wrap the public parsers where a number is wanted and drop
 * the result, so a caller parses the returned text again. Nothing is kept between calls.
 */
#include "Classes/PlayerOptions.h"

#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Digits are checked before strtol runs, because strtol alone would take leading spaces, a sign or
// trailing text: "12" gives 12, while "+12", " 12" and "12x" are refused. A number too large for
// long is caught by errno, but `frames` has been written by then, so use it only when the result
// is true.
bool ParseFrameCount(const char* text, long& frames)
{
    if (text == nullptr || *text == 0)
        return false;
    for (const char* c = text; *c != 0; ++c)
        if (*c < '0' || *c > '9')
            return false;
    errno = 0;
    frames = std::strtol(text, nullptr, 10);
    return errno == 0;
}

// Unlike a frame count, a seed may have a sign, and strtoll also skips leading spaces. The end
// pointer refuses trailing text such as "12x". Reading into long long lets the 32-bit range be
// tested before the cast: 2147483647 passes and 2147483648 does not. `seed` is left untouched on
// failure.
bool ParseSeed(const char* text, int32_t& seed)
{
    if (text == nullptr || *text == 0)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    seed = static_cast<int32_t>(value);
    return true;
}

// No sign, exponent, hexadecimal, infinity or NaN that strtod would also take.
bool ParseFrameStep(const char* text, double& seconds)
{
    if (text == nullptr || *text == 0)
        return false;
    // Points are counted so that a second one is refused, and digits so that a lone "." is: "2."
    // and ".05" pass, "1.2.3" does not.
    int digits = 0, points = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.' && points == 0)
            ++points;
        else
            return false;
    }
    if (digits == 0)
        return false;
    errno = 0;
    seconds = std::strtod(text, nullptr);
    // The minimum is tested on the parsed number, so "0" and "0.0005" fail here although their
    // spelling is fine. `seconds` is already written when this returns false.
    return errno == 0 && std::isfinite(seconds) && seconds >= kMinimumFrameStep;
}

namespace
{
// The validators that read the text directly need a non-null pointer; the check calls them only
// when a value was found.
bool NotEmpty(const char* text)
{
    return *text != 0;
}
bool FrameCount(const char* text)
{
    long frames = 0;
    return ParseFrameCount(text, frames);
}
// Both ends are included: "1" and "16" pass, "0" and "17" do not.
bool SuperSize(const char* text)
{
    long size = 0;
    return ParseFrameCount(text, size) && size >= 1 && size <= 16;
}
bool Seed(const char* text)
{
    int32_t seed = 0;
    return ParseSeed(text, seed);
}
// The upper bound keeps an accepted level within a signed 32-bit integer, also where long is
// wider.
bool LevelNumber(const char* text)
{
    long level = 0;
    return ParseFrameCount(text, level) && level >= 1 && level <= INT32_MAX;
}
bool FrameStep(const char* text)
{
    double seconds = 0;
    return ParseFrameStep(text, seconds);
}
// A word that reads the same whatever the default: one of the boot options' boolean words.
bool Boolean(const char* text)
{
    // A word that falls back to the default gives false in one call and true in the other, and so
    // is refused.
    return BootConfigData::ParseBool(text, false) == BootConfigData::ParseBool(text, true);
}
bool StackTraceType(const char* text)
{
    // These words are compared with regard to case, unlike the option names: "full" is refused.
    return std::strcmp(text, "None") == 0 || std::strcmp(text, "ScriptOnly") == 0 || std::strcmp(text, "Full") == 0;
}

constexpr OptionValue kNone = OptionValue::kNone, kRequired = OptionValue::kRequired,
                      kOptional = OptionValue::kOptional, kList = OptionValue::kList;

// The player's own options first, in the usage's order, then the engine's (no usage form). A boolean boot option
// alone reads true.
const PlayerOption kOptions[] = {
    {"-bundle", kRequired, "<folder>", "a folder", "the application bundle (the player data)", &NotEmpty},
    {"-assetbundle", kRequired, "<file>", "a file", "an asset bundle loaded, listed and unloaded after the first scene",
     &NotEmpty},
    {"-frames", kRequired, "N", "a non-negative whole number", "the frames that take input before the run ends",
     &FrameCount},
    {"-batchmode", kNone, "", nullptr, "frames run without rendering", nullptr},
    {"-screenshot", kRequired, "<file>", "a file", "the PNG file the last frame is written to", &NotEmpty},
    {"-screenshot-supersize", kRequired, "N", "a whole number from 1 to 16", "the screenshot's scale", &SuperSize},
    {"-window", kNone, "", nullptr, "a window of the host shows the frames", nullptr},
    {"-input", kRequired, "<file>", "a script file", "the script of touches, keys and screenshots played",
     &NotEmpty},
    {"-seed", kRequired, "N", "a whole number of 32 bits", "the seed of the board's set-up and play", &Seed},
    {"-timestep", kRequired, "<seconds>",
     "a number of seconds from 0.001 in decimal digits with at most one point (0.02, not 2e-2)",
     "the fixed step the clocks move on by each frame", &FrameStep},
    {"-scene", kOptional, "<name>", "the name or path of a scene of the build",
     "the build scene started in place of the first; without a name the build's scenes are listed", nullptr},
    {"-audio-file", kRequired, "<file>", "a file", "the WAV file the sound mixer's output is written to", &NotEmpty},
    {"-level", kRequired, "N", "a level number from 1", "the level of the current chapter the menu starts",
     &LevelNumber},
    {"-documents", kRequired, "<folder>", "a folder", "the documents folder", &NotEmpty},
    {"-library", kRequired, "<folder>", "a folder", "the library folder (the preferences)", &NotEmpty},
    {"-caches", kRequired, "<folder>", "a folder", "the caches folder (crash reports)", &NotEmpty},
    // The engine's flags.
    {"-headless", kNone, nullptr, nullptr, "the headless flag", nullptr},
    {"-nographics", kNone, nullptr, nullptr, "the no-graphics flag", nullptr},
    {"-automated", kNone, nullptr, nullptr, "an automated, not interactive, run", nullptr},
    {"-runTests", kNone, nullptr, nullptr, "a test run, not interactive", nullptr},
    {"-runEditorTests", kNone, nullptr, nullptr, "a test run, not interactive", nullptr},
    {"-runNativeTests", kNone, nullptr, nullptr, "a test run, not interactive", nullptr},
    {"-stackTraceLogType", kRequired, nullptr, "None, ScriptOnly or Full", "the stack traces of every log type",
     &StackTraceType},
    {"-forceFullStacktrace", kList, nullptr, "log type names", "full stack traces for those log types", nullptr},
    {"-systemallocator", kNone, nullptr, nullptr, "the system allocator (the same set here)", nullptr},
    {"-debugallocator", kOptional, nullptr, nullptr, "the guarded debug allocators", nullptr},
    {"-no-extensions", kNone, nullptr, nullptr, "OpenGL ES without extensions", nullptr},
    {"-force-clamped", kNone, nullptr, nullptr, "OpenGL ES at the clamped levels", nullptr},
    {"-force-desktop-glcontext", kNone, nullptr, nullptr, "a desktop OpenGL context allowed", nullptr},
    {"-vrmode", kRequired, nullptr, "VR device names, comma-separated", "VR devices tried first", nullptr},
    // The engine's boot options, which the command line sets over "boot.config".
    {"-max-num-loops-no-job-before-going-idle", kRequired, nullptr, "a whole number of 32 bits",
     "a job worker's empty loops before it idles", &Seed},
    {"-wait-for-native-debugger", kOptional, nullptr, "true or false", "a pause for a native debugger", &Boolean},
    {"-wait-for-managed-debugger", kOptional, nullptr, "true or false", "a pause for a script debugger", &Boolean},
    {"-gfx-enable-gfx-jobs", kOptional, nullptr, "true or false", "graphics jobs (read by no device here)",
     &Boolean},
    {"-gfx-enable-native-gfx-jobs", kOptional, nullptr, "true or false",
     "native graphics jobs (read by no device here)", &Boolean},
    {"-gfx-disable-mt-rendering", kOptional, nullptr, "true or false", "no render thread", &Boolean},
    {"-force-gfx-jobs", kRequired, nullptr, "a graphics-jobs mode", "graphics jobs (read by no device here)",
     nullptr},
    {"-force-gfx-direct", kOptional, nullptr, "true or false", "the device driven on the main thread", &Boolean},
    {"-force-gfx-st", kOptional, nullptr, "true or false", "the device behind one client thread", &Boolean},
    {"-force-gfx-mt", kOptional, nullptr, "true or false", "the device on a render thread", &Boolean},
    {"-gfx-jobs-sync", kRequired, nullptr, "a sync point's name", "the graphics-jobs sync point", nullptr},
    {"-http-filesystem-enable", kOptional, nullptr, "true or false", "read by nothing", &Boolean},
    {"-http-filesystem-prefix", kRequired, nullptr, "a text", "read by nothing", nullptr},
    {"-http-filesystem-apikey", kRequired, nullptr, "a text", "read by nothing", nullptr},
    {"-http-filesystem-pubkey", kRequired, nullptr, "a text", "read by nothing", nullptr},
};

// The value of the option at argv[i], or null when it has none; `next` becomes the index after it.
const char* ValueAt(const PlayerOption& option, int argc, const char* const* argv, int i, int& next)
{
    // Set before any test, so that an option without a value still moves the walk on by one. In
    // "-seed -1 -frames 5" the first option takes "-1", which is no name in the table, and `next`
    // becomes the index of "-frames". In "-seed -frames 5" the value is null and `next` stays at
    // "-frames", which is then read as an option itself.
    next = i + 1;
    if (option.value == OptionValue::kNone || next >= argc)
        return nullptr;
    const char* candidate = argv[next];
    // A required value may look like an option ("-1", "-shot.png") unless it is one of the table's; an optional
    // one is any argument that is no option at all.
    const bool taken = option.value == OptionValue::kRequired ? FindPlayerOption(candidate) == nullptr
                                                              : !IsCommandLineOption(candidate);
    // An argument that is not taken is not skipped either: the caller meets it as the next item of
    // the line.
    if (!taken)
        return nullptr;
    ++next;
    // The result points at the first value of a list only; the others are merely stepped over.
    if (option.value == OptionValue::kList)
        while (next < argc && !IsCommandLineOption(argv[next]))
            ++next;
    return candidate;
}
} // namespace

const PlayerOption* FindPlayerOption(const char* name)
{
    // Null and anything without a leading dash end here, so callers can pass any argument of the
    // line unchecked.
    if (name == nullptr || name[0] != '-')
        return nullptr;
    // The pointer returned is to the table's own row, so two spellings of one option, such as
    // "-seed" and "-SEED", give the same pointer.
    for (const PlayerOption& option : kOptions)
        if (StrICmp(option.name, name) == 0)
            return &option;
    return nullptr;
}

std::string PlayerUsage()
{
    std::string usage = "usage: zorva-player";
    // A null usage form leaves the row out, while an empty one marks a flag that is shown without
    // a value.
    for (const PlayerOption& option : kOptions)
        if (option.shown != nullptr)
        {
            usage += std::string(" [") + option.name;
            // The inner brackets mark the value as optional: " [-scene [<name>]]", against "
            // [-frames N]" for a required value and " [-batchmode]" for a flag.
            if (option.value == OptionValue::kOptional)
                usage += std::string(" [") + option.shown + "]]";
            else
                usage += (*option.shown != 0 ? std::string(" ") + option.shown : std::string()) + "]";
        }
    return usage + " [engine options...]";
}

std::string CheckPlayerCommandLine(int argc, const char* const* argv, bool& withUsage)
{
    // Set first, because only a refusal of "-level" clears it; it is also true when the line is
    // accepted.
    withUsage = true;
    for (int i = 1; i < argc;)
    {
        const PlayerOption* option = FindPlayerOption(argv[i]);
        if (option == nullptr && IsCommandLineOption(argv[i]))
            return std::string("Unknown option ") + argv[i] + " (see docs/player.md)";
        // Reached by an argument left over after an option has taken its values: in "-frames 5 10"
        // the 10 belongs to nothing.
        if (option == nullptr)
            return std::string("No option takes the argument \"") + argv[i] + "\" (see docs/player.md)";
        int next = i + 1;
        const char* value = ValueAt(*option, argc, argv, i, next);
        // "-level" is the game's: it is refused in the one line with which the game refuses a level its chapter
        // lacks.
        const bool level = std::strcmp(option->name, "-level") == 0;
        if (option->value == OptionValue::kRequired || option->value == OptionValue::kList)
        {
            if (value == nullptr)
            {
                withUsage = !level;
                // The wording tells the two ways to lack a value apart. "-seed -frames 5" gives
                // "-seed takes a whole number of 32 bits, not the option -frames"; "-seed" at the
                // end of the line gives the same text ending in: not "".
                return std::string(option->name) + " takes " + option->takes +
                       (i + 1 < argc ? std::string(", not the option ") + argv[i + 1] : std::string(", not \"\""));
            }
        }
        // A missing optional value gets this far as null and is accepted. A present one must pass
        // the row's validator, if it has one: "-screenshot-supersize 17" is answered with the
        // row's own words, "a whole number from 1 to 16".
        if (value != nullptr && option->valid != nullptr && !option->valid(value))
        {
            withUsage = !level;
            return std::string(option->name) + " takes " + option->takes + ", not \"" + value + "\"";
        }
        // `next` is at least i + 1, so the walk moves on in each round.
        i = next;
    }
    return std::string();
}

// The first occurrence on the line wins, and later ones are not looked at. The result points into
// argv and has not been validated, so it relies on the line having been checked before. Null has
// two meanings, which `given` tells apart: for "-scene" without a name it is true, for an absent
// option false.
const char* PlayerOptionValue(int argc, const char* const* argv, const char* name, bool* given)
{
    if (given != nullptr)
        *given = false;
    const PlayerOption* option = FindPlayerOption(name);
    // A name outside the table gives null even when it stands on the line.
    if (option == nullptr)
        return nullptr;
    // Walked as the check walks the line, so that a value is never taken for an option.
    for (int i = 1; i < argc;)
    {
        const PlayerOption* found = FindPlayerOption(argv[i]);
        if (found == nullptr)
        {
            // Here an unknown argument is passed over, where the check would refuse the line.
            ++i;
            continue;
        }
        int next = i + 1;
        const char* value = ValueAt(*found, argc, argv, i, next);
        // Comparing row pointers is enough, since both lookups return rows of the same table; case
        // was dealt with there.
        if (found == option)
        {
            if (given != nullptr)
                *given = true;
            return value;
        }
        i = next;
    }
    return nullptr;
}

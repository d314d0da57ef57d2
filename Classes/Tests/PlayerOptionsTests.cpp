// The player's command-line table: the engine's options pass with the values they take (a boolean boot option
// alone or with its word, a list up to the next option), and a value is never taken for an option nor an option for
// a value.
#include "Classes/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Refusal(std::vector<const char*> args, bool* withUsage = nullptr)
{
    args.insert(args.begin(), "zorva-player");
    bool usage = false;
    const std::string refusal = CheckPlayerCommandLine(int(args.size()), args.data(), usage);
    if (withUsage != nullptr)
        *withUsage = usage;
    return refusal;
}
} // namespace

TEST(PlayerOptionsTest, TheEnginesOptionsPassWithTheValuesTheyTakeAndAnythingElseIsNamed)
{
    const struct
    {
        std::vector<const char*> args;
        const char* refusal; // empty: taken
    } cases[] = {
        {{"-force-gfx-direct"}, ""},
        {{"-force-gfx-mt", "false", "-frames", "2"}, ""},
        {{"-force-gfx-st", "maybe"}, "-force-gfx-st takes true or false, not \"maybe\""},
        {{"-BATCHMODE", "-Frames", "3"}, ""},
        {{"-forceFullStacktrace", "Error", "Warning", "-batchmode"}, ""},
        {{"-forceFullStacktrace", "-batchmode"}, "-forceFullStacktrace takes log type names, not the option -batchmode"},
        {{"-stackTraceLogType", "full"}, "-stackTraceLogType takes None, ScriptOnly or Full, not \"full\""},
        {{"-vrmode", ""}, ""},
        {{"-debugallocator"}, ""},
        {{"-max-num-loops-no-job-before-going-idle", "-3"}, ""},
        {{"-gfx-jobs-sync"}, "-gfx-jobs-sync takes a sync point's name, not \"\""},
        {{"-batchmode", "5"}, "No option takes the argument \"5\" (see docs/player.md)"},
        {{"--frames", "5"}, "Unknown option --frames (see docs/player.md)"},
        {{"-seed", "-1", "-timestep", "0.001"}, ""},
        {{"-screenshot", "-shot.png"}, ""},
        {{"-screenshot", "-Window"}, "-screenshot takes a file, not the option -Window"},
        {{"-screenshot", ""}, "-screenshot takes a file, not \"\""},
        {{"-scene", "-frames", "5"}, ""},
        {{"-frames", "5", "-scene"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refusal, Refusal(c.args)) << c.args.front();

    // "-level" is refused in the game's one line; every other refusal is followed by the usage.
    bool usage = true;
    EXPECT_EQ("-level takes a level number from 1, not \"0\"", Refusal({"-level", "0"}, &usage));
    EXPECT_FALSE(usage);
    Refusal({"-frames", "x"}, &usage);
    EXPECT_TRUE(usage);
}

TEST(PlayerOptionsTest, AValueIsReadWhereTheLineGivesItAndAnOptionAmongValuesIsNone)
{
    const char* args[] = {"zorva-player", "-screenshot", "-frames.png", "-forceFullStacktrace", "Error",
                          "-scene", "-frames", "7", "-window"};
    const int argc = int(sizeof(args) / sizeof(args[0]));
    EXPECT_STREQ("7", PlayerOptionValue(argc, args, "-frames"));
    EXPECT_STREQ("-frames.png", PlayerOptionValue(argc, args, "-screenshot"));
    bool given = false;
    EXPECT_EQ(nullptr, PlayerOptionValue(argc, args, "-scene", &given));
    EXPECT_TRUE(given);
    EXPECT_EQ(nullptr, PlayerOptionValue(argc, args, "-window", &given));
    EXPECT_TRUE(given);
    EXPECT_EQ(nullptr, PlayerOptionValue(argc, args, "-input", &given));
    EXPECT_FALSE(given);
    EXPECT_EQ(nullptr, PlayerOptionValue(argc, args, "Error", &given));
    EXPECT_FALSE(given);
}

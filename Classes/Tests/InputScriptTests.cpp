// The player's input scripts: what a line may say, how a fault is named with its line, and screenshots that
// are taken once each, after their frame.
#include "Classes/InputScript.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/TextInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// One script and the fault it should give. The error is a part of the message, line number
// included, and not the whole of it.
struct ParseCase
{
    const char* text;
    const char* error; // nullptr: the script is read
};

// Parses each text with a fresh script, so no finger state or frame order carries over from the
// case before.
std::string ParseError(const char* text)
{
    InputScript script;
    std::string error;
    return script.Parse(text, "shots", error) ? "" : error;
}
} // namespace

TEST(InputScript, ASwipeWithKeysAndAScreenshotIsReadEventByEvent)
{
    InputScript script;
    std::string error;
    // The text mixes a CRLF ending, a blank line and leading spaces, none of which may become an
    // event or a fault: six events come out of eight lines' worth of input styles.
    ASSERT_TRUE(script.Parse("1 down 10 20.5\r\n\n  2 move 30 40\n2 key 32 down\n3 up 50 60\n3 key 32 up\n"
                             "4 screenshot swipe/end.png\n",
                             "shots", error))
        << error;
    const std::vector<InputScriptEvent>& events = script.Events();
    ASSERT_EQ(6u, events.size());
    EXPECT_EQ(InputScriptEvent::kDown, events[0].kind);
    EXPECT_EQ(1, events[0].frame);
    EXPECT_FLOAT_EQ(20.5f, events[0].y);
    EXPECT_EQ(InputScriptEvent::kMove, events[1].kind);
    EXPECT_EQ(3, events[1].line) << "lines count blank ones too";
    EXPECT_EQ(InputScriptEvent::kKey, events[2].kind);
    EXPECT_EQ(32, events[2].keyCode);
    EXPECT_TRUE(events[2].keyDown);
    EXPECT_EQ(InputScriptEvent::kUp, events[3].kind);
    EXPECT_FALSE(events[4].keyDown);
    EXPECT_EQ(InputScriptEvent::kScreenshot, events[5].kind);
    // The folder given to Parse is put before the script's file name, and subfolders in the name
    // are kept.
    EXPECT_EQ("shots/swipe/end.png", events[5].file);
    // What a run that ends after a frame leaves unplayed.
    const std::pair<int64_t, size_t> after[] = {{0, 6}, {1, 5}, {2, 3}, {3, 1}, {4, 0}, {100, 0}};
    for (const auto& [frame, count] : after)
        EXPECT_EQ(count, script.EventsAfter(frame)) << frame;
}

TEST(InputScript, EveryFaultNamesItsLine)
{
    // Input frames and splash frames each keep their own order. With 5, splash 9, then 2, the
    // fault names 5 and not 9, and splash 2 after frame 5 is accepted. Frame numbers start at 1,
    // and one too large for 64 bits is refused instead of wrapping. Equal frames may follow each
    // other, as the two key events at frame 1 do.
    const ParseCase cases[] = {
        {"2 down 1 1\n1 up 1 1\n", "line 2: frame 1 comes after frame 2"},
        {"0 down 1 1\n", "line 1: \"0\" is not a frame number"},
        {"-3 down 1 1\n", "line 1: \"-3\" is not a frame number"},
        {"1x down 1 1\n", "line 1: \"1x\" is not a frame number"},
        {"99999999999999999999 down 1 1\n", "line 1: \"99999999999999999999\" is not a frame number"},
        {"1 tap 1 1\n", "line 1: \"tap\" is not down, move, up, key, text, return or screenshot"},
        {"1 text\n", "line 1: text takes a word to type"},
        {"1 text ab cd\n", "line 1: more than the event's values"},
        {"1 return now\n", "line 1: more than the event's values"},
        {"1 down 1\n", "line 1: a touch takes x and y"},
        {"1 down -1 5\n", "line 1: a touch takes x and y"},
        {"1 down 1e3 5\n", "line 1: a touch takes x and y"},
        {"1 down nan 5\n", "line 1: a touch takes x and y"},
        {"1 down 1 2 3\n", "line 1: more than the event's values"},
        {"1 move 1 1\n", "line 1: no finger is down"},
        {"1 down 1 1\n2 down 1 1\n", "line 2: the finger is already down"},
        {"1 down 1 1\n2 up 1 1\n3 up 1 1\n", "line 3: no finger is down"},
        {"1 key 0 down\n", "line 1: a key takes a key code from 1 to 669"},
        {"1 key 670 down\n", "line 1: a key takes a key code from 1 to 669"},
        {"1 key 32 pressed\n", "line 1: a key takes a key code from 1 to 669"},
        {"1 screenshot ../out.png\n", "line 1: a screenshot takes a file name inside the script's folder"},
        {"1 screenshot /tmp/out.png\n", "line 1: a screenshot takes a file name inside the script's folder"},
        {"1 screenshot a//b.png\n", "line 1: a screenshot takes a file name inside the script's folder"},
        {"1 screenshot\n", "line 1: a screenshot takes a file name inside the script's folder"},
        {"splash 3 down 1 1\n", "line 1: a splash screen frame takes only a screenshot"},
        {"splash 0 screenshot a.png\n", "line 1: \"0\" is not a frame number"},
        {"splash screenshot a.png\n", "line 1: \"screenshot\" is not a frame number"},
        {"splash 5 screenshot a.png\nsplash 4 screenshot b.png\n", "line 2: frame 4 comes after frame 5"},
        {"splash 2 screenshot ../a.png\n", "line 1: a screenshot takes a file name inside the script's folder"},
        {"1 key 669 down\n1 key 669 up\n3 down 0 0\n3 up 1000000 1000000\n", nullptr},
        {"5 screenshot a.png\nsplash 9 screenshot b.png\n2 down 1 1\n", "line 3: frame 2 comes after frame 5"},
        {"5 screenshot a.png\nsplash 2 screenshot b.png\n6 return\n", nullptr},
    };
    for (const ParseCase& c : cases)
    {
        // Searched for and not compared as a whole, since the message may carry more around it,
        // such as the script's name when it came from a file.
        const std::string error = ParseError(c.text);
        if (c.error == nullptr)
            EXPECT_EQ("", error) << c.text;
        else
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << " gave: " << error;
    }
    // Thirteen characters of event and 2000 spaces make 2013, over the limit of 1024. Trailing
    // blanks count, although the event itself would be valid.
    std::string longLine = "1 key 32 down" + std::string(2000, ' ') + "\n";
    EXPECT_NE(std::string::npos, ParseError(longLine.c_str()).find("line 1: longer than 1024 characters"));
}

TEST(InputScript, AFileIsReadWithItsNameAndItsScreenshotsAreTakenOnceAfterTheirFrame)
{
    TemporaryFolder folder;
    InputScript missing;
    std::string error;
    EXPECT_FALSE(missing.Load(folder.Path("none.txt"), error));
    EXPECT_NE(std::string::npos, error.find("none.txt could not be opened")) << error;

    folder.WriteFile("script.txt", "2 screenshot a.png\n2 screenshot b.png\n5 screenshot c.png\n");
    InputScript script;
    ASSERT_TRUE(script.Load(folder.Path("script.txt"), error)) << error;
    // Static so that the lambda below can use it without a capture. It outlives the test, hence
    // the clear() before use.
    static std::vector<std::string> s_Written;
    s_Written.clear();
    // Stands in for the real writer: it records each path it is asked for and reports failure for
    // b.png alone.
    auto write = [](const char* path)
    {
        s_Written.push_back(path);
        return std::string(path).find("b.png") == std::string::npos;
    };
    EXPECT_FALSE(script.ScreenshotDue(1));
    EXPECT_TRUE(script.ScreenshotDue(2));
    EXPECT_TRUE(script.TakeScreenshots(1, write));
    EXPECT_TRUE(s_Written.empty());
    // Frame 3 has no screenshot of its own, but the two of frame 2 are overdue and are taken now.
    // The failure of b.png makes the result false, yet it is not tried again later.
    EXPECT_FALSE(script.TakeScreenshots(3, write)) << "a failed write is reported";
    EXPECT_EQ((std::vector<std::string>{folder.Path("a.png"), folder.Path("b.png")}), s_Written);
    EXPECT_FALSE(script.ScreenshotDue(4)) << "the frame 2 shots are taken";
    EXPECT_TRUE(script.ScreenshotDue(5));
    EXPECT_TRUE(script.TakeScreenshots(4, write));
    EXPECT_EQ(2u, s_Written.size()) << "each is taken once";
    // Calling with a later frame still takes the screenshot of frame 5, so a run that skips frames
    // loses none.
    EXPECT_TRUE(script.TakeScreenshots(9, write));
    EXPECT_EQ(folder.Path("c.png"), s_Written.back());
    EXPECT_FALSE(script.ScreenshotDue(9));
    // Touches and keys are no screenshots.
    folder.WriteFile("touches.txt", "1 down 5 5\n2 up 5 5\n3 key 32 down\n4 screenshot e.png\n");
    InputScript touches;
    ASSERT_TRUE(touches.Load(folder.Path("touches.txt"), error)) << error;
    EXPECT_FALSE(touches.ScreenshotDue(3));
    EXPECT_TRUE(touches.ScreenshotDue(4));

    // A script named relative to the working folder keeps its screenshots beside it, though the player works in
    // its data folder by the time it takes them.
    char working[PATH_MAX];
    // The working folder belongs to the whole process. It is restored before the load's result is
    // asserted, so a failed load cannot leave later tests running in the temporary folder.
    ASSERT_NE(nullptr, getcwd(working, sizeof(working)));
    ASSERT_EQ(0, chdir(folder.Path("").c_str()));
    InputScript relative;
    const bool loaded = relative.Load("script.txt", error);
    ASSERT_EQ(0, chdir(working));
    ASSERT_TRUE(loaded) << error;
    s_Written.clear();
    EXPECT_FALSE(relative.TakeScreenshots(9, write));
    // The names come out as full paths although the working folder has changed since, so they were
    // settled when the script was loaded.
    EXPECT_EQ((std::vector<std::string>{folder.Path("a.png"), folder.Path("b.png"), folder.Path("c.png")}), s_Written);

    // The splash screen's frames are counted apart from the frames that take input, and a screenshot of one the
    // run never showed is left unplayed.
    folder.WriteFile("splash.txt", "splash 3 screenshot s.png\n1 screenshot d.png\nsplash 8 screenshot t.png\n");
    InputScript splash;
    ASSERT_TRUE(splash.Load(folder.Path("splash.txt"), error)) << error;
    s_Written.clear();
    EXPECT_TRUE(splash.TakeSplashScreenshots(2, write));
    EXPECT_TRUE(s_Written.empty());
    EXPECT_TRUE(splash.TakeSplashScreenshots(3, write));
    EXPECT_EQ((std::vector<std::string>{folder.Path("s.png")}), s_Written);
    // d.png at frame 1 and t.png at splash frame 8 make 2; s.png has been taken and no longer
    // counts.
    EXPECT_EQ(2u, splash.EventsAfter(0)) << "the input frame's screenshot and the splash frame not shown yet";
    EXPECT_TRUE(splash.TakeScreenshots(1, write));
    EXPECT_EQ(folder.Path("d.png"), s_Written.back());
    // The splash screenshot still counts after input frame 1, because the frame passed in is
    // measured against input events alone.
    EXPECT_EQ(1u, splash.EventsAfter(1));

    folder.WriteFile("bad.txt", "1 down 5 5\n\n4 up 5 5\n2 down 5 5\n");
    InputScript bad;
    EXPECT_FALSE(bad.Load(folder.Path("bad.txt"), error));
    EXPECT_EQ("Input script " + folder.Path("bad.txt") + ", line 4: frame 2 comes after frame 4", error);
}

TEST(InputScript, TypedWordsAndReturnGoToTheOpenEditorAndAreSkippedWithoutOne)
{
    InputScript script;
    std::string error;
    // The bytes c3 a9 are the UTF-8 form of U+00E9. The field holds UTF-16, so the word has to be
    // converted and not copied byte by byte.
    ASSERT_TRUE(script.Parse("1 text h\xc3\xa9llo\n2 text !\n3 return\n4 text late\n", "", error)) << error;
    ASSERT_EQ(InputScriptEvent::kText, script.Events()[0].kind);
    EXPECT_EQ(InputScriptEvent::kReturn, script.Events()[2].kind);

    // Counts the returns that reach the editor. It is declared before the field, which keeps its
    // address, so it outlives the field.
    struct Returns : ios::TextFieldDelegate
    {
        int returns = 0;
        bool textFieldShouldReturn(ios::TextField&) override
        {
            ++returns;
            return true;
        }
    } delegate;
    ios::TextField field(ios::Rect{0, 0, 100, 20});
    field.delegate = &delegate;
    ASSERT_TRUE(field.becomeFirstResponder());
    // Plays everything up to frame 2 in one call, so the words of frames 1 and 2 are typed one
    // after the other and join without a space.
    script.PlayInput(2);
    EXPECT_EQ(u"h\u00e9llo!", field.text());
    script.PlayInput(3);
    EXPECT_EQ(1, delegate.returns);
    // Closes the editor before frame 4. The word planned for it is then dropped, and the text
    // stays as it was.
    field.resignFirstResponder();
    script.PlayInput(4);
    EXPECT_EQ(u"h\u00e9llo!", field.text()) << "with no editor open the word goes nowhere";
}

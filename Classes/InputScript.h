#pragma once
// A test tool of the host: a plain-text script of input that the player plays into a run frame by frame (its
// "-input <file>" option), so that a headless run can be driven as a user would drive it. One event a line:
//
//   <frame> down <x> <y>          a finger touches the screen at (x, y)
//   <frame> move <x> <y>          the finger moves there
//   <frame> up <x> <y>            the finger moves there and leaves
//   <frame> key <code> down|up    a hardware key (a key code of the legacy input, 1 to 669)
//   <frame> text <word>           the word (UTF-8, no spaces) typed into the open text editor
//   <frame> return                the return key of the open text editor
//   <frame> screenshot <file>     the back buffer after that frame, as a PNG file
//   splash <n> screenshot <file>  the back buffer after the n-th frame the splash screen presents (from 1)
//
// Frames count the frames that take input, from 1 (frames while the splash screen plays take none); positions are
// screen pixels with the origin at the bottom left. Frame numbers never go backwards; blank lines are skipped. The
// finger is one: a down while it is down, or a move or up while it is not, is refused. Touches take the path a finger
// takes (the key window's hit test, the view's touch callbacks, the shell's touch table); keys the shell's key path;
// text and return go to the editor that is first responder (the on-screen keyboard's), as the window's typing does. A
// screenshot's file is named relative to the script's folder and never leaves it. The script is outside input: its
// size, its lines, its numbers and its names are checked before anything is played.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputScriptEvent
{
    enum Kind : uint8_t
    {
        kDown,
        kMove,
        kUp,
        kKey,
        kText,
        kReturn,
        kScreenshot,
    };

    int64_t frame = 0;
    Kind kind = kDown;
    int line = 0;
    float x = 0.0f; // screen pixels, bottom-left origin
    float y = 0.0f;
    int32_t keyCode = 0;
    bool keyDown = false;
    std::string file; // a screenshot's path: the script's folder joined with the name; the typed word
};

class InputScript
{
public:
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxLineLength = 1024;
    static constexpr int64_t kMaxFrame = 1000000000;
    static constexpr float kMaxCoordinate = 1000000.0f;

    // Reads the file; false with a message naming the file (and the line) on the first fault.
    bool Load(const std::string& path, std::string& error);
    // The script's text; screenshot names are joined to `folder` ("" for the working folder).
    bool Parse(std::string_view text, const std::string& folder, std::string& error);

    const std::vector<InputScriptEvent>& Events() const { return m_Events; }

    // Plays the touches and keys of `frame` (and of earlier frames not played yet) into the shell, before that
    // frame's input is taken. A press that finds no view under it is reported and skipped with its finger.
    void PlayInput(int64_t frame);
    // The screenshots of the frames up to `completedFrame` not taken yet, each handed to `write` once; false
    // when a write failed (reported).
    bool TakeScreenshots(int64_t completedFrame, bool (*write)(const char* path));
    // The splash screen's screenshots up to its `presentedFrame`-th presented frame not taken yet, as above.
    bool TakeSplashScreenshots(int64_t presentedFrame, bool (*write)(const char* path));
    // How many events belong to frames after `frame`, with the splash screenshots not taken: those a run that
    // ended there never played.
    size_t EventsAfter(int64_t frame) const;
    // Whether a screenshot not taken yet belongs to a frame up to `frame`: that frame's pixels are read.
    bool ScreenshotDue(int64_t frame) const;

    const std::vector<InputScriptEvent>& SplashScreenshots() const { return m_SplashShots; }

private:
    std::vector<InputScriptEvent> m_Events;
    // Numbered by the splash screen's own frames, apart from the frames that take input.
    std::vector<InputScriptEvent> m_SplashShots;
    size_t m_NextInput = 0;
    size_t m_NextScreenshot = 0;
    size_t m_NextSplashShot = 0;
    std::string m_Name;
};

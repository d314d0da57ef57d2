/*
 * Plays a text script of timed touches, keys, typing and screenshots into the running player. Load
 * reads the file and hands it to Parse, which checks each line and fills two lists, one for game
 * frames and one for splash screen frames. PlayInput and the screenshot methods then walk these
 * lists with cursors of their own, so input and screenshots of the same frame can be handled at
 * different moments. The cursors only move forward until the next Parse, and the walks rely on the
 * frame order that Parse enforces.
 */
#include "Classes/InputScript.h"

#include "Classes/UI/ZorvaView.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Device.h"
#include "iOS/Fingers.h"
#include "iOS/TextInput.h"
#include "iOS/View.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// The scripted finger; the host window's mouse and SDL's fingers have other numbers.
constexpr int64_t kScriptFinger = -2;

// Cuts the next word off the front of `rest`: "  down 12" gives "down" and leaves " 12". At the
// end of the line it returns an empty token, which callers use to detect a missing value. The
// token points into the script text and is valid only as long as that text.
std::string_view NextToken(std::string_view& rest)
{
    size_t start = 0;
    while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t'))
        ++start;
    size_t end = start;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    const std::string_view token = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return token;
}

// Decimal digits only, at most `limit`.
bool ReadWhole(std::string_view token, int64_t limit, int64_t& value)
{
    // Eighteen digits always fit in int64_t, so the multiplication below cannot overflow. `value`
    // may be changed even when the result is false.
    if (token.empty() || token.size() > 18)
        return false;
    value = 0;
    for (char c : token)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= limit;
}

// A plain decimal number ("12", "12.5"), finite, from 0 to the largest coordinate.
bool ReadCoordinate(std::string_view token, float& value)
{
    if (token.empty() || token.size() > 32)
        return false;
    // Letting through only digits and dots keeps out what strtof would otherwise accept: signs,
    // exponents, hexadecimal, "inf" and "nan".
    for (char c : token)
        if ((c < '0' || c > '9') && c != '.')
            return false;
    // A string_view has no terminating zero, which strtof needs; 32 characters and the zero fill
    // the buffer exactly.
    char text[33];
    std::memcpy(text, token.data(), token.size());
    text[token.size()] = 0;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text, &end);
    // The end check catches what the character filter cannot: in "1.2.3" strtof stops at the
    // second dot, and for "." it reads nothing.
    if (end != text + token.size() || errno != 0 || !std::isfinite(parsed) || parsed > InputScript::kMaxCoordinate)
        return false;
    value = parsed;
    return true;
}

// A name inside the script's folder: relative, no empty, "." or ".." segment, no control characters.
bool IsContainedName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\')
            return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is seen: for "a/" the second pass starts at
    // 2, the size, finds an empty segment and refuses the name.
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos)
            slash = name.size();
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

bool Fail(std::string& error, const std::string& name, int line, const std::string& reason)
{
    error = "Input script " + name + ", line " + std::to_string(line) + ": " + reason;
    return false;
}

// Screen pixels (bottom-left origin) to the key window's points, through the main view that the shell maps
// onto the screen.
bool ToWindowPoint(float x, float y, ios::Point& point)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    ios::View* view = ZorvaGetMainView();
    ios::Window* window = ios::GetKeyWindow();
    if (screen == nullptr || view == nullptr || window == nullptr || screen->GetWidth() <= 0 ||
        screen->GetHeight() <= 0)
        return false;
    // Scales by the screen size and flips y, since view points count from the top. On a 1000 x
    // 2000 pixel screen with a 500 x 1000 point view, pixel (250, 500) becomes (125, 750) in the
    // view.
    const ios::Rect bounds = view->bounds();
    const ios::Point inView{static_cast<double>(x) / screen->GetWidth() * bounds.width,
                            (1.0 - static_cast<double>(y) / screen->GetHeight()) * bounds.height};
    point = ios::ConvertPoint(inView, view, window);
    return true;
}
} // namespace

// On failure `error` tells the reason and the result is false. The path also becomes the name used
// in later messages.
bool InputScript::Load(const std::string& path, std::string& error)
{
    m_Name = path;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "Input script " + path + " could not be opened: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char block[4096];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof(block), file)) > 0)
    {
        // Checked before appending, so the text in memory stays within the limit however large the
        // file is.
        if (text.size() + read > kMaxBytes)
        {
            std::fclose(file);
            error = "Input script " + path + " is larger than " + std::to_string(kMaxBytes) + " bytes";
            return false;
        }
        text.append(block, read);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "Input script " + path + " could not be read";
        return false;
    }
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // The player works in its data folder once it runs: a folder typed relative to the working folder is
    // fixed now, so that the screenshots land beside the script.
    char working[PATH_MAX];
    // With "/data" as working folder, "scripts/a.txt" gives "/data/scripts" and plain "a.txt"
    // gives "/data". If getcwd fails, the folder stays relative.
    if (path[0] != '/' && getcwd(working, sizeof(working)) != nullptr)
        folder = folder.empty() ? std::string(working) : std::string(working) + "/" + folder;
    return Parse(text, folder, error);
}

// Replaces any earlier script and rewinds all cursors. It stops at the first bad line with false,
// and the events of the lines before it stay in the lists.
bool InputScript::Parse(std::string_view text, const std::string& folder, std::string& error)
{
    if (m_Name.empty())
        m_Name = "(text)";
    m_Events.clear();
    m_SplashShots.clear();
    m_NextInput = m_NextScreenshot = m_NextSplashShot = 0;
    if (text.size() > kMaxBytes)
        return Fail(error, m_Name, 0, "larger than " + std::to_string(kMaxBytes) + " bytes");
    // Splash and game frames are counted separately, so each has its own order check. Starting at
    // 1 matches the lowest frame allowed.
    int64_t lastFrame = 1;
    int64_t lastSplashFrame = 1;
    bool fingerDown = false;
    int line = 0;
    while (!text.empty())
    {
        ++line;
        size_t end = text.find('\n');
        std::string_view rest = text.substr(0, end);
        // The last line may lack a newline; then the whole remainder is consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts files with CRLF line ends, where the last word would otherwise carry the
        // carriage return.
        if (!rest.empty() && rest.back() == '\r')
            rest.remove_suffix(1);
        if (rest.size() > kMaxLineLength)
            return Fail(error, m_Name, line, "longer than " + std::to_string(kMaxLineLength) + " characters");
        std::string_view frameText = NextToken(rest);
        // Blank lines are skipped after `line` was counted, so messages match the line numbers of
        // an editor.
        if (frameText.empty())
            continue;
        InputScriptEvent event;
        event.line = line;
        const bool splash = frameText == "splash";
        if (splash)
            frameText = NextToken(rest);
        if (!ReadWhole(frameText, kMaxFrame, event.frame) || event.frame < 1)
            return Fail(error, m_Name, line,
                        "\"" + std::string(frameText) + "\" is not a frame number from 1 to " +
                            std::to_string(kMaxFrame));
        // A reference, so the update below lands in the right counter. Equal frames are allowed:
        // frames 3, 5, 5 pass, while 5, 3 is refused.
        int64_t& last = splash ? lastSplashFrame : lastFrame;
        if (event.frame < last)
            return Fail(error, m_Name, line,
                        "frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(last));
        last = event.frame;
        const std::string_view what = NextToken(rest);
        if (splash && what != "screenshot")
            return Fail(error, m_Name, line, "a splash screen frame takes only a screenshot");
        if (what == "down" || what == "move" || what == "up")
        {
            event.kind = what == "down" ? InputScriptEvent::kDown
                                        : (what == "move" ? InputScriptEvent::kMove : InputScriptEvent::kUp);
            if (!ReadCoordinate(NextToken(rest), event.x) || !ReadCoordinate(NextToken(rest), event.y))
                return Fail(error, m_Name, line, "a touch takes x and y in pixels from 0 to 1000000");
            // A press needs the finger up; a move or lift needs it down. The script therefore has
            // one finger, and its touches come in proper sequences.
            if (event.kind == InputScriptEvent::kDown ? fingerDown : !fingerDown)
                return Fail(error, m_Name, line, fingerDown ? "the finger is already down" : "no finger is down");
            fingerDown = event.kind != InputScriptEvent::kUp;
        }
        else if (what == "key")
        {
            event.kind = InputScriptEvent::kKey;
            int64_t code = 0;
            // The key code and state are both read before either is judged, so one message covers
            // any mistake. Code 0 passes ReadWhole and is refused separately.
            const bool codeRead = ReadWhole(NextToken(rest), kKeyCodeCount - 1, code);
            const std::string_view state = NextToken(rest);
            if (!codeRead || code < 1 || (state != "down" && state != "up"))
                return Fail(error, m_Name, line, "a key takes a key code from 1 to 669, then down or up");
            event.keyCode = static_cast<int32_t>(code);
            event.keyDown = state == "down";
        }
        else if (what == "text")
        {
            event.kind = InputScriptEvent::kText;
            // The `file` field doubles as the word to type. It is a single token, so typing two
            // words takes two lines, and a space cannot be typed this way.
            event.file = std::string(NextToken(rest));
            if (event.file.empty())
                return Fail(error, m_Name, line, "text takes a word to type");
        }
        else if (what == "return")
            event.kind = InputScriptEvent::kReturn;
        else if (what == "screenshot")
        {
            event.kind = InputScriptEvent::kScreenshot;
            const std::string_view name = NextToken(rest);
            if (!IsContainedName(name))
                return Fail(error, m_Name, line, "a screenshot takes a file name inside the script's folder");
            event.file = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
        }
        else
            return Fail(error, m_Name, line,
                        "\"" + std::string(what) + "\" is not down, move, up, key, text, return or screenshot");
        // Leftover words make the line an error instead of being silently ignored.
        if (!NextToken(rest).empty())
            return Fail(error, m_Name, line, "more than the event's values");
        (splash ? m_SplashShots : m_Events).push_back(std::move(event));
    }
    return true;
}

// Plays the events due up to `frame` that have not been played yet. If frames were skipped, the
// missed events are made up in script order: with events at 3 and 5, a call for 2 plays none and a
// call for 6 plays both.
void InputScript::PlayInput(int64_t frame)
{
    for (; m_NextInput < m_Events.size() && m_Events[m_NextInput].frame <= frame; ++m_NextInput)
    {
        const InputScriptEvent& event = m_Events[m_NextInput];
        const double now = ios::SystemUptime();
        switch (event.kind)
        {
        case InputScriptEvent::kDown:
        case InputScriptEvent::kMove:
        case InputScriptEvent::kUp:
        {
            ios::Point point;
            bool played = ToWindowPoint(event.x, event.y, point);
            if (played && event.kind == InputScriptEvent::kDown)
                played = ios::Fingers::Down(kScriptFinger, point, now);
            else if (played)
            {
                // A lift first moves the finger to its own coordinates, so it ends where the
                // script says and not at the last move. If the move fails, the lift is left out.
                played = ios::Fingers::Move(kScriptFinger, point, now);
                if (played && event.kind == InputScriptEvent::kUp)
                    ios::Fingers::Up(kScriptFinger, ios::kTouchPhaseEnded, now);
            }
            // Only a press can miss; the finger's later lines then find it up and are skipped too.
            if (!played && event.kind == InputScriptEvent::kDown)
                PrintConsole("Input script %s, line %d: no view under (%.1f, %.1f); the touch is skipped\n",
                             m_Name.c_str(), event.line, event.x, event.y);
            break;
        }
        case InputScriptEvent::kKey:
            SetKeyState(event.keyCode, event.keyDown);
            break;
        case InputScriptEvent::kText:
        case InputScriptEvent::kReturn:
            // The first responder is looked up for each event, because an earlier touch in the
            // same call may have opened or closed an editor.
            if (ios::TextInput* editor = ios::TextInput::FirstResponder())
            {
                if (event.kind == InputScriptEvent::kText)
                    editor->insertText(ios::Utf16FromUtf8(event.file.c_str()));
                else
                    editor->returnKey();
            }
            else
                PrintConsole("Input script %s, line %d: no text editor is open; the typing is skipped\n",
                             m_Name.c_str(), event.line);
            break;
        // Passed over here; TakeScreenshots finds these events with its own cursor.
        case InputScriptEvent::kScreenshot:
            break;
        }
    }
}

namespace
{
// Takes the screenshots of `events` from `next` on up to `frame`.
bool TakeScreenshotsUpTo(const std::vector<InputScriptEvent>& events, size_t& next, int64_t frame,
                         const std::string& name, bool (*write)(const char* path))
{
    bool written = true;
    for (; next < events.size() && events[next].frame <= frame; ++next)
    {
        const InputScriptEvent& event = events[next];
        if (event.kind != InputScriptEvent::kScreenshot)
            continue;
        // A failed write is reported and the walk goes on, so later screenshots are still taken.
        // The cursor moves past the failed one, so it is not tried again. With nothing due the
        // result is true.
        if (!write(event.file.c_str()))
        {
            PrintConsole("Input script %s, line %d: the screenshot could not be written to %s\n", name.c_str(),
                         event.line, event.file.c_str());
            written = false;
        }
    }
    return written;
}
} // namespace

// Walks the same list as PlayInput but moves m_NextScreenshot, stepping over input events.
bool InputScript::TakeScreenshots(int64_t completedFrame, bool (*write)(const char* path))
{
    return TakeScreenshotsUpTo(m_Events, m_NextScreenshot, completedFrame, m_Name, write);
}

// Uses the splash list, whose frame numbers are independent of the game's.
bool InputScript::TakeSplashScreenshots(int64_t presentedFrame, bool (*write)(const char* path))
{
    return TakeScreenshotsUpTo(m_SplashShots, m_NextSplashShot, presentedFrame, m_Name, write);
}

// Looks ahead without moving the cursor, so asking does not use up the screenshot. The scan can
// stop at the first later frame because the list is in frame order.
bool InputScript::ScreenshotDue(int64_t frame) const
{
    for (size_t i = m_NextScreenshot; i < m_Events.size() && m_Events[i].frame <= frame; ++i)
        if (m_Events[i].kind == InputScriptEvent::kScreenshot)
            return true;
    return false;
}

size_t InputScript::EventsAfter(int64_t frame) const
{
    // Splash shots are counted by cursor, as their frames cannot be compared with a game frame.
    // Game events are counted by frame alone, played or not: with events at 2, 5 and 9 and one
    // splash shot left, EventsAfter(5) is 1 + 1 = 2.
    size_t count = m_SplashShots.size() - m_NextSplashShot;
    for (const InputScriptEvent& event : m_Events)
        count += event.frame > frame ? 1 : 0;
    return count;
}

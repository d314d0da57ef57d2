/*
 * Loads SDL at run time and uses it for one window and one playback device, whose state lives in
 * statics shared by the methods. Open hooks PollEvents into the main run loop, and from there SDL
 * events become fingers, key commands, typed text, resizes and activation changes. Present goes
 * the other way and scales finished frames into the window's surface. Audio starts on its own
 * first use, and its thread shares only the fill pointer and the user value with the rest. Both
 * paths pass OpenSDL before they call through s_SDL, and Close ends both.
 */
#include "Platform/iOS/HostWindow.h"

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/Device.h"
#include "Platform/iOS/DynamicLibrary.h"
#include "Platform/iOS/Fingers.h"
#include "Platform/iOS/KeyCommand.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Screen.h"
#include "Platform/iOS/TextInput.h"
#include "Platform/iOS/Touch.h"
#include "Platform/iOS/View.h"

#include <atomic>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ios
{
namespace
{
// The SDL functions the window and the audio device call; members are named without the library's prefix.
struct SDLFunctions
{
    // decltype takes the pointer type from SDL's header without using the function, so nothing
    // here needs SDL at link time. A function added here also needs its line in the symbol list of
    // OpenSDL, or its pointer stays null.
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_FlushEvents) FlushEvents;
    decltype(&::SDL_GetAudioDeviceName) GetAudioDeviceName;
    decltype(&::SDL_GetAudioDeviceSpec) GetAudioDeviceSpec;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetNumAudioDevices) GetNumAudioDevices;
    decltype(&::SDL_GetRGBA) GetRGBA;
    decltype(&::SDL_GetTicks) GetTicks;
    decltype(&::SDL_GetWindowID) GetWindowID;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_LockSurface) LockSurface;
    decltype(&::SDL_MapRGBA) MapRGBA;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_UnlockSurface) UnlockSurface;
    decltype(&::SDL_UpdateWindowSurface) UpdateWindowSurface;
};

// Set by the first open of the window or of the audio; every other call comes after one of them.
const SDLFunctions* s_SDL = nullptr;

// SDL, opened on the first call; false, with `why`, when it cannot be.
bool OpenSDL(std::string& why)
{
    // Static because s_SDL keeps pointing at it after this call returns.
    static SDLFunctions table;
    static std::string failure;
    // The initialiser runs once, even if two threads arrive together. A failed load is therefore
    // final: later calls do not try again but return false with the same stored reason.
    static const bool opened = [] {
        const DynamicSymbol symbols[] = {
            ZORVA_DYNAMIC_SYMBOL(table, CloseAudioDevice, SDL_CloseAudioDevice),
            ZORVA_DYNAMIC_SYMBOL(table, CreateWindow, SDL_CreateWindow),
            ZORVA_DYNAMIC_SYMBOL(table, DestroyWindow, SDL_DestroyWindow),
            ZORVA_DYNAMIC_SYMBOL(table, FlushEvents, SDL_FlushEvents),
            ZORVA_DYNAMIC_SYMBOL(table, GetAudioDeviceName, SDL_GetAudioDeviceName),
            ZORVA_DYNAMIC_SYMBOL(table, GetAudioDeviceSpec, SDL_GetAudioDeviceSpec),
            ZORVA_DYNAMIC_SYMBOL(table, GetError, SDL_GetError),
            ZORVA_DYNAMIC_SYMBOL(table, GetNumAudioDevices, SDL_GetNumAudioDevices),
            ZORVA_DYNAMIC_SYMBOL(table, GetRGBA, SDL_GetRGBA),
            ZORVA_DYNAMIC_SYMBOL(table, GetTicks, SDL_GetTicks),
            ZORVA_DYNAMIC_SYMBOL(table, GetWindowID, SDL_GetWindowID),
            ZORVA_DYNAMIC_SYMBOL(table, GetWindowSize, SDL_GetWindowSize),
            ZORVA_DYNAMIC_SYMBOL(table, GetWindowSurface, SDL_GetWindowSurface),
            ZORVA_DYNAMIC_SYMBOL(table, InitSubSystem, SDL_InitSubSystem),
            ZORVA_DYNAMIC_SYMBOL(table, LockSurface, SDL_LockSurface),
            ZORVA_DYNAMIC_SYMBOL(table, MapRGBA, SDL_MapRGBA),
            ZORVA_DYNAMIC_SYMBOL(table, OpenAudioDevice, SDL_OpenAudioDevice),
            ZORVA_DYNAMIC_SYMBOL(table, PauseAudioDevice, SDL_PauseAudioDevice),
            ZORVA_DYNAMIC_SYMBOL(table, PollEvent, SDL_PollEvent),
            ZORVA_DYNAMIC_SYMBOL(table, Quit, SDL_Quit),
            ZORVA_DYNAMIC_SYMBOL(table, QuitSubSystem, SDL_QuitSubSystem),
            ZORVA_DYNAMIC_SYMBOL(table, SetHint, SDL_SetHint),
            ZORVA_DYNAMIC_SYMBOL(table, StartTextInput, SDL_StartTextInput),
            ZORVA_DYNAMIC_SYMBOL(table, UnlockSurface, SDL_UnlockSurface),
            ZORVA_DYNAMIC_SYMBOL(table, UpdateWindowSurface, SDL_UpdateWindowSurface)};
        if (!OpenDynamicLibrary("libSDL2-2.0.so.0", symbols, std::size(symbols), failure))
            return false;
        // Set once, under the guard of this initialisation, which every later caller passes first.
        s_SDL = &table;
        return true;
    }();
    // Copied on each call, so a caller after the first still learns why the load failed.
    why = failure;
    return opened;
}

// Null means no window; the methods below test it before they use the window, and only the main
// thread changes it.
SDL_Window* s_Window = nullptr;
// Whether the window is open, for the one question other threads may ask.
std::atomic<bool> s_WindowOpen{false};
// Frames copied into the current window; Open sets it back to zero.
uint64_t s_Presented = 0;
// Tells whether SDL's audio subsystem is running, which is separate from an open device: listing
// the devices starts the subsystem while s_AudioDevice stays 0.
bool s_AudioStarted = false;
SDL_AudioDeviceID s_AudioDevice = 0;
void (*s_AudioDevicesChanged)() = nullptr;
// Read on SDL's audio thread. Both this and s_AudioUser change only while no device is playing.
HostWindow::AudioFill s_AudioFill = nullptr;
void* s_AudioUser = nullptr;

// The left mouse button is one finger of the window, each SDL touch finger another.
constexpr SDL_FingerID kMouseFinger = -1;

// SDL stamps events in milliseconds since its start; touches carry the system uptime, as on the device.
double Seconds(uint32_t milliseconds)
{
    // Takes the age of the event off the current uptime. The subtraction is unsigned and 32 bits
    // wide, so it survives the wrap of SDL's counter: a stamp of 4294967290 read at tick 5 gives
    // an age of 11 ms. With an uptime of 100.0, tick 5000 and stamp 4984, the result is 99.984.
    return SystemUptime() - static_cast<uint32_t>(s_SDL->GetTicks() - milliseconds) / 1000.0;
}

void FingerDown(SDL_FingerID finger, double x, double y, uint32_t time)
{
    Fingers::Down(finger, Point{x, y}, Seconds(time));
}

void FingerMoved(SDL_FingerID finger, double x, double y, uint32_t time)
{
    Fingers::Move(finger, Point{x, y}, Seconds(time));
}

void FingerUp(SDL_FingerID finger, TouchPhase phase, uint32_t time)
{
    Fingers::Up(finger, phase, Seconds(time));
}

// The first view of the key window's tree, front-most first, that offers key commands.
View* KeyCommandResponder(View* view)
{
    // A hidden view takes everything inside it out of the search.
    if (view == nullptr || view->isHidden())
        return nullptr;
    // Walked backwards because later subviews lie in front. Subviews are asked before the view
    // itself, so a parent is chosen only when nothing visible inside it offers commands.
    for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it)
        if (View* found = KeyCommandResponder(*it))
            return found;
    return view->keyCommands() != nullptr ? view : nullptr;
}

// The command a key press stands for: its input and modifier flags; false for keys no command knows.
bool KeyCommandForKey(const SDL_Keysym& key, std::u16string& text, const char16_t*& special, int64_t& flags)
{
    // Cleared first, since the cases below set only what they need. On success either `special`
    // names a key without a character, or it is null and `text` holds the character; for a
    // modifier key pressed alone, `text` stays empty and only `flags` is set.
    special = nullptr;
    flags = 0;
    text.clear();
    const SDL_Keycode code = key.sym;
    switch (code)
    {
    case SDLK_UP:
        special = kKeyInputUpArrow;
        return true;
    case SDLK_DOWN:
        special = kKeyInputDownArrow;
        return true;
    case SDLK_LEFT:
        special = kKeyInputLeftArrow;
        return true;
    case SDLK_RIGHT:
        special = kKeyInputRightArrow;
        return true;
    case SDLK_ESCAPE:
        special = kKeyInputEscape;
        return true;
    case SDLK_CAPSLOCK:
        flags = kKeyModifierAlphaShift;
        return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        flags = kKeyModifierShift;
        return true;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        flags = kKeyModifierControl;
        return true;
    case SDLK_LALT:
    case SDLK_RALT:
        flags = kKeyModifierAlternate;
        return true;
    case SDLK_LGUI:
    case SDLK_RGUI:
        flags = kKeyModifierCommand;
        return true;
    default:
        break;
    }
    // Keypad codes lie outside the ASCII range tested below, so they need their own table. The
    // flag tells them from the main keys: keypad 5 gives "5" with the numeric pad flag, the 5 of
    // the top row gives "5" with none.
    static const std::pair<SDL_Keycode, char16_t> keypad[] = {
        {SDLK_KP_0, u'0'},        {SDLK_KP_1, u'1'},    {SDLK_KP_2, u'2'},      {SDLK_KP_3, u'3'},
        {SDLK_KP_4, u'4'},        {SDLK_KP_5, u'5'},    {SDLK_KP_6, u'6'},      {SDLK_KP_7, u'7'},
        {SDLK_KP_8, u'8'},        {SDLK_KP_9, u'9'},    {SDLK_KP_MINUS, u'-'},  {SDLK_KP_EQUALS, u'='},
        {SDLK_KP_MULTIPLY, u'*'}, {SDLK_KP_PLUS, u'+'}, {SDLK_KP_DIVIDE, u'/'}, {SDLK_KP_PERIOD, u'.'},
        {SDLK_KP_ENTER, u'\r'}};
    for (const auto& entry : keypad)
        if (entry.first == code)
        {
            text.push_back(entry.second);
            flags = kKeyModifierNumericPad;
            return true;
        }
    if (code == SDLK_RETURN)
        text.push_back(u'\r');
    else if (code > 0 && code < 128)
    {
        // Shift counts for letters only. SDL reports the unshifted key, so Shift+A arrives as 'a'
        // (97) and becomes 97 - 97 + 65 = 'A' with the shift flag, while Shift+1 stays "1" with no
        // flag. Control, Alt and the command key held with a character are not reported here.
        if ((key.mod & KMOD_SHIFT) != 0 && code >= 'a' && code <= 'z')
        {
            text.push_back(static_cast<char16_t>(code - 'a' + 'A'));
            flags = kKeyModifierShift;
        }
        else
            text.push_back(static_cast<char16_t>(code));
    }
    // Still empty for keys outside ASCII that no case above took, such as the function keys.
    return !text.empty();
}

void KeyDown(const SDL_Keysym& key)
{
    // An open editor takes the keys that edit; its text arrives as text input.
    if (TextInput* editor = TextInput::FirstResponder())
    {
        if (key.sym == SDLK_BACKSPACE)
            editor->deleteBackward();
        else if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)
            editor->returnKey();
        // Keys that do not edit are dropped too, so no key command fires while an editor has the
        // focus.
        return;
    }
    std::u16string text;
    const char16_t* special = nullptr;
    int64_t flags = 0;
    Window* window = GetKeyWindow();
    View* responder = window != nullptr ? KeyCommandResponder(window) : nullptr;
    if (responder == nullptr || !KeyCommandForKey(key, text, special, flags))
        return;
    // Asked for again after the search in KeyCommandResponder, and the answer may differ from the
    // first one, hence the second null check.
    const std::vector<KeyCommand>* commands = responder->keyCommands();
    if (commands == nullptr)
        return;
    for (const KeyCommand& command : *commands)
    {
        // A modifier alone has no special input and an empty `text`, so it matches a command with
        // an empty input and the same flags.
        const bool sameInput =
            special != nullptr ? command.input() == special : std::u16string(command.input()) == text;
        // The flags must be equal, not merely included: "A" with shift does not trigger a command
        // for "A" without flags. The first match ends the search, so the order of the list decides
        // between duplicates.
        if (sameInput && command.modifierFlags() == flags)
        {
            responder->handleKeyCommand(command);
            return;
        }
    }
}

// Asking for the commands again is what releases the key of the last one.
void KeyUp()
{
    Window* window = GetKeyWindow();
    // The search is run for its calls to keyCommands(); the view it finds is not needed. With an
    // editor open, KeyDown sent no command, so there is none to release.
    if (window != nullptr && TextInput::FirstResponder() == nullptr)
        KeyCommandResponder(window);
}

void Resized(int width, int height)
{
    Window* window = GetKeyWindow();
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    // SDL can report one resize as two events, and PollEvents passes both on; the second finds the
    // bounds already equal and stops here.
    const Rect bounds = window->bounds();
    if (bounds.width == width && bounds.height == height)
        return;
    // The root view follows the window's bounds through its autoresizing.
    window->setBounds(Rect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
    // The centre moves along with the bounds so that the window's origin stays at 0,0: 800 by 600
    // puts it at 400,300.
    window->setCenter(Point{width / 2.0, height / 2.0});
}
} // namespace

bool HostWindow::Open(const char* title)
{
    // A second Open keeps the existing window and its title.
    if (s_Window != nullptr)
        return true;
    std::string why;
    // Comes first, because the hints and every later call go through s_SDL, which is null until
    // this succeeds.
    if (!OpenSDL(why))
    {
        std::fprintf(stderr, "The window could not be opened: %s\n", why.c_str());
        return false;
    }
    // Signals are the player's: SIGTERM and SIGINT terminate the application as they do headless.
    s_SDL->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The frames arrive as pixels: a window surface drawn through SDL's own GL renderer would make its context
    // current on this thread, under the engine's, and take the engine's next GL calls.
    s_SDL->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The signal hint has to be set before this, since SDL installs its handlers as it starts up.
    if (s_SDL->InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "The window could not be opened: %s\n", s_SDL->GetError());
        return false;
    }
    const ScreenSize size = Screen::mainScreen()->bounds();
    s_Window = s_SDL->CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(size.width),
                                static_cast<int>(size.height), SDL_WINDOW_RESIZABLE);
    if (s_Window == nullptr)
    {
        std::fprintf(stderr, "The window could not be opened: %s\n", s_SDL->GetError());
        // Undone here because Close returns early without a window and would leave the video
        // subsystem running.
        s_SDL->QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_Presented = 0;
    // Pairs with the acquire load in IsOpen. Other threads read this flag, never s_Window itself.
    s_WindowOpen.store(true, std::memory_order_release);
    // SDL sends SDL_TEXTINPUT, the source of an editor's characters, only while text input is on.
    s_SDL->StartTextInput();
    // Last, so the run loop first polls when the window and its state are ready.
    RunLoop::Main().SetInputSource(&HostWindow::PollEvents);
    return true;
}

void HostWindow::Close()
{
    // Before the window test, because audio can be running without a window.
    CloseAudio();
    if (s_Window == nullptr)
        return;
    // Taken off the run loop before the window goes, so no further turn polls for it.
    RunLoop::Main().SetInputSource(nullptr);
    // Fingers still down would get no up event once the window is gone. This needs SDL's clock, so
    // it has to come before Quit.
    Fingers::CancelAll(Seconds(s_SDL->GetTicks()));
    // Cleared before the window is destroyed, so another thread does not read it as open during
    // the teardown.
    s_WindowOpen.store(false, std::memory_order_release);
    s_SDL->DestroyWindow(s_Window);
    s_Window = nullptr;
    s_SDL->QuitSubSystem(SDL_INIT_VIDEO);
    s_SDL->Quit();
}

bool HostWindow::IsOpen()
{
    return s_WindowOpen.load(std::memory_order_acquire);
}

uint32_t HostWindow::WindowID()
{
    return s_Window != nullptr ? s_SDL->GetWindowID(s_Window) : 0;
}

void HostWindow::GetSize(int& width, int& height)
{
    // Without a window both stay 0.
    width = height = 0;
    if (s_Window != nullptr)
        s_SDL->GetWindowSize(s_Window, &width, &height);
}

void HostWindow::Present(const uint8_t* rgba, int width, int height)
{
    // Fetched anew for each frame: SDL invalidates the surface when the window changes size, so a
    // kept pointer would go stale.
    SDL_Surface* surface = s_Window != nullptr ? s_SDL->GetWindowSurface(s_Window) : nullptr;
    if (surface == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return;
    if (s_SDL->LockSurface(surface) != 0)
        return;
    // Nearest texel of the frame for each window pixel; GL's rows run bottom-up.
    for (int y = 0; y < surface->h; ++y)
    {
        // With 480 frame rows and 240 window rows, window row 0 takes frame row 479, the last in
        // memory and the top of the picture, and window row 239 takes 479 - 478 = 1. The product
        // is 64 bits wide so that large sizes do not overflow, and since y stays below surface->h
        // the result stays within the frame.
        const int sy = height - 1 - static_cast<int>(static_cast<int64_t>(y) * height / surface->h);
        // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
        {
            // The same scaling without the flip: column 100 of a 200 wide window reads column 200
            // of a 400 wide frame.
            const int sx = static_cast<int>(static_cast<int64_t>(x) * width / surface->w);
            const uint8_t* p = rgba + (static_cast<size_t>(sy) * width + sx) * 4;
            // The surface has the window's own pixel format, so each colour is converted and only
            // as many bytes as that format uses are copied.
            const Uint32 pixel = s_SDL->MapRGBA(surface->format, p[0], p[1], p[2], p[3]);
            std::memcpy(row + static_cast<size_t>(x) * surface->format->BytesPerPixel, &pixel,
                        surface->format->BytesPerPixel);
        }
    }
    // The surface must be unlocked before SDL copies it to the screen.
    s_SDL->UnlockSurface(surface);
    s_SDL->UpdateWindowSurface(s_Window);
    // Reached only by frames that were drawn; the early returns above leave the count alone.
    ++s_Presented;
}

uint64_t HostWindow::PresentedCount()
{
    return s_Presented;
}

bool HostWindow::ReadPixel(int x, int y, uint8_t rgba[4])
{
    SDL_Surface* surface = s_Window != nullptr ? s_SDL->GetWindowSurface(s_Window) : nullptr;
    // The lock is the last test, so whenever this returns false there is nothing to unlock. `rgba`
    // is then left as it was.
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h || s_SDL->LockSurface(surface) != 0)
        return false;
    // Zeroed because a format with fewer than four bytes per pixel fills only part of it.
    Uint32 pixel = 0;
    std::memcpy(&pixel,
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                    static_cast<size_t>(x) * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    // Reverses the MapRGBA of Present, as far as the surface's format kept the colour. A format
    // without alpha reads back as 255.
    s_SDL->GetRGBA(pixel, surface->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    s_SDL->UnlockSurface(surface);
    return true;
}

bool HostWindow::Shows(const Layer* layer)
{
    // A layer without an owning view belongs to no window and is not shown.
    if (s_Window == nullptr || layer == nullptr || layer->owner == nullptr)
        return false;
    Window* window = layer->owner->window();
    return window != nullptr && window == GetKeyWindow() && window->screen() == Screen::mainScreen();
}

void HostWindow::PollEvents()
{
    if (s_Window == nullptr)
        return;
    SDL_Event event;
    // The window is tested on each turn because a handler called below may close it, and the next
    // event must not use it then.
    while (s_Window != nullptr && s_SDL->PollEvent(&event) != 0)
    {
        if (event.type == SDL_QUIT)
        {
            // Only a request: the loop goes on and empties the queue.
            RequestTerminateApplication();
            continue;
        }
        // SDL gives touch positions as fractions of the window, so its present size is needed:
        // 0.25 across a window 800 wide is 200.
        int width = 0, height = 0;
        s_SDL->GetWindowSize(s_Window, &width, &height);
        switch (event.type)
        {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID. Without this
            // test one touch would count as two fingers, the touch itself and the mouse.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                FingerDown(kMouseFinger, event.button.x, event.button.y, event.button.timestamp);
            continue;
        case SDL_MOUSEMOTION:
            // Movement counts only with the left button held; a hovering pointer is no finger.
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.which != SDL_TOUCH_MOUSEID)
                FingerMoved(kMouseFinger, event.motion.x, event.motion.y, event.motion.timestamp);
            continue;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                FingerUp(kMouseFinger, kTouchPhaseEnded, event.button.timestamp);
            continue;
        case SDL_FINGERDOWN:
            FingerDown(event.tfinger.fingerId, event.tfinger.x * width, event.tfinger.y * height,
                       event.tfinger.timestamp);
            continue;
        case SDL_FINGERMOTION:
            FingerMoved(event.tfinger.fingerId, event.tfinger.x * width, event.tfinger.y * height,
                        event.tfinger.timestamp);
            continue;
        case SDL_FINGERUP:
            FingerUp(event.tfinger.fingerId, kTouchPhaseEnded, event.tfinger.timestamp);
            continue;
        case SDL_KEYDOWN:
            // Repeats of a held key are left out, so one press sends its command once.
            if (event.key.repeat == 0)
                KeyDown(event.key.keysym);
            continue;
        case SDL_KEYUP:
            KeyUp();
            continue;
        case SDL_TEXTINPUT:
            // Without an editor the characters are dropped, and the key events alone carry the
            // input.
            if (TextInput* editor = TextInput::FirstResponder())
                editor->insertText(Utf16FromUtf8(event.text.text));
            continue;
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            // What SDL announced as its audio started was dropped there (StartAudio): this is news.
            if (s_AudioStarted && event.adevice.iscapture == 0 && s_AudioDevicesChanged != nullptr)
                s_AudioDevicesChanged();
            continue;
        default:
            break;
        }
        // From here on only events of this window count.
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != s_SDL->GetWindowID(s_Window))
            continue;
        switch (event.window.event)
        {
        // Both events carry the new width and height in data1 and data2.
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Resized(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SendResignActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SendBecomeActive();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            RequestTerminateApplication();
            break;
        default:
            break;
        }
    }
}

namespace
{
bool StartAudio()
{
    // SDL counts the starts of a subsystem. Starting it once lets the single stop in CloseAudio
    // end it.
    if (s_AudioStarted)
        return true;
    std::string why;
    if (!OpenSDL(why))
    {
        std::fprintf(stderr, "The audio device could not be started: %s\n", why.c_str());
        return false;
    }
    if (s_SDL->InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        std::fprintf(stderr, "The audio device could not be started: %s\n", s_SDL->GetError());
        return false;
    }
    // Set only after success, so a failed start is tried again on the next call.
    s_AudioStarted = true;
    // SDL announces every device it finds as it starts; those are in its list already.
    s_SDL->FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
    return true;
}

void SDLCALL FillAudio(void*, Uint8* stream, int length)
{
    const int frames = length / static_cast<int>(sizeof(float));
    // SDL expects the callback to write the whole buffer. Zero bytes are silence in float samples.
    if (s_AudioFill != nullptr)
        s_AudioFill(s_AudioUser, reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<size_t>(length));
}
} // namespace

int HostWindow::AudioDeviceCount()
{
    if (!StartAudio())
        return 0;
    // SDL answers -1 when it cannot list the devices, which counts as none here. The argument 0
    // asks for playback devices, not for recording ones.
    const int count = s_SDL->GetNumAudioDevices(0);
    return count > 0 ? count : 0;
}

bool HostWindow::AudioDeviceInfo(int index, char* name, int nameLength, int& rate, int& channels)
{
    // The index refers to SDL's current list, so it holds only until devices come or go. On false
    // the outputs are untouched.
    if (!StartAudio() || index < 0 || index >= s_SDL->GetNumAudioDevices(0))
        return false;
    const char* deviceName = s_SDL->GetAudioDeviceName(index, 0);
    // A longer name is cut to nameLength - 1 bytes and still ends in a zero.
    if (name != nullptr && nameLength > 0)
        std::snprintf(name, static_cast<size_t>(nameLength), "%s", deviceName != nullptr ? deviceName : "");
    SDL_AudioSpec preferred;
    std::memset(&preferred, 0, sizeof(preferred));
    // These stand when SDL cannot tell the preferred format, or for whichever of the two values it
    // reports as 0.
    rate = 48000;
    channels = 2;
    if (s_SDL->GetAudioDeviceSpec(index, 0, &preferred) == 0)
    {
        if (preferred.freq > 0)
            rate = preferred.freq;
        if (preferred.channels > 0)
            channels = preferred.channels;
    }
    return true;
}

bool HostWindow::OpenAudio(const char* device, int rate, int channels, int frames, AudioFill fill, void* user)
{
    // A second open is refused before anything changes, so the device already playing keeps its
    // fill.
    if (s_AudioDevice != 0 || !StartAudio())
        return false;
    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof(wanted));
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(frames);
    wanted.callback = &FillAudio;
    SDL_AudioSpec obtained;
    // Set before the device exists, because the callback reads both as soon as it runs.
    s_AudioFill = fill;
    s_AudioUser = user;
    // No change allowed: SDL converts to what the device takes, so the callback's frames are the mixer's.
    s_AudioDevice = s_SDL->OpenAudioDevice(device, 0, &wanted, &obtained, 0);
    if (s_AudioDevice == 0)
    {
        std::fprintf(stderr, "The audio device could not be opened: %s\n", s_SDL->GetError());
        // Forgotten again, so no pointer to the caller's data remains. The audio subsystem stays
        // started for another attempt.
        s_AudioFill = nullptr;
        s_AudioUser = nullptr;
        return false;
    }
    // SDL opens a device paused; this call starts the callbacks.
    s_SDL->PauseAudioDevice(s_AudioDevice, 0);
    return true;
}

void HostWindow::CloseAudio()
{
    // Once this returns the callback no longer runs, which is why the fill and its user value are
    // cleared only afterwards.
    if (s_AudioDevice != 0)
        s_SDL->CloseAudioDevice(s_AudioDevice);
    s_AudioDevice = 0;
    s_AudioFill = nullptr;
    s_AudioUser = nullptr;
    // Also stops audio that was started only to list devices. With neither a device nor the
    // subsystem running, SDL is not called, so this works before SDL was ever loaded.
    if (s_AudioStarted)
        s_SDL->QuitSubSystem(SDL_INIT_AUDIO);
    s_AudioStarted = false;
}

bool HostWindow::IsAudioOpen()
{
    return s_AudioDevice != 0;
}

void HostWindow::SetAudioDevicesChanged(void (*changed)())
{
    s_AudioDevicesChanged = changed;
}
} // namespace ios

#pragma once
// The host's window, for a player that wants to be seen (its "-window" option): an SDL2 window of the main
// screen's size in points. Frames presented from a layer of the key window on the main screen are copied
// into it, scaled to its size. Its events reach the application as the system's would: a resize changes the
// key window's bounds, losing and regaining focus resign and activate the application, closing terminates
// it. The left mouse button is one finger and SDL's touch fingers are fingers: they reach the view under them
// as touches. Keys become the key commands of the front-most view that offers them; while an editor is
// first responder, typed text goes into it instead. Without it the stand-ins stay headless; SDL's video is
// never touched. Main thread only.
//
// The host's audio device is SDL's too (its audio subsystem, started on first use, a 32-bit float device): the
// sound kit plays through it while the window is open.
//
// SDL itself is opened when the window or the audio is first asked for, not linked: headless runs never load
// it or the dozens of libraries it stands on.

#include <cstdint>

namespace ios
{
struct Layer;

class HostWindow
{
public:
    // Opens the window (SDL's video driver from SDL_VIDEODRIVER, its "offscreen" driver in tests) and
    // polls its events on every turn of the main run loop. False, with the reason printed, when SDL cannot be
    // opened or no window can be made.
    static bool Open(const char* title);
    static void Close();
    // Any thread may ask.
    static bool IsOpen();
    // SDL's identifier of the window (0 without it): the events of the window carry it.
    static uint32_t WindowID();

    // Size in points (the window's own units).
    static void GetSize(int& width, int& height);
    // Bottom-up RGBA rows of width x height pixels, as OpenGL reads them.
    static void Present(const uint8_t* rgba, int width, int height);
    static uint64_t PresentedCount();
    // One pixel of what the window shows, top-left origin; false outside it or without it.
    static bool ReadPixel(int x, int y, uint8_t rgba[4]);
    // Whether a layer's frames belong in the window.
    static bool Shows(const Layer* layer);
    // Handles what is queued (the run loop does this on each turn).
    static void PollEvents();

    // SDL's playback devices (starting SDL's audio): their number, and a device's name and preferred format.
    static int AudioDeviceCount();
    static bool AudioDeviceInfo(int index, char* name, int nameLength, int& rate, int& channels);
    // Opens a device (null: the default) that pulls interleaved floats from `fill` on SDL's audio thread, at
    // exactly the rate and channel count given (SDL converts). False, with the reason printed, when SDL cannot
    // be opened or the device cannot. One device at a time.
    typedef void (*AudioFill)(void* user, float* samples, int frames);
    static bool OpenAudio(const char* device, int rate, int channels, int frames, AudioFill fill, void* user);
    // Closes the device and stops SDL's audio.
    static void CloseAudio();
    static bool IsAudioOpen();
    // Told, from the event poll, when SDL reports a playback device added or removed after its audio started.
    static void SetAudioDevicesChanged(void (*changed)());
};
} // namespace ios

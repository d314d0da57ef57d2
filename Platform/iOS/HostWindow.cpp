#include "Platform/iOS/HostWindow.h"

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Screen.h"
#include "Platform/iOS/View.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace ios
{
namespace
{
SDL_Window* s_Window = nullptr;
uint64_t s_Presented = 0;

void Resized(int width, int height)
{
    Window* window = GetKeyWindow();
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    const Rect bounds = window->bounds();
    if (bounds.width == width && bounds.height == height)
        return;
    // The root view follows the window's bounds through its autoresizing.
    window->setBounds(Rect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
    window->setCenter(Point{width / 2.0, height / 2.0});
}
} // namespace

bool HostWindow::Open(const char* title)
{
    if (s_Window != nullptr)
        return true;
    // Signals are the player's: SIGTERM and SIGINT terminate the application as they do headless.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "The window could not be opened: %s\n", SDL_GetError());
        return false;
    }
    const ScreenSize size = Screen::mainScreen()->bounds();
    s_Window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(size.width),
                                static_cast<int>(size.height), SDL_WINDOW_RESIZABLE);
    if (s_Window == nullptr)
    {
        std::fprintf(stderr, "The window could not be opened: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_Presented = 0;
    RunLoop::Main().SetInputSource(&HostWindow::PollEvents);
    return true;
}

void HostWindow::Close()
{
    if (s_Window == nullptr)
        return;
    RunLoop::Main().SetInputSource(nullptr);
    SDL_DestroyWindow(s_Window);
    s_Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool HostWindow::IsOpen()
{
    return s_Window != nullptr;
}

uint32_t HostWindow::WindowID()
{
    return s_Window != nullptr ? SDL_GetWindowID(s_Window) : 0;
}

void HostWindow::GetSize(int& width, int& height)
{
    width = height = 0;
    if (s_Window != nullptr)
        SDL_GetWindowSize(s_Window, &width, &height);
}

void HostWindow::Present(const uint8_t* rgba, int width, int height)
{
    SDL_Surface* surface = s_Window != nullptr ? SDL_GetWindowSurface(s_Window) : nullptr;
    if (surface == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return;
    if (SDL_LockSurface(surface) != 0)
        return;
    // Nearest texel of the frame for each window pixel; GL's rows run bottom-up.
    for (int y = 0; y < surface->h; ++y)
    {
        const int sy = height - 1 - static_cast<int>(static_cast<int64_t>(y) * height / surface->h);
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
        {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * width / surface->w);
            const uint8_t* p = rgba + (static_cast<size_t>(sy) * width + sx) * 4;
            const Uint32 pixel = SDL_MapRGBA(surface->format, p[0], p[1], p[2], p[3]);
            std::memcpy(row + static_cast<size_t>(x) * surface->format->BytesPerPixel, &pixel,
                        surface->format->BytesPerPixel);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(s_Window);
    ++s_Presented;
}

uint64_t HostWindow::PresentedCount()
{
    return s_Presented;
}

bool HostWindow::ReadPixel(int x, int y, uint8_t rgba[4])
{
    SDL_Surface* surface = s_Window != nullptr ? SDL_GetWindowSurface(s_Window) : nullptr;
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h || SDL_LockSurface(surface) != 0)
        return false;
    Uint32 pixel = 0;
    std::memcpy(&pixel,
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                    static_cast<size_t>(x) * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    SDL_GetRGBA(pixel, surface->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    SDL_UnlockSurface(surface);
    return true;
}

bool HostWindow::Shows(const Layer* layer)
{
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
    while (s_Window != nullptr && SDL_PollEvent(&event) != 0)
    {
        if (event.type == SDL_QUIT)
        {
            RequestTerminateApplication();
            continue;
        }
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(s_Window))
            continue;
        switch (event.window.event)
        {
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
} // namespace ios

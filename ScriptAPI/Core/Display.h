#pragma once
// ZorvaEngine.Display: one display of the device, by its native pointer. The engine pushes the list of
// displays in (RecreateDisplayList) and tells scripts when it changed (FireDisplaysUpdated); until its first
// push the list holds one placeholder display whose sizes read 0.

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Display final : public Tarvik::Object
{
    TARVIK_CLASS(Display, Tarvik::Object)

public:
    using DisplaysUpdatedDelegateBase = Tarvik::Delegate<void()>;
    class DisplaysUpdatedDelegate final : public DisplaysUpdatedDelegateBase
    {
        TARVIK_CLASS(DisplaysUpdatedDelegate, DisplaysUpdatedDelegateBase)
    };

    Display() = default;
    explicit Display(void* nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    // (x, y, display index) relative to the display under the position; (0, 0, 0) on this platform.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    static Tarvik::Array<Display*>* get_displays();
    static Display* get_main();
    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);

    // Called by the engine: a new Display per pointer; an empty list keeps the present one.
    static void RecreateDisplayList(Tarvik::Array<void*>* nativeDisplays);
    static void FireDisplaysUpdated();

    static void GetSystemExtImpl(void* nativeDisplay, int32_t& width, int32_t& height);
    static void GetRenderingExtImpl(void* nativeDisplay, int32_t& width, int32_t& height);
    static int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& relativeX, int32_t& relativeY);

    static void InitializeClass();

    void* m_NativeDisplay = nullptr;

    static Tarvik::Array<Display*>* displays;
    static Display* _mainDisplay;
    static DisplaysUpdatedDelegate* onDisplaysUpdated;
};
} // namespace ZorvaEngine

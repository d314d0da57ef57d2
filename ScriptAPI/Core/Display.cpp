#include "ScriptAPI/Core/Display.h"

#include "Runtime/Export/Graphics/DisplayBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Display_GetSystemExtImpl_Function>
    s_GetSystemExt("ZorvaEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
Tarvik::InternalCall<Display_GetRenderingExtImpl_Function>
    s_GetRenderingExt("ZorvaEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
Tarvik::InternalCall<Display_RelativeMouseAtImpl_Function> s_RelativeMouseAt(
    "ZorvaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");
} // namespace

Tarvik::Array<Display*>* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
Display::DisplaysUpdatedDelegate* Display::onDisplaysUpdated = nullptr;

void Display::InitializeClass()
{
    _mainDisplay = Tarvik::New<Display>();
    displays = Tarvik::Array<Display*>::New(1);
    (*displays)[0] = _mainDisplay;
    onDisplaysUpdated = nullptr;
}

namespace
{
// One of the two sizes the engine gives for a display; both stay 0 where it gives none.
template <void (*Query)(void*, int32_t&, int32_t&)> int32_t SizePart(void* nativeDisplay, bool height)
{
    int32_t width = 0, heightValue = 0;
    Query(nativeDisplay, width, heightValue);
    return height ? heightValue : width;
}
} // namespace

int32_t Display::get_renderingWidth()
{
    return SizePart<&Display::GetRenderingExtImpl>(m_NativeDisplay, false);
}

int32_t Display::get_renderingHeight()
{
    return SizePart<&Display::GetRenderingExtImpl>(m_NativeDisplay, true);
}

int32_t Display::get_systemWidth()
{
    return SizePart<&Display::GetSystemExtImpl>(m_NativeDisplay, false);
}

int32_t Display::get_systemHeight()
{
    return SizePart<&Display::GetSystemExtImpl>(m_NativeDisplay, true);
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    int32_t x = 0, y = 0;
    const int32_t display = RelativeMouseAtImpl(static_cast<int32_t>(inputMouseCoordinates.x),
                                                static_cast<int32_t>(inputMouseCoordinates.y), x, y);
    return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(display));
}

Tarvik::Array<Display*>* Display::get_displays()
{
    Tarvik::EnsureClassInitialized<Display>();
    return displays;
}

Display* Display::get_main()
{
    Tarvik::EnsureClassInitialized<Display>();
    return _mainDisplay;
}

void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate* handler)
{
    Tarvik::EnsureClassInitialized<Display>();
    Tarvik::AddHandler(onDisplaysUpdated, handler);
}

void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate* handler)
{
    Tarvik::EnsureClassInitialized<Display>();
    Tarvik::RemoveHandler(onDisplaysUpdated, handler);
}

void Display::RecreateDisplayList(Tarvik::Array<void*>* nativeDisplays)
{
    Tarvik::EnsureClassInitialized<Display>();
    if (nativeDisplays == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (nativeDisplays->Length() == 0)
        return;
    auto* list = Tarvik::Array<Display*>::New(nativeDisplays->Length());
    for (int64_t i = 0; i < nativeDisplays->Length(); ++i)
        (*list)[i] = Tarvik::New<Display>((*nativeDisplays)[i]);
    displays = list;
    _mainDisplay = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    Tarvik::EnsureClassInitialized<Display>();
    if (DisplaysUpdatedDelegate* handler = onDisplaysUpdated)
        handler->Invoke();
}

void Display::GetSystemExtImpl(void* nativeDisplay, int32_t& width, int32_t& height)
{
    s_GetSystemExt(nativeDisplay, &width, &height);
}

void Display::GetRenderingExtImpl(void* nativeDisplay, int32_t& width, int32_t& height)
{
    s_GetRenderingExt(nativeDisplay, &width, &height);
}

int32_t Display::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& relativeX, int32_t& relativeY)
{
    return s_RelativeMouseAt(x, y, &relativeX, &relativeY);
}
} // namespace ZorvaEngine

using ZorvaEngine::Display;

TARVIK_REGISTER(Display, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Display")
{
    r.Field("nativeDisplay", &Display::m_NativeDisplay).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("displays", &Display::displays);
    r.StaticField("_mainDisplay", &Display::_mainDisplay)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&Display::InitializeClass);
    r.Method("get_renderingWidth", &Display::get_renderingWidth);
    r.Method("get_renderingHeight", &Display::get_renderingHeight);
    r.Method("get_systemWidth", &Display::get_systemWidth);
    r.Method("get_systemHeight", &Display::get_systemHeight);
    r.Method("RelativeMouseAt", &Display::RelativeMouseAt);
    r.Method("get_displays", &Display::get_displays);
    r.Method("get_main", &Display::get_main);
    r.Method("add_onDisplaysUpdated", &Display::add_onDisplaysUpdated);
    r.Method("remove_onDisplaysUpdated", &Display::remove_onDisplaysUpdated);
    r.Method("RecreateDisplayList", &Display::RecreateDisplayList);
    r.Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
    r.Method("GetSystemExtImpl", &Display::GetSystemExtImpl);
    r.Method("GetRenderingExtImpl", &Display::GetRenderingExtImpl);
    r.Method("RelativeMouseAtImpl", &Display::RelativeMouseAtImpl);
}

TARVIK_REGISTER_NESTED(Display::DisplaysUpdatedDelegate, Display, ZorvaEngine::kCoreModuleImage,
                       "DisplaysUpdatedDelegate")
{
    r.Method("Invoke", &Display::DisplaysUpdatedDelegateBase::Invoke);
}

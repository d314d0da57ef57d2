/*
 * Implements the script object that holds four margins in a native block, reached through internal
 * calls. Two fields decide its life: m_OffsetPtr is the block, and a null m_SourceStyle marks this
 * object as its owner. Construction either creates a block or adopts a style's, the accessors pass
 * the object itself to the engine, and Destroy or the finalizer releases only an owned block.
 */
#include "ScriptAPI/Core/RectOffset.h"

#include "Runtime/Export/Misc/RectOffsetBindings.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// Remove passes script rectangles to the engine by pointer cast, so a size difference would make
// it read or write beyond them.
static_assert(sizeof(ZorvaEngine::Rect) == sizeof(Rectf), "the script rectangle is the engine's");

namespace ZorvaEngine
{
namespace
{
// Creation takes no object and yields the block's address, and destruction takes that address. The
// margin calls below take the script object instead.
Tarvik::InternalCall<RectOffset_InternalCreate_Function> s_RectOffsetCreate("ZorvaEngine.RectOffset::InternalCreate()");
Tarvik::InternalCall<RectOffset_InternalDestroy_Function>
    s_RectOffsetDestroy("ZorvaEngine.RectOffset::InternalDestroy(System.IntPtr)");
// The six getters share one function type and the four setters another, so the compiler would
// accept a swapped pair. Only the signature string ties a handle to its margin.
Tarvik::InternalCall<RectOffset_GetMargin_Function> s_RectOffsetGetLeft("ZorvaEngine.RectOffset::get_left()");
Tarvik::InternalCall<RectOffset_SetMargin_Function>
    s_RectOffsetSetLeft("ZorvaEngine.RectOffset::set_left(System.Int32)");
Tarvik::InternalCall<RectOffset_GetMargin_Function> s_RectOffsetGetRight("ZorvaEngine.RectOffset::get_right()");
Tarvik::InternalCall<RectOffset_SetMargin_Function>
    s_RectOffsetSetRight("ZorvaEngine.RectOffset::set_right(System.Int32)");
Tarvik::InternalCall<RectOffset_GetMargin_Function> s_RectOffsetGetTop("ZorvaEngine.RectOffset::get_top()");
Tarvik::InternalCall<RectOffset_SetMargin_Function> s_RectOffsetSetTop("ZorvaEngine.RectOffset::set_top(System.Int32)");
Tarvik::InternalCall<RectOffset_GetMargin_Function> s_RectOffsetGetBottom("ZorvaEngine.RectOffset::get_bottom()");
Tarvik::InternalCall<RectOffset_SetMargin_Function>
    s_RectOffsetSetBottom("ZorvaEngine.RectOffset::set_bottom(System.Int32)");
Tarvik::InternalCall<RectOffset_GetMargin_Function>
    s_RectOffsetGetHorizontal("ZorvaEngine.RectOffset::get_horizontal()");
Tarvik::InternalCall<RectOffset_GetMargin_Function> s_RectOffsetGetVertical("ZorvaEngine.RectOffset::get_vertical()");
Tarvik::InternalCall<RectOffset_Remove_Injected_Function>
    s_RectOffsetRemove("ZorvaEngine.RectOffset::Remove_Injected(ZorvaEngine.Rect&,ZorvaEngine.Rect&)");
} // namespace

// m_SourceStyle keeps its null default, which makes this object the owner of the new block.
RectOffset::RectOffset()
{
    m_OffsetPtr = s_RectOffsetCreate();
}

// The style reference is what makes this a view. With a null sourceStyle the object would count as
// the owner, and Destroy would free the block passed in.
RectOffset::RectOffset(Tarvik::Object* sourceStyle, void* source) : m_OffsetPtr(source), m_SourceStyle(sourceStyle) {}

// Delegates first, so that the block exists and m_OffsetPtr is set before the setters hand this
// object to the engine.
RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

void RectOffset::Finalize()
{
    try
    {
        // Destroy makes the same test itself, so a view is kept from freeing at both places.
        if (m_SourceStyle == nullptr)
            Destroy();
    }
    catch (...)
    {
        // The base call stands on both routes because C++ has no finally block; the bare throw
        // then passes on the same exception.
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

void RectOffset::Destroy()
{
    // A style's view never frees: the block is the style's.
    if (m_OffsetPtr == nullptr || m_SourceStyle != nullptr)
        return;
    // The leading :: selects the engine's global RectOffset; inside this namespace the plain name
    // means the script class.
    s_RectOffsetDestroy(static_cast<::RectOffset*>(m_OffsetPtr));
    // Cleared so that the finalizer does not free the block again after an explicit Destroy. This
    // happens after the call, so if the call throws, the address is still there.
    m_OffsetPtr = nullptr;
}

Tarvik::String* RectOffset::ToString()
{
    // Read in this order before they are boxed.
    const int32_t left = get_left();
    const int32_t right = get_right();
    const int32_t top = get_top();
    const int32_t bottom = get_bottom();
    // The placeholders are positional, so the arguments must stay in the order left, right, top,
    // bottom.
    return FormatValues("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
}

// No margin is cached on the script side: each read is a call into the engine, and so is each
// write in the setters below.
int32_t RectOffset::get_left()
{
    return s_RectOffsetGetLeft(ToScriptingObject(this));
}
void RectOffset::set_left(int32_t value)
{
    s_RectOffsetSetLeft(ToScriptingObject(this), value);
}
int32_t RectOffset::get_right()
{
    return s_RectOffsetGetRight(ToScriptingObject(this));
}
void RectOffset::set_right(int32_t value)
{
    s_RectOffsetSetRight(ToScriptingObject(this), value);
}
int32_t RectOffset::get_top()
{
    return s_RectOffsetGetTop(ToScriptingObject(this));
}
void RectOffset::set_top(int32_t value)
{
    s_RectOffsetSetTop(ToScriptingObject(this), value);
}
int32_t RectOffset::get_bottom()
{
    return s_RectOffsetGetBottom(ToScriptingObject(this));
}
void RectOffset::set_bottom(int32_t value)
{
    s_RectOffsetSetBottom(ToScriptingObject(this), value);
}
// The horizontal and vertical values come from calls of their own and are not added up here; they
// have no setters.
int32_t RectOffset::get_horizontal()
{
    return s_RectOffsetGetHorizontal(ToScriptingObject(this));
}
int32_t RectOffset::get_vertical()
{
    return s_RectOffsetGetVertical(ToScriptingObject(this));
}

// The engine reads this call's copy of rect and writes to a separate local, so the caller's
// rectangle stays unchanged.
Rect RectOffset::Remove(Rect rect)
{
    Rect result{};
    s_RectOffsetRemove(ToScriptingObject(this), reinterpret_cast<const Rectf*>(&rect),
                       reinterpret_cast<Rectf*>(&result));
    return result;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RectOffset, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "RectOffset")
{
    using ZorvaEngine::RectOffset;
    // Both fields are public in C++ but registered as private for scripts.
    r.Field("m_OffsetPtr", &RectOffset::m_OffsetPtr).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_SourceStyle", &RectOffset::m_SourceStyle).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<Tarvik::Object*, void*>();
    r.Constructor<int32_t, int32_t, int32_t, int32_t>();
    r.Method("Destroy", &RectOffset::Destroy);
    r.Method("ToString", &RectOffset::ToString);
    r.Method("get_left", &RectOffset::get_left);
    r.Method("set_left", &RectOffset::set_left);
    r.Method("get_right", &RectOffset::get_right);
    r.Method("set_right", &RectOffset::set_right);
    r.Method("get_top", &RectOffset::get_top);
    r.Method("set_top", &RectOffset::set_top);
    r.Method("get_bottom", &RectOffset::get_bottom);
    r.Method("set_bottom", &RectOffset::set_bottom);
    r.Method("get_horizontal", &RectOffset::get_horizontal);
    r.Method("get_vertical", &RectOffset::get_vertical);
    r.Method("Remove", &RectOffset::Remove);
}

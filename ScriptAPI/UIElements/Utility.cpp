/*
 * Holds three class-wide handler lists and hands render buffers back to the engine. Adding and
 * removing update a static delegate pointer, and the matching raise method invokes whatever that
 * pointer holds at the time. Freeing a buffer shares none of this state and goes straight through
 * an internal call found by name. The registration at the end makes the lists and methods
 * reachable by name from the script side.
 */
#include "ScriptAPI/UIElements/Utility.h"

#include "Runtime/Export/UIElements/UIElementsBindings.h"
#include "ScriptAPI/UIElements/LayoutNode.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::UIElements::UIR
{
// A null pointer is the empty list; the raise methods test for it before invoking.
Tarvik::Action<bool>* Utility::resourcesRecreated = nullptr;
Tarvik::Action<>* Utility::engineUpdate = nullptr;
Tarvik::Action<>* Utility::flushPending = nullptr;

namespace
{
// The name carries its argument list, and the function type must match the native binding's
// signature.
Tarvik::InternalCall<UIR_Utility_FreeBuffer_Function>
    s_FreeBuffer("ZorvaEngine.UIElements.UIR.Utility::FreeBuffer(System.IntPtr)");
} // namespace

void Utility::add_resourcesRecreated(Tarvik::Action<bool>* handler)
{
    // The static itself is passed, so the helper can replace the pointer when the first handler
    // joins or the list changes.
    Tarvik::AddHandler(resourcesRecreated, handler);
}
void Utility::remove_resourcesRecreated(Tarvik::Action<bool>* handler)
{
    Tarvik::RemoveHandler(resourcesRecreated, handler);
}
void Utility::add_engineUpdate(Tarvik::Action<>* handler)
{
    Tarvik::AddHandler(engineUpdate, handler);
}
void Utility::remove_engineUpdate(Tarvik::Action<>* handler)
{
    Tarvik::RemoveHandler(engineUpdate, handler);
}
void Utility::add_flushPending(Tarvik::Action<>* handler)
{
    Tarvik::AddHandler(flushPending, handler);
}
void Utility::remove_flushPending(Tarvik::Action<>* handler)
{
    Tarvik::RemoveHandler(flushPending, handler);
}

// Each list is read once: a handler that removes itself does not change the run in progress.
void Utility::RaiseResourcesRecreated(bool fromEngine)
{
    if (Tarvik::Action<bool>* handlers = resourcesRecreated)
        handlers->Invoke(fromEngine);
}
void Utility::RaiseEngineUpdate()
{
    if (Tarvik::Action<>* handlers = engineUpdate)
        handlers->Invoke();
}
void Utility::RaiseFlushPending()
{
    if (Tarvik::Action<>* handlers = flushPending)
        handlers->Invoke();
}

void Utility::FreeBuffer(void* buffer)
{
    // There is no null check here: a null buffer is passed on like any other.
    s_FreeBuffer(static_cast<GfxBuffer*>(buffer));
}
} // namespace ZorvaEngine::UIElements::UIR

TARVIK_REGISTER(ZorvaEngine::UIElements::UIR::Utility, ZorvaEngine::kUIElementsModuleImage,
                "ZorvaEngine.UIElements.UIR", "Utility")
{
    using ZorvaEngine::UIElements::UIR::Utility;
    // Abstract together with sealed is how .NET metadata describes a static class, one with no
    // instances and no subclasses.
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticField("resourcesRecreated", &Utility::resourcesRecreated);
    r.StaticField("engineUpdate", &Utility::engineUpdate);
    r.StaticField("flushPending", &Utility::flushPending);
    r.Method("add_resourcesRecreated", &Utility::add_resourcesRecreated);
    r.Method("remove_resourcesRecreated", &Utility::remove_resourcesRecreated);
    r.Method("add_engineUpdate", &Utility::add_engineUpdate);
    r.Method("remove_engineUpdate", &Utility::remove_engineUpdate);
    r.Method("add_flushPending", &Utility::add_flushPending);
    r.Method("remove_flushPending", &Utility::remove_flushPending);
    r.Method("RaiseResourcesRecreated", &Utility::RaiseResourcesRecreated);
    r.Method("RaiseEngineUpdate", &Utility::RaiseEngineUpdate);
    r.Method("RaiseFlushPending", &Utility::RaiseFlushPending);
    r.Method("FreeBuffer", &Utility::FreeBuffer);
}

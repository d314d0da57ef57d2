#pragma once
// ZorvaEngine.UIElements.UIR.Utility: the UI renderer's three class-wide notification lists, raised by the
// engine, and the release of a native render buffer through the graphics device.

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::UIElements::UIR
{
class Utility final : public Tarvik::Object
{
    TARVIK_CLASS(Utility, Tarvik::Object)

public:
    static void add_resourcesRecreated(Tarvik::Action<bool>* handler);
    static void remove_resourcesRecreated(Tarvik::Action<bool>* handler);
    static void add_engineUpdate(Tarvik::Action<>* handler);
    static void remove_engineUpdate(Tarvik::Action<>* handler);
    static void add_flushPending(Tarvik::Action<>* handler);
    static void remove_flushPending(Tarvik::Action<>* handler);

    // Each runs its list, and nothing when the list is empty.
    static void RaiseResourcesRecreated(bool fromEngine);
    static void RaiseEngineUpdate();
    static void RaiseFlushPending();

    static void FreeBuffer(void* buffer);

    static Tarvik::Action<bool>* resourcesRecreated;
    static Tarvik::Action<>* engineUpdate;
    static Tarvik::Action<>* flushPending;
};
} // namespace ZorvaEngine::UIElements::UIR

/*
 * Runs the stored callbacks before a frame is rendered. Application's entry hands over to Invoke,
 * which makes sure the class is initialized, locks the shared list and calls the callbacks it
 * holds. The registrations at the end publish the list, its block type and the static constructor
 * to the class tables.
 */
#include "ScriptAPI/Core/BeforeRenderCallbacks.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

namespace ZorvaEngine
{
Tarvik::List<BeforeRenderCallbacks::OrderBlock>* BeforeRenderCallbacks::s_OrderBlocks = nullptr;

void BeforeRenderCallbacks::InitializeClass()
{
    s_OrderBlocks = Tarvik::New<Tarvik::List<OrderBlock>>();
}

void BeforeRenderCallbacks::Invoke()
{
    // The static constructor creates the list, so this has to come before s_OrderBlocks is read
    // and locked.
    Tarvik::EnsureClassInitialized<BeforeRenderCallbacks>();
    Tarvik::List<OrderBlock>* blocks = s_OrderBlocks;
    // Registrations from other threads wait for the walk; a throwing callback leaves the lock on its way out.
    Tarvik::Monitor::Lock lock(blocks);
    // The walk goes by list position and does not read order: a block of order 5 stored ahead of
    // one of order 1 runs first.
    for (int32_t i = 0; i < blocks->Count(); ++i)
    {
        // A block without a callback is skipped.
        if (Callback* callback = (*blocks)[i].callback)
            callback->Invoke();
    }
}

void Application::InvokeOnBeforeRender()
{
    BeforeRenderCallbacks::Invoke();
}
} // namespace ZorvaEngine

using ZorvaEngine::BeforeRenderCallbacks;

TARVIK_REGISTER(BeforeRenderCallbacks, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "BeforeRenderCallbacks")
{
    r.StaticField("s_OrderBlocks", &BeforeRenderCallbacks::s_OrderBlocks)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&BeforeRenderCallbacks::InitializeClass);
}

TARVIK_REGISTER_NESTED(BeforeRenderCallbacks::OrderBlock, BeforeRenderCallbacks, ZorvaEngine::kCoreModuleImage,
                       "OrderBlock")
{
    r.Field("order", &BeforeRenderCallbacks::OrderBlock::order);
    r.Field("callback", &BeforeRenderCallbacks::OrderBlock::callback);
}

#pragma once
// ZorvaEngine.BeforeRenderCallbacks: the callbacks Application.InvokeOnBeforeRender runs every frame before
// rendering, each with an order value. Nothing in this program registers one yet.

#include "ScriptAPI/Core/ListenerCall.h"

#include "Tarvik/List.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class BeforeRenderCallbacks final : public Tarvik::Object
{
    TARVIK_CLASS(BeforeRenderCallbacks, Tarvik::Object)

public:
    using Callback = Events::EventCallback;

    struct OrderBlock
    {
        TARVIK_STRUCT(OrderBlock)

        int32_t order;
        Callback* callback;
    };

    static void InitializeClass();
    // Walks the list by index under its lock, re-reading its count each step; a throwing callback ends the
    // walk.
    static void Invoke();

    static Tarvik::List<OrderBlock>* s_OrderBlocks;
};
} // namespace ZorvaEngine

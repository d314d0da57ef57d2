#pragma once
// An ordered set of callbacks, one per channel of the text package's event hub: a callback is entered once
// (delegates that call the same target and method are one callback) and runs in the order it was added. One
// structure serves callbacks of every arity: the channel names the delegate class when it invokes.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"

namespace Zorva::Text
{
class RGX_CallbackNode final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_CallbackNode, Tarvik::Object)

public:
    Tarvik::DelegateBase* callback = nullptr;
    RGX_CallbackNode* previous = nullptr;
    RGX_CallbackNode* next = nullptr;
};

class RGX_CallbackSet final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_CallbackSet, Tarvik::Object)

public:
    RGX_CallbackSet();

    // Nothing when the callback is already in the set (or null).
    void Add(Tarvik::DelegateBase* callback);
    // Nothing when it is not.
    void Remove(Tarvik::DelegateBase* callback);
    int32_t Count() const { return m_nodes->Count(); }

    // Every callback in order, moving to a node's successor after its call: a callback removed meanwhile
    // ends the walk there, as its node is unlinked.
    template <class D, class... A> void Invoke(A... arguments)
    {
        for (RGX_CallbackNode* node = m_first; node != nullptr;)
        {
            auto* callback = static_cast<D*>(node->callback);
            callback->Invoke(arguments...);
            node = node->next;
        }
    }

    RGX_CallbackNode* m_first = nullptr;
    RGX_CallbackNode* m_last = nullptr;
    Tarvik::Dictionary<Tarvik::DelegateBase*, RGX_CallbackNode*>* m_nodes = nullptr;
};
} // namespace Zorva::Text

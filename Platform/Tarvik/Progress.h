// System.Progress`1: reports values to a handler on the synchronization context
// current where the reporter was made (the main thread's, for reporters made
// there). Each report is posted, so the handler runs after the reporting code
// has moved on; reports arrive in the order they were made. Made where no
// context is current, it calls the handler at once.
#pragma once

#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

namespace Tarvik
{

namespace detail
{
Class* ProgressDefinition();
} // namespace detail

template <class T> class Progress final : public Object
{
    TARVIK_CLASS_BODY(Progress, Object)

public:
    static Class* StaticClass()
    {
        static Class* const k =
            detail::DefineGenericInstance<Progress>(detail::ProgressDefinition(), {ClassOf<T>()}, &Describe);
        return k;
    }

    explicit Progress(Action<T>* handler) : m_handler(handler), m_context(SynchronizationContext::get_Current())
    {
        if (handler == nullptr)
            Throw<ArgumentNullException>("handler");
        Progress* self = this;
        m_deliver = SendOrPostCallbackBase::FromLambda<SendOrPostCallback>(
            [self](Object* state) { self->m_handler->Invoke(FromState(state)); });
    }

    void Report(T value)
    {
        if (m_context == nullptr)
            m_handler->Invoke(value);
        else
            m_context->Post(m_deliver, ToState(value));
    }

private:
    // The value travels as the posted state: a reference as itself, a value
    // boxed.
    static Object* ToState(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return AsObject(value);
        else
            return Box(ClassOf<T>(), &value);
    }
    static T FromState(Object* state)
    {
        if constexpr (std::is_pointer_v<T>)
            return Cast<std::remove_pointer_t<T>>(state);
        else
            return Unbox<T>(state);
    }
    static void Describe(Class*) {}

    Action<T>* m_handler;
    SynchronizationContext* m_context;
    SendOrPostCallback* m_deliver = nullptr;
};

} // namespace Tarvik

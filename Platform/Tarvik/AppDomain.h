// System.AppDomain as script code sees the root domain: its UnhandledException event, raised for an
// exception that no script code caught (a failing finalizer, when the engine installed no handler of its
// own for those).
#pragma once

#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"

namespace Tarvik
{

class UnhandledExceptionEventArgs final : public Object
{
    TARVIK_CLASS(UnhandledExceptionEventArgs, Object)

public:
    UnhandledExceptionEventArgs() = default;
    UnhandledExceptionEventArgs(Object* exception, bool isTerminating)
        : m_exception(exception), m_isTerminating(isTerminating)
    {
    }
    Object* GetExceptionObject() const { return m_exception; }
    bool IsTerminating() const { return m_isTerminating; }

    Object* m_exception = nullptr;
    bool m_isTerminating = false;
};

using UnhandledExceptionEventHandlerBase = Delegate<void(Object*, UnhandledExceptionEventArgs*)>;
class UnhandledExceptionEventHandler final : public UnhandledExceptionEventHandlerBase
{
    TARVIK_CLASS(UnhandledExceptionEventHandler, UnhandledExceptionEventHandlerBase)
};

class AppDomain final : public Object
{
    TARVIK_CLASS(AppDomain, Object)

public:
    AppDomain() = default;
    static AppDomain* GetCurrentDomain();
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);

    UnhandledExceptionEventHandler* m_unhandledException = nullptr;
};

// Raises the current domain's UnhandledException event with the exception (terminating). An exception a
// handler throws ends that handler only.
void ReportUnhandledException(Exception* exception);

} // namespace Tarvik

/*
 * Keeps one domain object for the process and tells its subscribers when an exception goes
 * unhandled. Handlers gather in one delegate field, which ReportUnhandledException walks entry by
 * entry, and the registrations at the end expose the same members to scripts by name.
 */
#include "Tarvik/AppDomain.h"

#include "Tarvik/Registration.h"

namespace Tarvik
{

AppDomain* AppDomain::GetCurrentDomain()
{
    static AppDomain* const current = New<AppDomain>(); // static data: seen by the collector
    return current;
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    AddHandler(m_unhandledException, handler);
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    RemoveHandler(m_unhandledException, handler);
}

void ReportUnhandledException(Exception* exception)
{
    UnhandledExceptionEventHandler* handlers = AppDomain::GetCurrentDomain()->m_unhandledException;
    // The field is null while nobody has subscribed; no event arguments are allocated then.
    if (handlers == nullptr)
        return;
    auto* args = New<UnhandledExceptionEventArgs>(exception, true);
    // Entries are invoked one at a time because a script exception thrown inside a joint call
    // would leave it and skip the rest. With three handlers of which the second throws, the third
    // still runs. They all share one argument object.
    for (int32_t i = 0; i < handlers->EntryCount(); ++i)
    {
        try
        {
            static_cast<UnhandledExceptionEventHandler*>(handlers->EntryAt(i))->Invoke(AppDomain::GetCurrentDomain(), args);
        }
        catch (const ThrownException&)
        {
        }
    }
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::UnhandledExceptionEventArgs, "mscorlib.dll", "System", "UnhandledExceptionEventArgs")
{
    r.Field("_exception", &Tarvik::UnhandledExceptionEventArgs::m_exception).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_isTerminating", &Tarvik::UnhandledExceptionEventArgs::m_isTerminating)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_ExceptionObject", &Tarvik::UnhandledExceptionEventArgs::GetExceptionObject);
    r.Method("get_IsTerminating", &Tarvik::UnhandledExceptionEventArgs::IsTerminating);
}
TARVIK_REGISTER(Tarvik::UnhandledExceptionEventHandler, "mscorlib.dll", "System", "UnhandledExceptionEventHandler")
{
}
TARVIK_REGISTER(Tarvik::AppDomain, "mscorlib.dll", "System", "AppDomain")
{
    r.Field("_unhandledException", &Tarvik::AppDomain::m_unhandledException).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_CurrentDomain", &Tarvik::AppDomain::GetCurrentDomain);
    r.Method("add_UnhandledException", &Tarvik::AppDomain::add_UnhandledException);
    r.Method("remove_UnhandledException", &Tarvik::AppDomain::remove_UnhandledException);
}

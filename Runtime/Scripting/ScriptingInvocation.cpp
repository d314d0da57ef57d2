/*
 * Copies and trims the argument block of a script call, runs the call with checks or with an
 * unboxed result, and finds script methods by name. A call object gets its method when
 * constructed, from a lookup that may yield null; InvokeChecked tests for that and for a matching
 * argument count before it goes on to the inline Invoke. A script exception lands in the caller's
 * slot, or in a local one when none is given, and is logged while logException is set. The helpers
 * at the end construct objects and log what the constructor throws.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// ---- Argument block ----

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other) : ScriptingArguments()
{
    CopyFrom(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    // Without this test a self-assignment would lose every argument, because CopyFrom sets the
    // count to 0 before it reads the source's count.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Rebuilds the block: value arguments point at this block's own slots, references are stored again.
void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    m_Count = 0;
    // Each pass raises m_Count by exactly one, so i and m_Count stay equal; that lets some cases
    // write at index i while others append through the Add methods.
    for (int i = 0; i < other.m_Count; ++i)
    {
        const int32_t kind = other.m_Kinds[i];
        switch (kind)
        {
        case kBoolean:
            AddBoolean(other.m_Values[i].bytes[0] == 1);
            break;
        case kInt:
        case kFloat:
        case kEnum:
            std::memcpy(m_Values[i].bytes, other.m_Values[i].bytes, 4);
            // Copying the source's pointer instead would leave this block reading a slot of the
            // other block, which may be gone by the time of the call.
            m_Arguments[i] = &m_Values[i];
            m_Kinds[i] = static_cast<uint8_t>(kind);
            ++m_Count;
            break;
        case kString:
            AddString(static_cast<ScriptingStringPtr>(other.m_Arguments[i]));
            break;
        case kObject:
        case kArray:
            ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(&m_Arguments[i]),
                                      static_cast<ScriptingObjectPtr>(other.m_Arguments[i]));
            m_Kinds[i] = static_cast<uint8_t>(kind);
            ++m_Count;
            break;
        case kStruct:
        case kOutReference:
            // The address itself is copied, so both blocks name the same caller memory, and it
            // must outlive the calls made from either.
            m_Arguments[i] = other.m_Arguments[i];
            m_Kinds[i] = static_cast<uint8_t>(kind);
            ++m_Count;
            break;
        default: // the 8-byte kinds and any other code
            m_Values[i] = other.m_Values[i];
            m_Arguments[i] = &m_Values[i];
            m_Kinds[i] = static_cast<uint8_t>(kind);
            ++m_Count;
            break;
        }
    }
}

void ScriptingArguments::ReportTooManyArguments()
{
    // The runtime is handed a fixed array of twelve: a thirteenth argument would be written past it.
    ErrorString("Too many arguments for a script call: at most 12 are supported");
}

void ScriptingArguments::AddString(const char* utf8)
{
    // Tested before the script string is made, so a refused thirteenth argument allocates nothing.
    if (!Reserve())
        return;
    AddString(ScriptingStringNew(utf8));
}

void ScriptingArguments::ClearPointersUpTo(int count)
{
    // With one argument added and a method of three parameters, entries 1 and 2 become null. The
    // second bound keeps a method of more than twelve parameters from writing past the array.
    for (int i = m_Count; i < count && i < kMaxArgs; ++i)
        m_Arguments[i] = nullptr;
}

int ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    // Three arguments for a one-parameter method become one, and 1 is returned. For a
    // five-parameter method the three stay and 5 is returned, so a result above GetCount() tells
    // the caller that arguments are missing.
    int parameters = ScriptingMethodGetParamCount(method);
    if (parameters < m_Count)
        m_Count = static_cast<int16_t>(parameters);
    return parameters;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const
{
    return ScriptingMethodGetParamCount(method) == m_Count;
}

// ---- Invocation ----

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
{
    // A null target has no class to search, so the method stays null and Check later reports it.
    method = target != nullptr ? FindMethod(ScriptingObjectGetClass(target), methodName) : nullptr;
    SetObject(target);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : method(FindMethod(klass, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : method(FindMethod(assemblyName, nameSpace, className, methodName))
{
}

void ScriptingInvocation::ReportException(ScriptingExceptionPtr exception) const
{
    if (logException)
        LogScriptingException(exception, objectInstanceIDContextForException, nullptr, true);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    ScriptingObjectPtr result = Invoke(slot);
    // An exception, a null result and a boxed false all give false; only a caller that passes its
    // own slot can tell the exception apart.
    if (*slot != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(ScriptingObjectUnbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    ScriptingObjectPtr result = Invoke(slot);
    if (*slot != nullptr || result == nullptr)
        return 0;
    int32_t value;
    // Reads four bytes whatever the boxed type is, so the method must return a 32-bit value.
    std::memcpy(&value, ScriptingObjectUnbox(result), sizeof(value));
    return value;
}

bool ScriptingInvocation::Check() const
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    // A wrong argument count fails without a log message, unlike a missing method.
    return CheckArgumentsAgainstMethod(method);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    // The slot was cleared first because a failed check returns without reaching Invoke, and the
    // caller would otherwise read an old exception.
    if (!Check())
        return nullptr;
    return Invoke(slot, false);
}

// ---- Method lookups ----

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name)
{
    // The -1 accepts any parameter count. A null class passes through as a null method, which the
    // overload taking an assembly name relies on when its class lookup finds nothing.
    return klass == nullptr ? nullptr : ScriptingClassFindMethod(klass, name, -1);
}

ScriptingMethodPtr FindMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* name)
{
    return FindMethod(ScriptingClassLookup(assemblyName, nameSpace, className), name);
}

ScriptingMethodPtr FindMethodWithFlags(ScriptingClassPtr klass, const char* name, int flags)
{
    return klass == nullptr ? nullptr : ScriptingClassFindMethod(klass, name, -1, flags, nullptr, nullptr);
}

ScriptingMethodPtr FindMethodBetween(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // For C derived from B derived from A, with A as stopClass, C and then B are searched but not
    // A. The this-class-only flag matters: a normal search from C could return a method of A. A
    // null stopClass lets the walk run to the root.
    for (ScriptingClassPtr k = klass; k != nullptr && k != stopClass; k = ScriptingClassGetParent(k))
    {
        if (ScriptingMethodPtr m =
                ScriptingClassFindMethod(k, name, -1, kScriptingMethodThisClassOnly, nullptr, nullptr))
            return m;
    }
    return nullptr;
}

ScriptingClassPtr FindFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    ScriptingClassPtr k = klass;
    // The walk can also end on stopClass, generic or not, or on null, so the caller has to check
    // which of these it got.
    while (k != nullptr && k != stopClass && ScriptingClassIsGeneric(k))
        k = ScriptingClassGetParent(k);
    return k;
}

void RunDefaultConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectRunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, nullptr, true);
}

ScriptingObjectPtr NewObjectConstructedLogged(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = ScriptingObjectNewAndConstruct(klass, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, nullptr, true);
    // The object is returned even when its constructor threw, so a non-null result does not prove
    // that construction finished.
    return object;
}

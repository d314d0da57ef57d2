#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kCoreModuleAssembly = "ZorvaEngine.CoreModule.dll";

// Set while the scripts' debug handler runs on this thread: an exception it raises is reported natively,
// so a handler that always throws cannot recurse.
thread_local bool t_InDebugHandler = false;

struct MessageBuffer
{
    char text[kScriptingExceptionMessageCapacity];
};

void FormatInto(MessageBuffer& buffer, const char* format, va_list args)
{
    if (format == nullptr)
    {
        buffer.text[0] = '\0';
        return;
    }
    std::vsnprintf(buffer.text, sizeof(buffer.text), format, args);
}

ScriptingExceptionPtr CreateCorlibException(const char* nameSpace, const char* className, const char* message)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, className);
    return klass == nullptr ? nullptr : ScriptingExceptionNew(klass, message);
}

ScriptingObjectPtr ContextWrapper(int32_t contextInstanceID)
{
    if (contextInstanceID == 0)
        return nullptr;
    // The handler sees the context as scripts do: through its wrapper, made now when it has none.
    return GetOrCreateScriptingWrapper(Object::IDToPointer(contextInstanceID));
}
} // namespace

// ---- Reporting ----

bool LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix,
                           bool forwardFlag)
{
    if (exception == nullptr)
        return false;
    if (!t_InDebugHandler)
    {
        t_InDebugHandler = true;
        bool handled = Invoke_Debug_CallOverridenDebugHandler(exception, ContextWrapper(contextInstanceID), nullptr);
        t_InDebugHandler = false;
        if (handled)
            return true;
    }

    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    core::string message;
    if (messagePrefix != nullptr)
        message = messagePrefix;
    message += info.message;
    ScriptingClassPtr klass = ScriptingObjectGetClass(exception);

    LogEntry entry;
    entry.message = message.c_str();
    entry.extraText = klass != nullptr ? ScriptingClassGetName(klass) : "";
    entry.strippedStackTrace = info.processedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.errorNumber = info.errorNumber;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = kLogModeScriptingError | kLogModeScriptingException | kLogModeDispatchUnchanged;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.sendToModules = forwardFlag;
    PostLogEntry(entry);
    return false;
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    if (core.stackTraceUtility_ExtractStringFromExceptionInternal != nullptr)
    {
        ScriptingInvocation invocation(core.stackTraceUtility_ExtractStringFromExceptionInternal);
        invocation.AddObject(exception);
        invocation.AddOutReference(&message);
        invocation.AddOutReference(&stackTrace);
        invocation.logException = false;
        ScriptingExceptionPtr failure = nullptr;
        invocation.Invoke(&failure);
        if (failure != nullptr)
        {
            ScriptingClassPtr klass = ScriptingObjectGetClass(failure);
            core::string text("Couldn't extract exception string from exception (another exception of class '");
            text += klass != nullptr ? ScriptingClassGetName(klass) : "";
            text += "' was thrown while processing the stack trace)";
            ErrorString(text.c_str());
            return;
        }
    }
    if (message != nullptr)
        info.message = ScriptingStringToUtf8(message);
    core::string trace = ScriptingStringToUtf8(stackTrace);
    PostprocessScriptingStackTrace(trace.c_str(), info.processedStackTrace);
    info.stackTrace = trace;
    info.errorNumber = 0;
    info.file = "currently not available on tarvik";
    info.line = -1;
}

void PostprocessScriptingStackTrace(const char* stackTrace, core::string& output)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    if (core.stackTraceUtility_PostprocessStacktrace == nullptr)
        return;
    ScriptingInvocation invocation(core.stackTraceUtility_PostprocessStacktrace);
    invocation.AddString(stackTrace);
    invocation.AddBoolean(true);
    invocation.logException = false;
    ScriptingExceptionPtr failure = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&failure);
    if (failure != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToUtf8(result);
}

// ---- Creators ----

ScriptingExceptionPtr CreateExceptionFromName(const char* nameSpace, const char* className, const char* format,
                                              va_list args)
{
    MessageBuffer buffer;
    FormatInto(buffer, format, args);
    return CreateCorlibException(nameSpace, className, buffer.text);
}

#define ZORVA_CREATE_FORMATTED(nameSpace, className)                                                                   \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    ScriptingExceptionPtr exception = CreateExceptionFromName(nameSpace, className, format, args);                     \
    va_end(args);                                                                                                      \
    return exception

ScriptingExceptionPtr CreateArgumentException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "ArgumentException");
}

ScriptingExceptionPtr CreateNullReferenceException()
{
    return CreateCorlibException("System", "NullReferenceException", "");
}

ScriptingExceptionPtr CreateNullReferenceExceptionWithMessage(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "NullReferenceException");
}

ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "InvalidOperationException");
}

ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "IndexOutOfRangeException");
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return ScriptingArgumentNullExceptionNew(parameterName);
}

ScriptingExceptionPtr CreateZorvaExceptionV(const char* format, va_list args)
{
    MessageBuffer buffer;
    FormatInto(buffer, format, args);
    ScriptingClassPtr klass = ScriptingClassLookup(kCoreModuleAssembly, "ZorvaEngine", "ZorvaException");
    if (klass == nullptr)
        return CreateCorlibException("System", "Exception", buffer.text);
    return ScriptingExceptionNew(klass, buffer.text);
}

ScriptingExceptionPtr CreateZorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateZorvaExceptionV(format, args);
    va_end(args);
    return exception;
}

// ---- Raisers ----

void RaiseException(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseScriptingException(CreateExceptionFromName(nameSpace, className, format, args));
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", className, format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseNullReferenceExceptionWithMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", "NullReferenceException", format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", "ArgumentException", format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseNullReferenceException()
{
    RaiseScriptingException(CreateNullReferenceException());
}

void RaiseZorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateZorvaExceptionV(format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

ScriptingObjectPtr RaiseIfNull(ScriptingObjectPtr object)
{
    if (object == nullptr)
        RaiseNullReferenceExceptionWithMessage("(null)");
    return object;
}

// ---- Arrays and collection classes ----

void ScriptingArraySetRef(ScriptingArrayPtr array, int index, ScriptingObjectPtr object)
{
    ScriptingObjectRef::Store(static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index)), object);
}

ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, int index)
{
    return ScriptingObjectRef::Get(static_cast<const ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index)));
}

void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int index)
{
    return ScriptingArrayElementPtr(array, 8, index);
}

void* ScriptingArrayFirstElement(ScriptingArrayPtr array)
{
    return ScriptingArrayElementPtr(array, 8, 0);
}

ScriptingArrayPtr ScriptingArrayFromRefs(const ScriptingObjectPtr* references, int count,
                                         ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, 8, count);
    for (int i = 0; array != nullptr && i < count; ++i)
        ScriptingArraySetRef(array, i, references[i]);
    return array;
}

namespace
{
bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), name) == 0 &&
           ScriptingClassGetImage(klass) == ScriptingCorlibImage();
}
} // namespace

bool IsSystemListClass(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "List`1");
}

bool IsSystemDictionaryClass(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsSystemListClass(klass))
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        if (ScriptingFieldGetOffset(field) == static_cast<int>(kScriptingObjectHeaderSize))
            return field;
    }
    return nullptr;
}

core::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field)
{
    char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    char text[1024];
    std::snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
                  ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
    ScriptingFree(typeName);
    return core::string(text);
}

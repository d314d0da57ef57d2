/*
 * Invokes a script method with zero or one argument and converts the argument where the engine
 * knows how. CallMethodWithArgument first settles the parameter count, then AddFittedArgument
 * tries to place the argument in the invocation, and an argument it refuses goes to a script-side
 * helper that looks the method up by name. A wrong number of arguments is logged through
 * ReportArgumentMismatch and nothing is invoked. No state is kept between calls.
 */
#include "Runtime/Mono/CallMethodWithArgument.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
const char* const kCallMethodFile = "Runtime/Mono/MonoBehaviour";

// The object must not be null; CallMethodWithArgument rules that out before an argument gets here.
int TypeCodeOfObject(ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    return ScriptingTypeGetCode(ScriptingClassGetType(klass));
}

// A range test, so it depends on the primitive type codes lying together between Boolean and R8.
bool IsPrimitive(int code)
{
    return code >= kScriptingTypeBoolean && code <= kScriptingTypeR8;
}

// The types that convert into one another. Other primitives, such as Boolean, are accepted only
// when both codes are equal.
bool IsNumber(int code)
{
    return code == kScriptingTypeI4 || code == kScriptingTypeR4 || code == kScriptingTypeR8;
}

// `code` must have passed IsNumber, because whatever is neither I4 nor R4 is read as a double. A
// double holds each int32 and float value exactly, so nothing is lost at this stage.
double NumberOf(ScriptingObjectPtr boxed, int code)
{
    const void* value = ScriptingObjectUnbox(boxed);
    switch (code)
    {
    case kScriptingTypeI4:
        return *static_cast<const int32_t*>(value);
    case kScriptingTypeR4:
        return *static_cast<const float*>(value);
    default:
        return *static_cast<const double*>(value);
    }
}

// `given` is itself a printf format that receives the method name and then the required count, so
// its placeholders must be %s followed by %d. With a method Foo that takes 2 parameters, the
// second line can read "Calling function Foo with no parameters but the function requires 2."
void ReportArgumentMismatch(ScriptingMethodPtr method, const char* className, const char* given, int required,
                            int32_t context)
{
    char text[1024];
    const char* name = ScriptingMethodGetName(method);
    int length = std::snprintf(text, sizeof(text), "Failed to call function %s of class %s\n", name, className);
    char tail[512];
    std::snprintf(tail, sizeof(tail), given, name, required);
    std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%s", tail);
    DebugStringToFile(text, kCallMethodFile, 0, kLogModeError, context);
}

// Fits the (non-null) argument to the one parameter; false when it cannot be passed directly.
bool AddFittedArgument(ScriptingInvocation& call, ScriptingTypePtr paramType, ScriptingObjectPtr argument)
{
    const int paramCode = ScriptingTypeGetCode(paramType);
    ScriptingClassPtr paramClass = ScriptingTypeGetClass(paramType);
    const int argumentCode = TypeCodeOfObject(argument);
    if (IsPrimitive(paramCode))
    {
        // With equal codes the boxed value already has the parameter's layout, so its address is
        // passed without conversion.
        if (paramCode == argumentCode)
        {
            call.AddStruct(ScriptingObjectUnbox(argument));
            return true;
        }
        if (!IsNumber(paramCode) || !IsNumber(argumentCode))
            return false;
        // Number conversions go through double: 3.9 for an int parameter arrives as 3, and the int
        // 16777217 for a float parameter arrives as 16777216, the nearest float.
        const double value = NumberOf(argument, argumentCode);
        if (paramCode == kScriptingTypeI4)
            call.AddInt(SaturatingFloatToInt(value));
        else if (paramCode == kScriptingTypeR4)
            call.AddFloat(static_cast<float>(value));
        else
            call.AddDouble(value);
        return true;
    }
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    switch (paramCode)
    {
    case kScriptingTypeString:
        if (argumentCode != kScriptingTypeString)
            return false;
        call.AddString(reinterpret_cast<ScriptingStringPtr>(argument));
        return true;
    case kScriptingTypeObject:
        call.AddObject(argument);
        return true;
    // Structs need exactly the same class, since the callee reads the unboxed bytes with its own
    // layout.
    case kScriptingTypeValueType:
        if (argumentClass != paramClass)
            return false;
        call.AddStruct(ScriptingObjectUnbox(argument));
        return true;
    // The remaining codes are handled as references: the argument's class must be the parameter's
    // class or derive from it, and a parameter without a class is refused.
    default:
        if (paramClass == nullptr || !ScriptingClassIsSubclassOf(argumentClass, paramClass))
            return false;
        call.AddObject(argument);
        return true;
    }
}
} // namespace

int32_t SaturatingFloatToInt(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // Only values strictly between the two limits get here, so the cast is defined and cuts toward
    // zero: -2.7 gives -2.
    return static_cast<int32_t>(value);
}

ScriptingObjectPtr CallMethodWithArgument(ScriptingObjectPtr instance, const char* className,
                                          ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                          ScriptingExceptionPtr* exception, int32_t contextInstanceID)
{
    // Cleared first because several paths below return without invoking anything, and the caller
    // must not read an old exception then.
    if (exception != nullptr)
        *exception = nullptr;
    const int count = ScriptingMethodGetParamCount(method);
    ScriptingInvocation call(instance, method);
    call.logException = false;
    call.objectInstanceIDContextForException = contextInstanceID;
    // A method without parameters is called even when an argument was given; the argument is
    // dropped without a message.
    if (count == 0)
        return call.Invoke(exception);
    // Null counts as "no argument", so a method with one parameter cannot be called with null this
    // way; it gets the error instead.
    if (argument == nullptr)
    {
        ReportArgumentMismatch(method, className, "Calling function %s with no parameters but the function requires %d.",
                               count, contextInstanceID);
        return nullptr;
    }
    if (count > 1)
    {
        ReportArgumentMismatch(method, className, "Calling function %s with 1 parameter but the function requires %d.",
                               count, contextInstanceID);
        return nullptr;
    }
    // AddFittedArgument adds nothing when it returns false, and `call` is then abandoned in favour
    // of a new invocation.
    if (AddFittedArgument(call, ScriptingMethodGetParamType(method, 0), argument))
        return call.Invoke(exception);

    // Let the script side find a way (overloads, conversions the engine does not know).
    ScriptingMethodPtr invokeMember = CoreScriptingClasses::Get().setupCoroutine_InvokeMember;
    if (invokeMember == nullptr)
        return nullptr;
    // The helper receives the instance, the method's name and the raw argument instead of the
    // method handle, which leaves the choice of overload to the script side.
    ScriptingInvocation fallback(invokeMember);
    fallback.logException = false;
    fallback.AddObject(instance);
    fallback.AddString(ScriptingMethodGetName(method));
    fallback.AddObject(argument);
    return fallback.Invoke(exception);
}

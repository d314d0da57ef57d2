#pragma once
// The script runtime facade: the only engine code that touches the Tarvik runtime. Every other part of the
// scripting bridge reaches script objects, classes, methods, fields, strings, arrays, GC handles and
// exceptions through these free functions. Most forward to one runtime operation; the facade adds its own
// rules where the runtime's differ from what the engine needs (reference stores, UTF-8 text, method
// search, invocation through an argument block, playable checks).
//
// Rules common to all: null-safe operations give null, zero or false for a null input without asking the
// runtime; the others require non-null input. Script exceptions never leave an operation: they land in
// the caller's exception slot.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Tarvik/Call.h"

#include <cstddef>
#include <cstdint>

class Object;
class ScriptingArguments;
class Playable;
struct HPlayable;
class UTF16String;

// Method search flags of ScriptingClassFindMethod.
enum ScriptingMethodSearchFlags : int
{
    kScriptingMethodInstance = 1,
    kScriptingMethodStatic = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodThisClassOnly = 8,
};

// Element-type codes the runtime publishes (ScriptingTypeGetCode).
enum ScriptingTypeCode : int
{
    kScriptingTypeVoid = 0x01,
    kScriptingTypeBoolean = 0x02,
    kScriptingTypeChar = 0x03,
    kScriptingTypeI1 = 0x04,
    kScriptingTypeU1 = 0x05,
    kScriptingTypeI2 = 0x06,
    kScriptingTypeU2 = 0x07,
    kScriptingTypeI4 = 0x08,
    kScriptingTypeU4 = 0x09,
    kScriptingTypeI8 = 0x0a,
    kScriptingTypeU8 = 0x0b,
    kScriptingTypeR4 = 0x0c,
    kScriptingTypeR8 = 0x0d,
    kScriptingTypeString = 0x0e,
    kScriptingTypeValueType = 0x11,
    kScriptingTypeClass = 0x12,
    kScriptingTypeArray = 0x14,
    kScriptingTypeGenericInst = 0x15,
    kScriptingTypeI = 0x18,
    kScriptingTypeU = 0x19,
    kScriptingTypeObject = 0x1c,
    kScriptingTypeSzArray = 0x1d,
};

// Object layout the engine reads directly.
enum : size_t
{
    kScriptingObjectHeaderSize = 16,
    kScriptingStringLengthOffset = 16,
    kScriptingStringCharsOffset = 20,
    kScriptingArrayBoundsOffset = 16,
    kScriptingArrayLengthOffset = 24,
    kScriptingArrayDataOffset = 32,
};

// ---- Domain, threads, images ----
struct ScriptingDomainSettings
{
    const char* name = "";
    int argc = 0;
    const char* const* argv = nullptr;
    const char* configDirectory = "";
    const char* dataDirectory = "";
    const char* debuggerOptions = "";
};
// Resets the C locale to the environment's, starts the collector and creates the root domain (runtime
// version "v4.0.30319"); null when the runtime refuses, for instance while a root domain exists.
ScriptingDomainPtr ScriptingCreateRootDomain(const ScriptingDomainSettings& settings);
void ScriptingSetApplicationConfiguration(ScriptingDomainPtr domain, const char* text);
void ScriptingShutdownRootDomain(int exitCode);
// Opens an assembly by file name in the domain; null when no script module provides it.
ScriptingImagePtr ScriptingOpenAssembly(ScriptingDomainPtr domain, const char* fileName);
ScriptingDomainPtr GetScriptingDomain();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
bool ScriptingIsThreadAttached();
ScriptingImagePtr ScriptingCorlibImage();
// The image registered under an assembly file name; null when no script module registered it.
ScriptingImagePtr ScriptingImageFromFileName(const char* fileName);
int ScriptingImageGetClassCount(ScriptingImagePtr image);
ScriptingClassPtr ScriptingImageGetClassAt(ScriptingImagePtr image, int index);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);

// ---- Classes ----
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// Through the script assembly manager's table (MonoManager::GetScriptingClass); null while it does not exist.
ScriptingClassPtr ScriptingClassLookup(const char* assemblyFileName, const char* nameSpace, const char* name);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
int ScriptingTypeGetCode(ScriptingTypePtr type);
bool ScriptingTypeIsByRef(ScriptingTypePtr type);
bool ScriptingTypeIsOutParameter(ScriptingTypePtr type);
core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type);
// The full name in a heap block the caller frees with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
void ScriptingFree(void* block);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
// The integer class under an enum; null for other classes.
ScriptingClassPtr ScriptingClassGetEnumUnderlyingClass(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
int ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
int ScriptingClassGetValueSize(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr other);
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int dimensions);
// The offset of the engine's user-data slot inside a runtime class record, as the runtime reports it.
int32_t ScriptingGetClassUserDataOffset();
// Scripting start stores the runtime's offset here; engine types are read and written through it. Until
// then (-1) no class carries an engine type: storing one does nothing and reading one gives null.
void ScriptingSetClassUserDataOffset(int32_t offset);
int32_t ScriptingClassUserDataOffset();
// Stores the engine class record in the class's user-data slot.
void ScriptingClassSetEngineType(ScriptingClassPtr klass, const void* engineType);
const void* ScriptingClassGetEngineType(ScriptingClassPtr klass);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);

// ---- Class members ----
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out);
// One step of the method iterator; `state` starts at null. Null at the end.
ScriptingMethodPtr ScriptingClassIterateMethods(ScriptingClassPtr klass, void** state);
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out);
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
// Count -1 matches any parameter count; parameter types (when given and the count is above 0) are compared
// by identity in this class only; open generic methods are never returned; flags are the search flags.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int paramCount, int flags,
                                            const ScriptingTypePtr* paramTypes, bool* isInstance);
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int paramCount);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
int ScriptingFieldGetOffset(ScriptingFieldPtr field);

// ---- Custom attributes ----
ScriptingCustomAttrsPtr ScriptingCustomAttrsFromClass(ScriptingClassPtr klass);
ScriptingCustomAttrsPtr ScriptingCustomAttrsFromMethod(ScriptingMethodPtr method);
bool ScriptingCustomAttrsHas(ScriptingCustomAttrsPtr attrs, ScriptingClassPtr attributeClass);
ScriptingObjectPtr ScriptingCustomAttrsGet(ScriptingCustomAttrsPtr attrs, ScriptingClassPtr attributeClass);
ScriptingArrayPtr ScriptingCustomAttrsConstruct(ScriptingCustomAttrsPtr attrs);
void ScriptingCustomAttrsFree(ScriptingCustomAttrsPtr attrs);

// ---- Objects ----
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingObjectNewAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
// Runs the parameterless constructor on an existing object; false when it did not complete.
bool ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
void* ScriptingObjectUnbox(ScriptingObjectPtr boxed);
ScriptingObjectPtr ScriptingObjectBox(ScriptingClassPtr valueClass, const void* value);
// The native object a wrapper keeps in its first field after the header; null wrapper gives null.
void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr wrapper);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, void* native);
// Calls the method with the block's arguments; with `convert` the arguments are objects that the runtime
// converts to the parameter types. The exception slot is cleared first; on an exception the result is null.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, void* target, const ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception, bool convert);
// The same without conversion, given the block's argument pointers: inline, so that a prepared call costs
// little more than the call wrapper's own call.
// The parameter count from the method record's head (0 for null), without a call.
inline int ScriptingMethodGetParamCountInline(ScriptingMethodPtr method)
{
    return method != nullptr ? reinterpret_cast<const Tarvik::detail::MethodHead*>(method)->m_paramCount : 0;
}

inline ScriptingObjectPtr ScriptingMethodInvokeArguments(ScriptingMethodPtr method, void* target,
                                                         void* const* arguments, ScriptingExceptionPtr* exception)
{
    return reinterpret_cast<ScriptingObjectPtr>(
        Tarvik::InvokeInline(reinterpret_cast<const Tarvik::Method*>(method), target, arguments,
                             reinterpret_cast<Tarvik::Exception**>(exception)));
}
// The same through the runtime's out-of-line invoke, for the calls that are not ready at once.
inline ScriptingObjectPtr ScriptingMethodInvokeArgumentsOutOfLine(ScriptingMethodPtr method, void* target,
                                                                  void* const* arguments,
                                                                  ScriptingExceptionPtr* exception)
{
    return reinterpret_cast<ScriptingObjectPtr>(Tarvik::Invoke(reinterpret_cast<const Tarvik::Method*>(method), target,
                                                               arguments,
                                                               reinterpret_cast<Tarvik::Exception**>(exception)));
}

// ---- Strings ----
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewLen(const char* utf8, size_t byteCount);
ScriptingStringPtr ScriptingStringNewUTF16(const uint16_t* units, int length);
int ScriptingStringGetLength(ScriptingStringPtr string);
const uint16_t* ScriptingStringGetChars(ScriptingStringPtr string);
// UTF-8 under the label "String"; a null string gives empty text. Up to 499 units convert on the stack,
// longer strings in one "TempAlloc" block of 4 bytes per unit.
core::string ScriptingStringToUtf8(ScriptingStringPtr string);
core::string ScriptingStringToUtf8Inline(const ScriptingStringPtr* slot);
// Points the text at the string's units without owning them (null or empty gives empty text).
void BorrowScriptString(UTF16String& text, ScriptingStringPtr string);

// ---- Arrays ----
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int64_t length);
inline void* ScriptingArrayElementPtr(ScriptingArrayPtr array, int32_t elementSize, int64_t index)
{
    return reinterpret_cast<char*>(array) + kScriptingArrayDataOffset + static_cast<int64_t>(elementSize) * index;
}
inline int ScriptingArrayLengthUnchecked(ScriptingArrayPtr array)
{
    return static_cast<int>(
        *reinterpret_cast<const uint64_t*>(reinterpret_cast<const char*>(array) + kScriptingArrayLengthOffset));
}
inline int ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array == nullptr ? 0 : ScriptingArrayLengthUnchecked(array);
}
inline int ScriptingArrayLengthOrZero(ScriptingArrayPtr array)
{
    return ScriptingArrayLength(array);
}

// ---- References and the collector ----
struct ScriptingObjectRef
{
    // A slot on the calling thread's own stack needs a plain write and any other slot the runtime's store
    // with the collector's write barrier. This runtime's collector is neither incremental nor generational:
    // its barrier store is the plain write too (Tarvik::StoreReference), so every slot takes that one write
    // inline and the stack test, a thread-local read and two comparisons per store, is left out.
    static void Store(ScriptingObjectPtr* slot, ScriptingObjectPtr object) { *slot = object; }
    static ScriptingObjectPtr Get(const ScriptingObjectPtr* slot) { return *slot; }
};
// Raw runtime handles (32-bit values widened to 64 bits; ~0 is empty).
uint64_t ScriptingGCHandleNewWeak(ScriptingObjectPtr object);
uint64_t ScriptingGCHandleNewStrong(ScriptingObjectPtr object);
void ScriptingGCCollect();
// Runs the finalizers of collected objects; main thread only.
void ScriptingRunPendingFinalizers();
bool ScriptingGCCollectALittle();
size_t ScriptingGCGetUsedSize();
size_t ScriptingGCGetHeapSize();
bool ScriptingGCIsIncremental();
void ScriptingGCSetTimeSlice(int64_t nanoseconds);
int64_t ScriptingGCGetTimeSlice();

// Liveness walk: hands the live objects of a filter class, in batches, to a callback.
typedef void (*ScriptingLivenessBatchCallback)(ScriptingObjectPtr* objects, int count, void* userData);
typedef void (*ScriptingLivenessWorldCallback)(void* userData);
struct ScriptingLivenessState;
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int batchCapacity,
                                               ScriptingLivenessBatchCallback onBatch, void* userData,
                                               ScriptingLivenessWorldCallback onEnd,
                                               ScriptingLivenessWorldCallback onBegin);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// ---- Exceptions ----
// Hands the exception to the runtime, which unwinds into the calling script code; does not return.
[[noreturn]] void RaiseScriptingException(ScriptingExceptionPtr exception);
// An exception of a core-library class with a message; null when the class is not an exception class.
ScriptingExceptionPtr ScriptingExceptionNew(ScriptingClassPtr klass, const char* message);
ScriptingExceptionPtr ScriptingArgumentNullExceptionNew(const char* parameterName);
// The exception's message as scripts read it (Exception.Message); null exception gives null.
ScriptingStringPtr ScriptingExceptionGetMessage(ScriptingExceptionPtr exception);

// ---- Log stack traces ----
// The log core's script stack-trace callback: asks ZorvaEngine.StackTraceUtility.ExtractStackTrace for the
// current script stack on attached threads. Failures go to the plain console, never into the log, so that
// producing an entry's trace cannot recurse into the log system; the texts then stay as they were.
void ExtractLogStackTrace(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                          int errorNumber, core::string& file, int& line, uint32_t mode, int instanceID);

// ---- Task delays ----
// Under the time manager's fixed frame step: the runtime's task delays count on its stepped clock and fall due
// on the main thread as each frame begins, never on the timer thread's wall clock, so that a frame's waits end
// on the same frame on any machine. false puts the monotonic clock back. Before any delay starts: a delay
// started on one clock is never due on the other.
void ScriptingSetTaskDelaysOnFrameClock(bool onFrameClock);

// ---- Playable handles ----
// Valid when the handle reaches a live playable or is the null handle; otherwise an argument exception
// goes into the slot (when given) and the answer is false.
bool ValidatePlayableHandle(const HPlayable& handle, ScriptingExceptionPtr* exception);
// The same, refusing the null handle with an argument-null exception.
bool ValidatePlayableHandleNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception);
// The System.Type of the script class the playable reports; null when the handle is refused.
ScriptingObjectPtr GetPlayableHandleType(const HPlayable& handle, ScriptingExceptionPtr* exception);
// The director installs how a playable names its script class; until then playables report none.
void SetPlayableScriptClassQuery(ScriptingClassPtr (*query)(const Playable* playable));

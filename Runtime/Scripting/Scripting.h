#pragma once
// Script exceptions seen from the engine: reporting one that reached native code (through the scripts' own
// debug handler first, else as an exception log entry), the creators and raisers that internal calls use to
// report misuse to scripts, and helpers for reading and writing script arrays and recognising the core
// library's collection classes.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdarg>
#include <cstdint>

// Message texts are cut at this many bytes, terminator included.
constexpr int kScriptingExceptionMessageCapacity = 5120;

struct ScriptingExceptionInfo
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace;
    int errorNumber = 0;
    core::string file;
    int line = 0;
};

// True when the scripts' debug handler took the exception; otherwise one exception entry is posted (mode
// 0x420100) with the context's instance ID. A handler's own exception is logged natively, never handed back.
bool LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix,
                           bool forwardFlag);
void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
void PostprocessScriptingStackTrace(const char* stackTrace, core::string& output);

// Creators: the exception is returned, not raised.
ScriptingExceptionPtr CreateExceptionFromName(const char* nameSpace, const char* className, const char* format,
                                              va_list args);
ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException();
ScriptingExceptionPtr CreateNullReferenceExceptionWithMessage(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
// ZorvaEngine.ZorvaException from "ZorvaEngine.CoreModule.dll"; System.Exception while that is not loaded.
ScriptingExceptionPtr CreateZorvaExceptionV(const char* format, va_list args);
ScriptingExceptionPtr CreateZorvaException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Raisers: the runtime unwinds into the calling script; they do not return.
[[noreturn]] void RaiseException(const char* nameSpace, const char* className, const char* format, va_list args);
[[noreturn]] void RaiseSystemException(const char* className, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseNullReferenceExceptionWithMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseZorvaException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The object when not null; else raises a null-reference exception reading "(null)".
ScriptingObjectPtr RaiseIfNull(ScriptingObjectPtr object);

// Arrays of references and of 8-byte elements.
void ScriptingArraySetRef(ScriptingArrayPtr array, int index, ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, int index);
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int index);
void* ScriptingArrayFirstElement(ScriptingArrayPtr array);
ScriptingArrayPtr ScriptingArrayFromRefs(const ScriptingObjectPtr* references, int count,
                                         ScriptingClassPtr elementClass);
// The core library's generic List`1 and Dictionary`2 (instances included).
bool IsSystemListClass(ScriptingClassPtr klass);
bool IsSystemDictionaryClass(ScriptingClassPtr klass);
// A list's backing array: its field at offset 16; null for other classes.
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
core::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field);

// ---- Object operations behind the core script calls ----
class GameObject;
class MonoBehaviour;
class Object;

// Calls the method of that name, with the value as its argument, on each script component of an active game
// object; true when at least one had it. A receiver destroying the game object ends the walk (true).
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
bool SendScriptingMessage(GameObject& gameObject, const core::string& methodName, ScriptingObjectPtr value);
// Object.Destroy: behaviours are disabled at once for a delay of 0 or less; the destruction itself runs in
// the delayed calls.
void DestroyObjectFromScripting(int32_t instanceID, float delaySeconds);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exceptionOut);
// Mode 1 (FindObjectsOfType): live scene objects only; mode 2 (FindObjectsOfTypeAll): everything.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode);
// The object when loaded, else loaded by instance ID.
Object* InstanceIDToObjectLoaded(int32_t instanceID);

// Method timers of script components (MonoBehaviour.Invoke and its kin).
void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delaySeconds, float repeatRateSeconds);
void CancelInvoke(MonoBehaviour& behaviour, const char* methodName);
void CancelInvokeAll(MonoBehaviour& behaviour);
bool IsInvokingAll(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* methodName);

// Scriptable objects: their native host is a MonoBehaviour without game object.
// A script object built by script code's own constructor gets its host here: warned about (it should come
// from CreateInstance), attached, reset and awoken. Nothing happens when it has a host already.
void CreateScriptableObjectFromScript(ScriptingObjectPtr instance);
// A new host with a new instance of the Type's class (its constructor runs); with `initialise` it is reset
// and awoken. Null for a Type without class, or when the class gives no instance (its host is dropped).
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool initialise);

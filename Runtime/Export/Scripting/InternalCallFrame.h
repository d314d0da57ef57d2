#pragma once
// The frame every native end of an internal call is written in: reference slots for the script values it
// keeps, a string holder that converts once, in-place views of plain arrays, the native peer behind a
// script object (or the exception for a missing one), result conversion, and the exception slot, which is
// raised only after every holder of the call has let go of its memory.
//
// A binding (one implementation and one registration function per call; its function type is declared in
// the bindings header, so the script side calls through exactly that type):
//
//     ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name_)
//     {
//         return RunInternalCall([&](ScriptingExceptionPtr& exception) -> ScriptingObjectPtr {
//             ScriptingStringArgument name(name_);           // converted on first use, freed on leaving
//             ...
//         });                                                // a stored exception is raised here
//     }
//     void GameObject_CUSTOM_set_layer(ScriptingObjectPtr self, int32_t layer)
//     {
//         // Checked self: the body runs only for a live object; a missing one raises after the frame.
//         RunCheckedInternalCall<GameObject>(self, [&](GameObject& gameObject, ScriptingExceptionPtr&) { ... });
//     }
//     DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GameObject, Find)  // Register_ZorvaEngine_GameObject_Find
//
// Converting form (nothing held yet): PeerOrRaise<T>(slot) raises at once. Unchecked form: pass the instance ID
// (GetInstanceIDFromScriptingWrapper) or the peer as it is. Structures travel by address (the _Injected calls).
//
// The registration function is then called from RegisterAllInternalCalls at the class's place.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class Object;

// One pointer-sized cell holding a script reference for the length of a call. It starts null and is
// written only through the reference store.
class ScriptingReferenceSlot
{
public:
    ScriptingReferenceSlot() = default;
    explicit ScriptingReferenceSlot(ScriptingObjectPtr value) { Set(value); }
    ScriptingReferenceSlot(const ScriptingReferenceSlot&) = delete;
    ScriptingReferenceSlot& operator=(const ScriptingReferenceSlot&) = delete;

    ScriptingObjectPtr Get() const { return ScriptingObjectRef::Get(&m_Object); }
    void Set(ScriptingObjectPtr value) { ScriptingObjectRef::Store(&m_Object, value); }
    bool IsNull() const { return Get() == nullptr; }
    // The native peer (first field of a ZorvaEngine.Object); null for a null object or one whose peer is gone.
    void* GetCachedPtr() const { return ScriptingObjectGetCachedPtr(Get()); }

private:
    ScriptingObjectPtr m_Object = nullptr;
};

// Nullable form: the native object behind the slot's object, or null when it is missing or gone.
template <class T = Object> T* PeerOrNull(const ScriptingReferenceSlot& slot)
{
    return static_cast<T*>(static_cast<Object*>(slot.GetCachedPtr()));
}

// Converting form: the native object behind the slot's object, or System.NullReferenceException (empty
// message) raised at once. Only where nothing that needs freeing is held yet.
template <class T = Object> T& PeerOrRaise(const ScriptingReferenceSlot& slot)
{
    void* peer = slot.GetCachedPtr();
    if (peer == nullptr)
        RaiseNullReferenceException();
    return *static_cast<T*>(static_cast<Object*>(peer));
}

// Checked form: the native object, or null with System.NullReferenceException (empty message) stored in the
// exception slot for the frame to raise.
template <class T = Object> T* CheckedPeer(const ScriptingReferenceSlot& slot, ScriptingExceptionPtr& exception)
{
    void* peer = slot.GetCachedPtr();
    if (peer == nullptr)
    {
        exception = CreateNullReferenceException();
        return nullptr;
    }
    return static_cast<T*>(static_cast<Object*>(peer));
}

// Script objects that own a native record other than an engine object keep its address in their first
// field: null with System.ArgumentNullException ("_zorva_self") in the slot for a null object or address.
template <class T> T* CheckedNativeRecord(const ScriptingReferenceSlot& slot, ScriptingExceptionPtr& exception)
{
    void* record = slot.GetCachedPtr();
    if (record == nullptr)
        exception = CreateArgumentNullException("_zorva_self");
    return static_cast<T*>(record);
}

// One script string argument. Its UTF-8 text is made on first use only (up to 499 UTF-16 units without a
// heap block) and freed when the holder goes. A null string is never converted.
class ScriptingStringArgument
{
public:
    explicit ScriptingStringArgument(ScriptingStringPtr string) : m_String(string) {}
    ScriptingStringArgument(const ScriptingStringArgument&) = delete;
    ScriptingStringArgument& operator=(const ScriptingStringArgument&) = delete;

    bool IsNull() const { return m_String.IsNull(); }
    // For routines that take an engine string: a null string gives empty text.
    const core::string& ToUtf8();
    // For routines that take a C string: null for a null string.
    const char* ToCStringOrNull() { return IsNull() ? nullptr : ToUtf8().c_str(); }

private:
    ScriptingReferenceSlot m_String;
    bool m_Converted = false;
    core::string m_Text;
};

// One script array of plain elements (bytes, 8- or 16-byte values), read in place: the engine array is
// pointed at the elements without a copy. A null array and an empty one give an empty view with no data.
template <class T> class ScriptingArrayArgument
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain elements are viewed in place");

public:
    explicit ScriptingArrayArgument(ScriptingArrayPtr array) : m_Array(array) {}

    bool IsNull() const { return m_Array.IsNull(); }
    int Length() const { return ScriptingArrayLength(m_Array.Get()); }
    // Frees the engine array's own block (when it has one), then points it at the elements.
    void ViewInto(dynamic_array<T>& view) const
    {
        int length = Length();
        T* first = length == 0 ? nullptr : static_cast<T*>(ScriptingArrayElementPtr(m_Array.Get(), sizeof(T), 0));
        view.assign_external(first, first + length);
    }
    // Where the engine needs the array: null, with System.ArgumentNullException naming the parameter in the
    // slot, when it is missing.
    bool Require(const char* parameterName, ScriptingExceptionPtr& exception) const
    {
        if (!IsNull())
            return true;
        exception = CreateArgumentNullException(parameterName);
        return false;
    }

private:
    ScriptingReferenceSlot m_Array;
};

// A script array of engine objects as a temporary native array: the native object behind each element in
// index order (null for a null element or one whose peer is gone); freed when the holder goes.
class ScriptingObjectArrayArgument
{
public:
    explicit ScriptingObjectArrayArgument(ScriptingArrayPtr array);

    dynamic_array<Object*>& Natives() { return m_Natives; }
    // Writes every native entry back into the script array at its index, as its wrapper (null for null).
    void WriteBack() const;

private:
    ScriptingReferenceSlot m_Array;
    dynamic_array<Object*> m_Natives;
};

// ---- Results ----
// The script object of an engine object: its wrapper, made when it has none; null for null.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
ScriptingStringPtr ScriptingStringResult(const core::string& text);
// A new array of an engine value type (found by namespace and class name in "ZorvaEngine.CoreModule.dll")
// holding a copy of the elements; null with System.ArgumentException "Cannot unmarshal. No scripting class
// type for element!" in the slot when the class is missing. Empty, never null, for no elements.
ScriptingArrayPtr ScriptingValueArrayResult(const char* nameSpace, const char* className, const void* elements,
                                            size_t elementSize, size_t count, ScriptingExceptionPtr& exception);
ScriptingArrayPtr ScriptingStringArrayResult(const core::string* strings, size_t count);
// A new array of the element class holding each object's wrapper.
ScriptingArrayPtr ScriptingWrapperArrayResult(Object* const* objects, size_t count, ScriptingClassPtr elementClass);

// ---- The frame ----
// Raises the exception in the slot, if any; never while the call still holds memory of its own.
inline void RaiseIfPending(ScriptingExceptionPtr exception)
{
    if (exception != nullptr)
        RaiseScriptingException(exception);
}

// Runs the body with a fresh exception slot. The body's holders end with it; then the slot is raised.
template <class Body> auto RunInternalCall(Body&& body)
{
    ScriptingExceptionPtr exception = nullptr;
    using Result = std::invoke_result_t<Body&, ScriptingExceptionPtr&>;
    if constexpr (std::is_void_v<Result>)
    {
        body(exception);
        RaiseIfPending(exception);
    }
    else
    {
        Result result = body(exception);
        RaiseIfPending(exception);
        return result;
    }
}

// The checked form as a whole call: the body runs with the native object (a T) and the exception slot only
// when the self object is alive; otherwise System.NullReferenceException is raised after the frame.
template <class T, class Result = void, class Body> Result RunCheckedInternalCall(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            T* native = CheckedPeer<T>(self, exception);
            if (native == nullptr)
                return Result();
            return body(*native, exception);
        });
}

// A registration function: enters the bare name and the native end, nothing else.
#define DEFINE_INTERNAL_CALL_REGISTRATION(RegistrationFunction, FunctionType, Name, Implementation)                    \
    void RegistrationFunction()                                                                                        \
    {                                                                                                                  \
        ScriptingApi::AddInternalCall<FunctionType>(Name, &Implementation);                                            \
    }
// The same for a class of the "ZorvaEngine" namespace, by the naming of the bindings: the function type
// Class_Member_Function, the native end Class_CUSTOM_Member and Register_ZorvaEngine_Class_Member.
#define DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Class, Member)                                                         \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_##Class##_##Member, Class##_##Member##_Function,            \
                                      "ZorvaEngine." #Class "::" #Member, Class##_CUSTOM_##Member)

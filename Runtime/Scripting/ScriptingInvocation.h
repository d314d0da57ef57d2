#pragma once
// One prepared call from engine code into a script method: the method, the target, a fixed block of up to
// twelve typed arguments and how a script exception is reported. Built on the caller's stack, filled and
// run; nothing in it allocates (a UTF-8 string argument allocates only its script string).

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <cstring>

class ScriptingArguments
{
public:
    static constexpr int kMaxArgs = 12;

    enum Kind : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kDouble = 3,
        kString = 4,
        kObject = 5,
        kStruct = 6,
        kArray = 7,
        kEnum = 8,
        kInt64 = 9,
        kIntPtr = 10,
        kUInt64 = 11,
        kOutReference = 12,
    };

    // The argument pointers past the count are cleared at the call, and only those the method's parameters
    // read (ClearPointersReadBy): a call with all its arguments stores nothing more than they do.
    ScriptingArguments() : m_Count(0) {}
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    // Each appends at the current count. A thirteenth argument is refused with an error and not added.
    // Inline: a call site fills its block with a few stores.
    void AddBoolean(bool value)
    {
        if (Reserve())
            AddValue(kBoolean, static_cast<uint8_t>(value ? 1 : 0));
    }
    void AddInt(int32_t value)
    {
        if (Reserve())
            AddValue(kInt, value);
    }
    void AddFloat(float value)
    {
        if (Reserve())
            AddValue(kFloat, value);
    }
    void AddDouble(double value)
    {
        if (Reserve())
            AddValue(kDouble, value);
    }
    void AddString(const char* utf8);
    void AddString(ScriptingStringPtr string) { AddReference(kString, string); }
    void AddObject(ScriptingObjectPtr object) { AddReference(kObject, object); }
    // The bytes are not copied: they must outlive the call.
    void AddStruct(void* value) { AddAddress(kStruct, value); }
    void AddArray(ScriptingArrayPtr array) { AddReference(kArray, array); }
    void AddEnum(int32_t value)
    {
        if (Reserve())
            AddValue(kEnum, value);
    }
    void AddInt64(int64_t value)
    {
        if (Reserve())
            AddValue(kInt64, value);
    }
    void AddIntPtr(void* value)
    {
        if (Reserve())
            AddValue(kIntPtr, value);
    }
    void AddUInt64(uint64_t value)
    {
        if (Reserve())
            AddValue(kUInt64, value);
    }
    // The callee stores an object into the caller's variable.
    void AddOutReference(ScriptingObjectPtr* variable) { AddAddress(kOutReference, variable); }

    int GetCount() const { return m_Count; }
    Kind GetKindAt(int index) const { return static_cast<Kind>(m_Kinds[index]); }
    // The first count pointers; the rest are null only once ClearPointersReadBy has run.
    void* const* GetArgumentPointers() const { return m_Arguments; }
    // A method with more parameters than the count reads null for each missing argument.
    void ClearPointersReadBy(ScriptingMethodPtr method)
    {
        const int read = ScriptingMethodGetParamCountInline(method);
        if (read > m_Count) [[unlikely]]
            ClearPointersUpTo(read);
    }
    bool GetBooleanAt(int index) const { return m_Values[index].bytes[0] == 1; }
    // Trims the count to the method's parameter count when it is smaller; returns the parameter count.
    int AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const;

private:
    union Value
    {
        uint8_t bytes[8];
        int32_t i32;
        float f32;
        double f64;
        int64_t i64;
        uint64_t u64;
        void* pointer;
    };

    bool Reserve()
    {
        if (m_Count < kMaxArgs) [[likely]]
            return true;
        ReportTooManyArguments();
        return false;
    }
    [[gnu::cold]] static void ReportTooManyArguments();
    [[gnu::cold]] void ClearPointersUpTo(int count);
    // The value into the low bytes of its slot, the slot's address into the argument array.
    template <class T> void AddValue(Kind kind, T value)
    {
        Value& slot = m_Values[m_Count];
        std::memcpy(slot.bytes, &value, sizeof(T));
        m_Arguments[m_Count] = &slot;
        m_Kinds[m_Count++] = static_cast<uint8_t>(kind);
    }
    template <class Reference> void AddReference(Kind kind, Reference reference)
    {
        if (!Reserve())
            return;
        ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(&m_Arguments[m_Count]),
                                  reinterpret_cast<ScriptingObjectPtr>(reference));
        m_Kinds[m_Count++] = static_cast<uint8_t>(kind);
    }
    void AddAddress(Kind kind, void* address)
    {
        if (!Reserve())
            return;
        m_Arguments[m_Count] = address;
        m_Kinds[m_Count++] = static_cast<uint8_t>(kind);
    }
    void CopyFrom(const ScriptingArguments& other);

    Value m_Values[kMaxArgs];
    void* m_Arguments[kMaxArgs];
    // The count, then a byte per kind: a two-argument call's count and kinds go in with one 4-byte store.
    int16_t m_Count;
    uint8_t m_Kinds[kMaxArgs];
};

class ScriptingInvocation : public ScriptingArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method_) : method(method_) {}
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method_) : method(method_) { SetObject(target); }
    // The first method of that name, any parameter count, on the object's class or a base class.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    // Runs the call. The slot receives the script exception or null; on an exception the result is null
    // and, while logException is set, the exception is reported against the context object.
    // Inline at each call site, so that a call's stores and tests fold with its adds.
    [[gnu::always_inline]] ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception = nullptr,
                                                     bool convertArguments = false)
    {
        ScriptingExceptionPtr local = nullptr;
        ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
        void* target = object != nullptr ? static_cast<void*>(object) : targetAddress;
        auto* callee = reinterpret_cast<const Tarvik::Method*>(method);
        // A ready method with exactly the given arguments is called at once; any other call clears the
        // pointers its parameters read past the count first. The slot's address is handed to no call, so
        // that a caller's own slot stays out of the callee's reach and its clearing and test fold.
        if (!convertArguments && Tarvik::IsReadyCallWith(callee, target, GetCount())) [[likely]]
        {
            ScriptingObjectPtr result = reinterpret_cast<ScriptingObjectPtr>(
                Tarvik::CallReady(callee, target, GetArgumentPointers(), reinterpret_cast<Tarvik::Exception**>(slot)));
            if (*slot == nullptr) [[likely]]
                return result;
        }
        else
        {
            ClearPointersReadBy(method);
            ScriptingExceptionPtr raised = nullptr;
            ScriptingObjectPtr result =
                convertArguments
                    ? ScriptingMethodInvoke(method, target, *this, &raised, true)
                    : ScriptingMethodInvokeArgumentsOutOfLine(method, target, GetArgumentPointers(), &raised);
            *slot = raised;
            if (raised == nullptr)
                return result;
        }
        ReportException(*slot);
        return nullptr;
    }
    // False on an exception, else the first byte of the boxed result.
    bool InvokeBool(ScriptingExceptionPtr* exception = nullptr);
    int32_t InvokeInt(ScriptingExceptionPtr* exception = nullptr);
    // Logs "Failed to call function because it was null" for a missing method; false also when the
    // argument count differs from the parameter count.
    bool Check() const;
    // Null when Check fails, else Invoke without converting arguments.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception = nullptr);
    int AdjustArgumentsToMatchMethod() { return ScriptingArguments::AdjustArgumentsToMatchMethod(method); }

    void SetObject(ScriptingObjectPtr target) { ScriptingObjectRef::Store(&object, target); }

    // First, right after the argument block: the context and the flag go in with one store.
    int32_t objectInstanceIDContextForException = 0;
    bool logException = true;
    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr object = nullptr;
    // A value-type target when object is null (an unboxed enumerator value).
    void* targetAddress = nullptr;

private:
    void ReportException(ScriptingExceptionPtr exception) const;
};

// Method lookups by name.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr FindMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* name);
ScriptingMethodPtr FindMethodWithFlags(ScriptingClassPtr klass, const char* name, int flags);
// The class and its bases one at a time, stopping at stopClass.
ScriptingMethodPtr FindMethodBetween(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr FindFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Construction with exceptions reported through LogScriptingException.
void RunDefaultConstructorLogged(ScriptingObjectPtr object);
ScriptingObjectPtr NewObjectConstructedLogged(ScriptingClassPtr klass);

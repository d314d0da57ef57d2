#include "Tarvik/Invoke.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Equality.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cxxabi.h>

#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <new>
#include <string>
#include <vector>

namespace Tarvik
{

namespace
{
// A boxed value: the header, then the value. Its class is the value's class.
//
// System.Object's virtual members reach the value type's own Equals, GetHashCode and ToString when it
// declares them: the class's adjusting entries (BoxedEntries, filled at registration from the C++ members)
// take the address of the value (the box plus its header), so the member reads the same fields as on the
// unboxed value. Without them the box compares, hashes and prints its bytes.
class BoxedValue final : public Object
{
public:
    explicit BoxedValue(UninitTag tag) : Object(tag) {}

    const void* Value() const { return reinterpret_cast<const char*>(this) + 16; }
    std::size_t Size() const { return static_cast<std::size_t>(GetClass()->ValueSize()); }

    bool Equals(Object* other) override
    {
        if (auto equals = GetClass()->Boxed().equals)
            return equals(Value(), other);
        return other != nullptr && other->GetClass() == GetClass() &&
               std::memcmp(Value(), static_cast<BoxedValue*>(other)->Value(), Size()) == 0;
    }
    int32_t GetHashCode() override
    {
        if (auto hash = GetClass()->Boxed().getHashCode)
            return hash(Value());
        return detail::HashBytes(Value(), Size());
    }
    String* ToString() override;
};

template <class T> T Read(const void* value)
{
    T v;
    std::memcpy(&v, value, sizeof(T));
    return v;
}

// Numbers read as the class library's ToString() gives them: the general format in the current culture.
String* BoxedValue::ToString()
{
    if (auto toString = GetClass()->Boxed().toString)
        return toString(Value());
    const void* v = Value();
    const NumberFormat& culture = CurrentNumberFormat();
    std::string text;
    switch (GetClass()->Code())
    {
    case TypeCode::Boolean:
        return String::New(*static_cast<const uint8_t*>(v) != 0 ? "True" : "False");
    case TypeCode::Char:
        return String::NewUtf16(static_cast<const char16_t*>(v), 1);
    case TypeCode::I1:
        AppendGeneral(culture, int64_t{Read<int8_t>(v)}, text);
        break;
    case TypeCode::U1:
        AppendGeneral(culture, uint64_t{Read<uint8_t>(v)}, text);
        break;
    case TypeCode::I2:
        AppendGeneral(culture, int64_t{Read<int16_t>(v)}, text);
        break;
    case TypeCode::U2:
        AppendGeneral(culture, uint64_t{Read<uint16_t>(v)}, text);
        break;
    case TypeCode::I4:
        AppendGeneral(culture, int64_t{Read<int32_t>(v)}, text);
        break;
    case TypeCode::U4:
        AppendGeneral(culture, uint64_t{Read<uint32_t>(v)}, text);
        break;
    case TypeCode::I8:
    case TypeCode::I:
        AppendGeneral(culture, Read<int64_t>(v), text);
        break;
    case TypeCode::U8:
    case TypeCode::U:
        AppendGeneral(culture, Read<uint64_t>(v), text);
        break;
    case TypeCode::R4:
        AppendGeneral(culture, Read<float>(v), text);
        break;
    case TypeCode::R8:
        AppendGeneral(culture, Read<double>(v), text);
        break;
    default:
        return String::New(GetClass()->FullName());
    }
    return String::New(std::string_view(text));
}

// Guards the initialisation states; never held while a static constructor runs, so that a constructor may
// take the engine's locks (loading a shader, say) while another thread holding them creates objects.
std::recursive_mutex& ClassInitMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
// Signalled whenever a static constructor finishes.
std::condition_variable_any& ClassInitFinished()
{
    static std::condition_variable_any finished;
    return finished;
}
// The constructors running now with their threads, and the class each waiting thread waits for.
struct RunningInitialization
{
    Class* klass;
    std::thread::id thread;
};
std::vector<RunningInitialization>& RunningInitializations()
{
    static std::vector<RunningInitialization> running;
    return running;
}
std::vector<std::pair<std::thread::id, Class*>>& WaitingInitializations()
{
    static std::vector<std::pair<std::thread::id, Class*>> waiting;
    return waiting;
}
// Whether waiting for klass would close a cycle of threads each inside a static constructor the next one
// waits for; the runtime then lets this thread go on with the class as it is, as a recursive use does.
bool WaitWouldDeadlock(Class* klass, std::thread::id self)
{
    for (size_t steps = 0; klass != nullptr && steps <= RunningInitializations().size(); ++steps)
    {
        std::thread::id runner;
        for (const RunningInitialization& r : RunningInitializations())
            if (r.klass == klass)
                runner = r.thread;
        if (runner == self)
            return true;
        klass = nullptr;
        for (const auto& [thread, awaited] : WaitingInitializations())
            if (thread == runner)
                klass = awaited;
    }
    return false;
}

// Exceptions of failed static constructors, reported again on every later use.
std::vector<std::pair<Class*, GCHandle>>& FailedInitializations()
{
    static std::vector<std::pair<Class*, GCHandle>> failed;
    return failed;
}

Exception* NativeFailure(const char* what)
{
    return New<Exception>(String::New(std::string("native exception: ") + what));
}

bool SameSignature(const Method* a, const Method* b)
{
    if (a->ParamCount() != b->ParamCount())
        return false;
    for (int32_t i = 0; i < a->ParamCount(); ++i)
    {
        if (a->ParamType(i) != b->ParamType(i))
            return false;
    }
    return true;
}
} // namespace

Object* detail::ConstructBoxed(void* memory)
{
    return ::new (memory) BoxedValue(UninitTag{});
}

// ---- Invocation ----

Object* detail::NullTargetCall()
{
    ThrowNullReference();
}

Exception* detail::CaughtException()
{
    try
    {
        throw;
    }
    catch (const ThrownException& e)
    {
        return e.Get();
    }
    catch (abi::__forced_unwind&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return New<OutOfMemoryException>();
    }
    catch (const std::exception& e)
    {
        return NativeFailure(e.what());
    }
    catch (...)
    {
        return NativeFailure("unknown");
    }
}

namespace
{
using detail::CaughtException;

// The call wrapper inside the handler's reach and nothing else: a handler needs only the slot kept. A null
// slot (the caller does not want the exception) is cleared by nobody and the exception dropped.
[[gnu::always_inline]] inline Object* CallCatching(Invoker invoker, const Method* method, void* target,
                                                   void* const* args, Exception** slot)
{
    try
    {
        return invoker(method, target, args);
    }
    catch (...)
    {
        Exception* caught = CaughtException();
        if (slot != nullptr)
            *slot = caught;
    }
    return nullptr;
}

// Everything but a ready call: the null and generic checks, class initialisation and the target check
// against a base class.
[[gnu::noinline]] Object* InvokeChecked(const Method* method, void* target, void* const* args, Exception** exception)
{
    Exception* local = nullptr;
    Exception** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    try
    {
        if (method == nullptr)
            Throw<ArgumentNullException>("method");
        const Invoker invoker = method->GetInvoker();
        if (invoker == nullptr)
            Throw<InvalidOperationException>("Late bound operations cannot be performed on types or methods for which "
                                             "ContainsGenericParameters is true.");
        Class* klass = method->GetClass();
        if (method->InitializesClass())
            EnsureClassInitialized(klass);
        else if (method->ChecksTarget() && target != nullptr)
        {
            Class* targetClass = static_cast<Object*>(target)->GetClass();
            if (targetClass != klass && !targetClass->IsSubclassOf(klass))
                Throw<InvalidCastException>(); // the target is not an instance of the method's class
        }
    }
    catch (...)
    {
        *slot = CaughtException();
        return nullptr;
    }
    return CallCatching(method->GetInvoker(), method, target, args, slot);
}
} // namespace

Object* Invoke(const Method* method, void* target, void* const* args, Exception** exception)
{
    // The common case, with no call before the wrapper's: a method with a wrapper, no class initialisation,
    // and a target of exactly the method's class (or none to check).
    if (method == nullptr || method->NeedsSlowCall() ||
        (method->ChecksTarget() && target != nullptr && static_cast<Object*>(target)->GetClass() != method->GetClass()))
        return InvokeChecked(method, target, args, exception);
    if (exception != nullptr)
        *exception = nullptr;
    return CallCatching(method->GetInvoker(), method, target, args, exception);
}

Object* InvokeOnObject(const Method* method, Object* target, void* const* args, Exception** exception)
{
    if (method == nullptr || method->IsStatic() || !method->GetClass()->IsValueType())
        return Invoke(method, target, args, exception);
    Exception* local = nullptr;
    Exception** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    if (target == nullptr)
        *slot = New<NullReferenceException>();
    else if (target->GetClass() != method->GetClass())
        *slot = New<InvalidCastException>();
    if (*slot != nullptr)
        return nullptr;
    return Invoke(method, Unbox(target), args, slot);
}

Object* InvokeConverted(const Method* method, void* target, Object* const* args, int32_t count, Exception** exception)
{
    Exception* local = nullptr;
    Exception** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    if (method == nullptr)
        return Invoke(method, target, nullptr, slot);
    if (count != method->ParamCount())
    {
        *slot = New<ArgumentException>("Parameter count mismatch.");
        return nullptr;
    }
    // Lives on this stack, so the collector sees the temporary boxes and references.
    std::vector<void*> pointers(static_cast<std::size_t>(count));
    std::vector<Object*> values(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const Type* type = method->ParamType(i);
        Class* pc = type->GetClass();
        Object* a = args[i];
        values[static_cast<std::size_t>(i)] = a;
        if (a != nullptr && (pc->IsValueType() ? a->GetClass() != pc : !a->GetClass()->IsSubclassOf(pc)))
        {
            *slot = New<ArgumentException>(String::New("Object of type '" + a->GetClass()->FullName() +
                                                       "' cannot be converted to type '" + pc->FullName() + "'."));
            return nullptr;
        }
        if (pc->IsValueType())
        {
            if (a == nullptr)
                values[static_cast<std::size_t>(i)] = a = NewObject(pc); // the zero value
            pointers[static_cast<std::size_t>(i)] = Unbox(a);
        }
        else if (type->IsByRef())
            pointers[static_cast<std::size_t>(i)] = &values[static_cast<std::size_t>(i)];
        else
            pointers[static_cast<std::size_t>(i)] = a;
    }
    return Invoke(method, target, pointers.data(), slot);
}

const Method* GetVirtualMethod(Object* object, const Method* method)
{
    if (object == nullptr || method == nullptr || method->IsStatic())
        return method;
    Class* owner = method->GetClass();
    std::string qualified = owner->IsInterface() ? owner->FullName() + "." + method->Name() : std::string();
    for (Class* k = object->GetClass(); k != nullptr && k != owner; k = k->GetParent())
    {
        for (Method* m : k->Methods())
        {
            if (m->IsStatic() || !SameSignature(m, method))
                continue;
            if (std::strcmp(m->Name(), method->Name()) == 0 || (!qualified.empty() && qualified == m->Name()))
                return m;
        }
    }
    return method;
}

// ---- Creation ----

Object* NewObject(Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    Object* (*construct)(void*) = klass->Constructor();
    if (construct == nullptr || klass->IsAbstract() || klass->IsGenericDefinition())
        return nullptr;
    Exception* error = nullptr;
    if (!RunClassConstructor(klass, &error))
        return nullptr;
    try
    {
        void* memory;
        if (klass->IsValueType())
            memory = klass->HasReferences() ? GC::Alloc(static_cast<std::size_t>(klass->InstanceSize()))
                                            : GC::AllocAtomic(static_cast<std::size_t>(klass->InstanceSize()));
        else
            memory = detail::AllocateObject(klass, static_cast<std::size_t>(klass->InstanceSize()));
        detail::t_constructingClass = klass;
        Object* object = construct(memory);
        detail::ObjectAccess::SetClass(object, klass);
        return object;
    }
    catch (...)
    {
        return nullptr;
    }
}

Object* MemberwiseClone(Object* object)
{
    if (object == nullptr)
        return nullptr;
    Class* klass = object->GetClass();
    if (klass->IsArray() || klass->Code() == TypeCode::String)
        Throw<NotSupportedException>("Strings and arrays are not copied member by member here.");
    Object* copy = NewObject(klass);
    if (copy == nullptr)
        Throw<NotSupportedException>(String::New("Cannot copy an object of type " + klass->FullName() + "."));
    std::memcpy(reinterpret_cast<char*>(copy) + 16, reinterpret_cast<const char*>(object) + 16,
                static_cast<std::size_t>(klass->InstanceSize()) - 16);
    return copy;
}

bool RunDefaultConstructor(Object* object, Exception** exception)
{
    Exception* local = nullptr;
    Exception** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    if (object == nullptr)
        return false;
    Class* klass = object->GetClass();
    if (klass->IsValueType())
        return true; // a value type's parameterless constructor is its zero value
    Method* ctor = klass->FindMethod(".ctor", 0, MethodSearch::ThisClassOnly);
    if (ctor == nullptr)
    {
        *slot = New<MissingMethodException>(
            String::New("Default constructor not found for type " + klass->FullName() + "."));
        return false;
    }
    Invoke(ctor, object, nullptr, slot);
    return *slot == nullptr;
}

Object* NewObjectAndConstruct(Class* klass, Exception** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    Object* object = NewObject(klass);
    if (object != nullptr)
        RunDefaultConstructor(object, exception);
    return object;
}

// ---- Class initialisation ----

bool RunClassConstructor(Class* klass, Exception** exception)
{
    Exception* local = nullptr;
    Exception** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    std::atomic<int>& state = Registry::InitState(klass);
    if (state.load(std::memory_order_acquire) == kInitDone)
        return true;
    const std::thread::id self = std::this_thread::get_id();
    void (*constructor)() = nullptr;
    {
        std::unique_lock lock(ClassInitMutex());
        for (;;)
        {
            switch (state.load(std::memory_order_relaxed))
            {
            case kInitDone:
                return true;
            case kInitRunning:
                // A recursive use from inside the constructor, or a wait that would never end.
                if (WaitWouldDeadlock(klass, self))
                    return true;
                WaitingInitializations().emplace_back(self, klass);
                ClassInitFinished().wait(lock);
                std::erase(WaitingInitializations(), std::pair<std::thread::id, Class*>(self, klass));
                continue;
            case kInitFailed:
                for (auto& [k, handle] : FailedInitializations())
                {
                    if (k == klass)
                        *slot = static_cast<Exception*>(HandleTarget(handle));
                }
                return false;
            default:
                break;
            }
            break;
        }
        klass->EnsureDescribed(); // the registration names the static constructor
        constructor = Registry::StaticConstructor(klass);
        if (constructor == nullptr)
        {
            state.store(kInitDone, std::memory_order_release);
            return true;
        }
        state.store(kInitRunning, std::memory_order_relaxed);
        RunningInitializations().push_back({klass, self});
    }
    try
    {
        constructor();
    }
    catch (const ThrownException& e)
    {
        *slot = e.Get();
    }
    catch (abi::__forced_unwind&)
    {
        // A cancelled thread leaves the class to run again rather than its waiters waiting for ever.
        {
            std::lock_guard lock(ClassInitMutex());
            std::erase_if(RunningInitializations(), [klass](const RunningInitialization& r) { return r.klass == klass; });
            state.store(kInitNotRun, std::memory_order_release);
        }
        ClassInitFinished().notify_all();
        throw;
    }
    catch (const std::exception& e)
    {
        *slot = NativeFailure(e.what());
    }
    {
        std::lock_guard lock(ClassInitMutex());
        std::erase_if(RunningInitializations(), [klass](const RunningInitialization& r) { return r.klass == klass; });
        if (*slot != nullptr)
        {
            FailedInitializations().emplace_back(klass, NewStrongHandle(*slot));
            state.store(kInitFailed, std::memory_order_release);
        }
        else
        {
            state.store(kInitDone, std::memory_order_release);
        }
    }
    ClassInitFinished().notify_all();
    return *slot == nullptr;
}

void EnsureClassInitialized(Class* klass)
{
    Exception* error = nullptr;
    if (!RunClassConstructor(klass, &error))
        Raise(error);
}

namespace detail
{
// Forgets which static constructors ran (a new domain runs them again).
void ResetClassInitialization()
{
    std::lock_guard lock(ClassInitMutex());
    std::lock_guard registry(Registry::Mutex());
    for (Class* k : Registry::AllClasses())
        Registry::InitState(k).store(kInitNotRun, std::memory_order_relaxed);
    for (auto& [k, handle] : FailedInitializations())
        FreeHandle(handle);
    FailedInitializations().clear();
}
} // namespace detail

// ---- Boxing and reflection objects ----

Object* Box(Class* valueClass, const void* value)
{
    Object* box = NewObject(valueClass);
    if (box == nullptr)
        Throw<InvalidCastException>();
    std::memcpy(Unbox(box), value, static_cast<std::size_t>(valueClass->ValueSize()));
    return box;
}

void detail::CheckUnbox(Object* boxed, Class* valueClass)
{
    if (boxed == nullptr)
        ThrowNullReference();
    if (boxed->GetClass() != valueClass)
        ThrowInvalidCast();
}

Class* ClassFromSystemType(Object* type)
{
    auto* t = As<SystemType>(type);
    return t == nullptr ? nullptr : t->TypeClass();
}

} // namespace Tarvik

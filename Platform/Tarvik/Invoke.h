// Calling script methods through their method records, creating objects by class, class
// initialisation, and boxing. These are the entry points engine code uses: none of them lets a
// script exception unwind into the caller.
#pragma once

#include "Tarvik/Call.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <cstring>

namespace Tarvik
{

class Exception;

// Calls `method`. `target` is the object (instance methods of reference types), the address of the
// value (instance methods of value types) or null (static methods); `args` holds one pointer per
// parameter (see Invoker in Metadata.h). Returns the result, boxed for value types, null for void.
// A script exception lands in *exception (cleared first) and the result is null. Runs the class's
// static constructor first for static methods and constructors.
Object* Invoke(const Method* method, void* target, void* const* args, Exception** exception);
// The same with the arguments given as objects: value-type parameters take a boxed value of exactly
// their class (null gives the zero value; by-reference parameters then write into the box), reference
// parameters an object of a compatible class. A count or class mismatch raises ArgumentException into
// the slot.
Object* InvokeConverted(const Method* method, void* target, Object* const* args, int32_t count, Exception** exception);

// The call as reached through an object reference (reflection, a boxed receiver): for an instance method
// of a value type the target is a boxed value of exactly the method's class, and the adjusting entry moves
// past the box's header, so the method reads and writes the boxed copy (InvalidCastException into the slot
// for another object, NullReferenceException for null). Otherwise as Invoke.
Object* InvokeOnObject(const Method* method, Object* target, void* const* args, Exception** exception);

// The override of `method` that applies to the object's class: a method of the same name and
// parameter types found from the object's class up; `method` itself when there is none.
const Method* GetVirtualMethod(Object* object, const Method* method);

// Creates an object without running a constructor (a boxed zero value for value types). Null when the
// class cannot be instantiated (abstract, interface, open generic, string, array) or its class
// initialisation raised.
Object* NewObject(Class* klass);
// NewObject, then the parameterless constructor; an exception it raises goes to the slot and the object
// is still returned.
Object* NewObjectAndConstruct(Class* klass, Exception** exception);
// System.Object.MemberwiseClone: a new object of the same class whose fields are a shallow copy; no
// constructor runs. NotSupportedException for strings and arrays.
Object* MemberwiseClone(Object* object);
// Runs the parameterless constructor on an existing object; false (with the exception in the slot, or
// none when the class has no such constructor) when it did not complete.
bool RunDefaultConstructor(Object* object, Exception** exception);

// Runs the class's static constructor once per domain, before its first use; a second call (also a
// recursive one from inside the constructor) does nothing. On failure the exception goes to the slot,
// and every later call reports it again.
bool RunClassConstructor(Class* klass, Exception** exception);
// For script C++ code: the same, raising the exception.
void EnsureClassInitialized(Class* klass);
template <class T> void EnsureClassInitialized()
{
    EnsureClassInitialized(ClassOf<T>());
}

// System.Type: the reflection object of a class, one per class, never collected.
class SystemType final : public Object
{
    TARVIK_CLASS(SystemType, Object)

public:
    SystemType() = default;
    Class* TypeClass() const { return m_typeClass; }
    // Type.GetType(typeName): by assembly-qualified name (see TypeName.h); null when nothing has that name.
    static SystemType* GetType(String* typeName);

    Class* m_typeClass = nullptr;
};
// System.Attribute: the base of custom attribute classes.
class Attribute : public Object
{
    TARVIK_CLASS(Attribute, Object)

public:
    Attribute() = default;
};

// The class a System.Type object stands for; null for null or for another kind of object.
Class* ClassFromSystemType(Object* type);

// Boxing: the value is copied 16 bytes after the start of a new object of the value's class.
Object* Box(Class* valueClass, const void* value);
template <class T> Object* Box(const T& value)
{
    return Box(ClassOf<T>(), &value);
}
// Address of a boxed value (16 bytes after the object start).
inline void* Unbox(Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + 16;
}
namespace detail
{
void CheckUnbox(Object* boxed, Class* valueClass); // NullReference / InvalidCast
}
// The value of a boxed T: NullReferenceException for null, InvalidCastException for another class.
template <class T> T Unbox(Object* boxed)
{
    detail::CheckUnbox(boxed, ClassOf<T>());
    T value;
    std::memcpy(static_cast<void*>(&value), Unbox(boxed), sizeof(T));
    return value;
}

} // namespace Tarvik

// System.Runtime.InteropServices.Marshal: script structures copied into native layouts and back, and
// delegates turned into native function pointers and back.
//
// One converter serves every type: it reads the registered fields of the class (base classes first, each
// in declaration order) once, makes the type's native layout from them and keeps it in the class record.
// Plain fields (numbers, enumerations, pointers, plain nested structures) keep their bytes; a 1-byte
// boolean becomes a 32-bit 0 or 1; a string a NUL-terminated UTF-8 copy from the marshalling allocator; a
// delegate a function pointer; an array of plain elements a buffer from the marshalling allocator; an
// object or interface field a counted native handle on the object. A value type whose fields are all
// plain and whose native layout is its script layout converts by one copy.
//
// A type with a field that cannot convert (any other reference type, or a nested value type that cannot)
// raises System.Runtime.InteropServices.MarshalDirectiveException in both directions and touches neither
// side; cleaning it up does nothing.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <type_traits>

namespace Tarvik
{

class MarshalDirectiveException : public SystemException
{
    TARVIK_CLASS(MarshalDirectiveException, SystemException)

public:
    MarshalDirectiveException();
    explicit MarshalDirectiveException(String* message, Exception* inner = nullptr);
    explicit MarshalDirectiveException(const char* message) : MarshalDirectiveException(String::New(message)) {}

protected:
    const char* DefaultMessage() const override;
};

namespace detail
{
struct MarshalLayout;
// The class's native layout, made on first use (see the file comment).
const MarshalLayout* MarshalLayoutOf(Class* klass);
// The value's fields into the native buffer, and back; the allocations of the native form freed.
void MarshalToNative(const MarshalLayout* layout, const void* value, void* native);
void MarshalFromNative(const MarshalLayout* layout, const void* native, void* value);
void MarshalCleanup(const MarshalLayout* layout, void* native);
// StructureToPtr's deleteOld: a type that cannot convert raises first, so its buffer stays as it was.
void MarshalCleanupBeforeWrite(const MarshalLayout* layout, void* native);
} // namespace detail

class Marshal final : public Object
{
    TARVIK_CLASS(Marshal, Object)

public:
    // `structure` is a boxed value or an object (its fields after the header). With deleteOld, what an
    // earlier conversion allocated in the buffer is freed first.
    static void StructureToPtr(Object* structure, void* ptr, bool deleteOld);
    // Fills an existing object (or boxed value) from the buffer.
    static void PtrToStructure(void* ptr, Object* structure);
    // A new object of the type (its parameterless constructor run), or a new boxed value, filled from the
    // buffer.
    static Object* PtrToStructure(void* ptr, SystemType* structureType);
    // Frees what a conversion to the type allocated in the buffer and clears those words.
    static void DestroyStructure(void* ptr, SystemType* structureType);

    // The native function a delegate calls: the pointer it wraps, or its plain function. Raises for a
    // delegate with a target or several entries.
    static void* GetFunctionPointerForDelegate(DelegateBase* d);
    // A new delegate of the type that calls the native function, converting arguments and result.
    static DelegateBase* GetDelegateForFunctionPointer(void* ptr, SystemType* t);

    // Typed forms for script C++ code: a value type converts without a box.
    template <class T>
    requires(!std::is_pointer_v<T>) static void StructureToPtr(const T& structure, void* ptr, bool deleteOld)
    {
        const detail::MarshalLayout* layout = CheckedLayout(ClassOf<T>(), ptr);
        if (deleteOld)
            detail::MarshalCleanupBeforeWrite(layout, ptr);
        detail::MarshalToNative(layout, &structure, ptr);
    }
    template <class T>
    requires(!std::is_pointer_v<T>) static void PtrToStructure(void* ptr, T& structure)
    {
        detail::MarshalFromNative(CheckedLayout(ClassOf<T>(), ptr), ptr, &structure);
    }
    template <class T> static void DestroyStructure(void* ptr)
    {
        detail::MarshalCleanup(CheckedLayout(ClassOf<T>(), ptr), ptr);
    }
    template <class D> static D* GetDelegateForFunctionPointer(void* ptr)
    {
        return static_cast<D*>(GetDelegateForFunctionPointer(ptr, ClassOf<D>()->GetSystemType()));
    }

private:
    // The layout of a class that can have one; ArgumentNullException for a null buffer.
    static const detail::MarshalLayout* CheckedLayout(Class* klass, void* ptr);
};

} // namespace Tarvik

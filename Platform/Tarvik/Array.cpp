/*
 * Makes script arrays and guards access to their reference elements. Both creation paths check the
 * length and then meet in Make, which sizes the block, allocates it, runs the constructor and
 * records class and length.
 */
#include "Tarvik/Array.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Internal.h"

namespace Tarvik
{

namespace
{
void CheckLength(int64_t length)
{
    // The length arrives as 64 bits so that 2147483648 is refused here rather than wrapping to a
    // negative number; 0 passes.
    if (length < 0 || length > 0x7FFFFFFF)
        Throw<OverflowException>("Arithmetic operation resulted in an overflow.");
}
} // namespace

ArrayBase* ArrayBase::New(Class* elementClass, int64_t length)
{
    CheckLength(length);
    return Make(ArrayClassOf(elementClass), elementClass, length);
}

ArrayBase* ArrayBase::NewOfClass(Class* arrayClass, int64_t length)
{
    CheckLength(length);
    return Make(arrayClass, arrayClass->GetElementClass(), length);
}

ArrayBase* ArrayBase::Make(Class* klass, Class* elementClass, int64_t length)
{
    auto elementSize = static_cast<std::size_t>(elementClass->ArrayElementSize());
    std::size_t bytes = kDataOffset + elementSize * static_cast<std::size_t>(length);
    // Arrays of plain data are not scanned by the collector. Array classes have no finalizer.
    const bool references = !elementClass->IsValueType() || elementClass->HasReferences();
    // A struct element that holds references needs scanned memory too, or objects reachable only
    // through the array could be collected.
    void* memory = references ? GC::Alloc(bytes) : GC::AllocAtomic(bytes);
    Object* (*construct)(void*) = Registry::ArrayConstruct(elementClass).load(std::memory_order_acquire);
    // With no typed constructor known for this element class, the array is built as a plain
    // ArrayBase.
    if (construct == nullptr)
        construct = &detail::ConstructUninitialized<ArrayBase>;
    detail::t_constructingClass = klass;
    auto* array = static_cast<ArrayBase*>(construct(memory));
    detail::ObjectAccess::SetClass(array, klass);
    array->m_length = static_cast<uint64_t>(length);
    return array;
}

Class* ArrayBase::ElementClass() const
{
    return GetClass()->GetElementClass();
}

Object* ArrayBase::GetRef(int32_t index) const
{
    CheckIndex(index);
    return static_cast<Object* const*>(Data())[index];
}

void ArrayBase::SetRef(int32_t index, Object* value)
{
    CheckIndex(index);
    static_cast<Object**>(Data())[index] = value;
}

} // namespace Tarvik

#pragma once
// Zorva.Collections.NativeArray`1: a view of engine or script native memory (data pointer, length, allocator
// kind). A view of allocator kind Invalid (0) belongs to whoever made the memory and is never freed through it.
// Each element type a script API hands out registers its closed form (ZORVA_REGISTER_NATIVE_ARRAY).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Exception.h"

#include <cstdint>

namespace Zorva
{
namespace Collections
{
template <class T> struct NativeArray
{
    TARVIK_STRUCT(NativeArray)

    void* m_Buffer = nullptr;
    int32_t m_Length = 0;
    int32_t m_AllocatorLabel = 0;

    int32_t get_Length() const { return m_Length; }
    T& operator[](int32_t index) const
    {
        if (index < 0 || index >= m_Length)
            Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Index was outside the bounds of the array.");
        return static_cast<T*>(m_Buffer)[index];
    }
};
} // namespace Collections
} // namespace Zorva

// The closed form NativeArray`1[elementName] of one element type, in the core module; at global scope.
#define ZORVA_REGISTER_NATIVE_ARRAY(Element, elementName, Unique)                                                      \
    static void Unique##Describe(::Tarvik::ClassBuilder<::Zorva::Collections::NativeArray<Element>>& r)                \
    {                                                                                                                  \
        using View = ::Zorva::Collections::NativeArray<Element>;                                                       \
        r.Field("m_Buffer", &View::m_Buffer).Flags(::Tarvik::FieldAttributes::Private);                                \
        r.Field("m_Length", &View::m_Length).Flags(::Tarvik::FieldAttributes::Private);                                \
        r.Field("m_AllocatorLabel", &View::m_AllocatorLabel).Flags(::Tarvik::FieldAttributes::Private);                \
        r.Method("get_Length", &View::get_Length);                                                                     \
    }                                                                                                                  \
    template <>::Tarvik::Class* ::Zorva::Collections::NativeArray<Element>::StaticClass()                              \
    {                                                                                                                  \
        static ::Tarvik::Class* const tarvikClass =                                                                    \
            ::Tarvik::detail::DefineClass<::Zorva::Collections::NativeArray<Element>>(                                 \
                ::ZorvaEngine::kCoreModuleImage, "Zorva.Collections", "NativeArray`1[" elementName "]", nullptr,       \
                &::Tarvik::detail::RunDescribe<::Zorva::Collections::NativeArray<Element>, &Unique##Describe>);        \
        return tarvikClass;                                                                                            \
    }                                                                                                                  \
    static const ::Tarvik::detail::AutoRegister Unique##Auto(&::Zorva::Collections::NativeArray<Element>::StaticClass)

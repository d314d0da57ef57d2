// Script generic classes of one to four type arguments written as C++ class templates: each instantiation is
// one instance class of a generic definition ("Namespace.Name`N" in its image), made on first use, as the
// core library does for List`1.
//
//     template <class T> class Box : public Object
//     {
//         TARVIK_CLASS_BODY(Box, Object)
//     public:
//         static Class* StaticClass() { return GenericClassOf<Box, T>("Game.dll", "Game", "Box`1"); }
//     };
#pragma once

#include "Tarvik/Registration.h"

#include <initializer_list>
#include <span>
#include <type_traits>

namespace Tarvik
{

template <class T, class... Arguments>
Class* GenericClassOf(const char* image, const char* nameSpace, const char* name, void (*describe)(Class*) = nullptr)
{
    static_assert(sizeof...(Arguments) >= 1 && sizeof...(Arguments) <= 4, "one to four type arguments");
    static Class* const klass = [&]
    {
        Class* definition = GenericDefinition(image, nameSpace, name, ClassOf<typename detail::BaseOf<T>::Type>());
        return detail::DefineGenericInstance<T>(definition, {ClassOf<Arguments>()...}, describe);
    }();
    return klass;
}

// A script generic interface written as a C++ class template (a data-less abstract class), one instance class
// per instantiation ("Namespace.Name`N"):
//
//     template <class T> class IBox
//     {
//     public:
//         static Class* StaticClass() { return GenericInterfaceOf<IBox, T>("Game.dll", "Game", "IBox`1"); }
//         virtual T Get() = 0;
//     };
template <class I, class... Arguments>
Class* GenericInterfaceOf(const char* image, const char* nameSpace, const char* name,
                          void (*describe)(Class*) = nullptr)
{
    static_assert(sizeof...(Arguments) >= 1 && sizeof...(Arguments) <= 4, "one to four type arguments");
    static_assert(std::is_polymorphic_v<I> && !std::is_base_of_v<Object, I>,
                  "interfaces are data-less abstract classes");
    static Class* const klass = [&]
    {
        Class* definition = GenericDefinition(image, nameSpace, name, nullptr);
        const std::initializer_list<Class*> arguments{ClassOf<Arguments>()...};
        Class* instance = GenericInstanceOf(definition, std::span<Class* const>(arguments.begin(), arguments.size()),
                                            nullptr, describe, 16, nullptr, false, true);
        detail::SetArrayConstructor(instance, &detail::ConstructArray<Array<I*>>);
        return instance;
    }();
    return klass;
}

} // namespace Tarvik

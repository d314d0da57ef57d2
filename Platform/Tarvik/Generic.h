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

} // namespace Tarvik

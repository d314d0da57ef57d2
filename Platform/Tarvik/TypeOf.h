// typeof(T): the System.Type object of a C++ script type, as generic script code asks for the type of its
// type argument (GetComponent<T>, AddComponent<T>).
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"

namespace Tarvik
{
template <class T> SystemType* TypeOf()
{
    return ClassOf<T>()->GetSystemType();
}
} // namespace Tarvik

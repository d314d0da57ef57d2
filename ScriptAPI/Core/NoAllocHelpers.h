#pragma once
// ZorvaEngine.NoAllocHelpers: what the engine needs of a script list without copying it. Its items array
// (whose length is the capacity) travels with the list's count; the engine reads only that many elements.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class NoAllocHelpers final : public Tarvik::Object
{
    TARVIK_CLASS(NoAllocHelpers, Tarvik::Object)

public:
    // The list's items array itself; null for null.
    static Tarvik::ArrayBase* ExtractArrayFromList(Tarvik::Object* list);
    static int32_t LengthOrZero(Tarvik::ArrayBase* array) { return array == nullptr ? 0 : int32_t(array->Length()); }
    template <class T> static int32_t LengthOrZero(Tarvik::List<T>* list)
    {
        return list == nullptr ? 0 : list->Count();
    }
};
} // namespace ZorvaEngine

#pragma once
// The bounded stack of one markup value: item 0 is the value in force outside all markup and is never popped.
// Push drops what does not fit, so nesting deeper than the stack only makes closing tags restore older values.
// The growing pair (push growing, pop saved) serves the one stack whose closing tag restores the value its own
// opening tag saved. A stack is a value: copies share the item array and keep their own depth.

#include "Tarvik/Array.h"

#include <cstdint>

namespace Zorva::Text
{
template <class T> struct RGX_TagStack
{
    RGX_TagStack() = default;
    explicit RGX_TagStack(Tarvik::Array<T>* array) : items(array) {}
    explicit RGX_TagStack(int32_t length) : items(Tarvik::Array<T>::New(length)), capacity(length) {}

    void SetDefault(const T& value)
    {
        (*items)[0] = value;
        index = 1;
    }
    void Clear() { index = 0; }
    void Push(const T& value)
    {
        if (index < items->Length())
            (*items)[index++] = value;
    }
    T Pop()
    {
        if (index <= 1)
        {
            index = 1;
            return (*items)[0];
        }
        --index;
        return (*items)[index - 1];
    }
    T Current() const { return index < 1 ? (*items)[0] : (*items)[index - 1]; }
    T CurrentOrDefault() const { return index == 0 ? defaultItem : (*items)[index - 1]; }
    void PushGrowing(const T& value)
    {
        if (index == capacity)
        {
            capacity = capacity == 0 ? 4 : capacity * 2;
            auto* grown = Tarvik::Array<T>::New(capacity);
            const int32_t kept = items == nullptr ? 0 : (items->Length() < capacity ? items->Length() : capacity);
            for (int32_t i = 0; i < kept; ++i)
                (*grown)[i] = (*items)[i];
            items = grown;
        }
        (*items)[index++] = value;
    }
    T PopSaved()
    {
        if (index == 0)
            return T{};
        --index;
        T saved = (*items)[index];
        (*items)[index] = defaultItem;
        return saved;
    }

    Tarvik::Array<T>* items = nullptr;
    int32_t index = 0;
    int32_t capacity = 0;
    T defaultItem{};
};
} // namespace Zorva::Text

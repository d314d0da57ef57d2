#pragma once
// ZorvaEngine.UI.SetPropertyUtility: the property setters of the package's components. A setter stores a value
// only when it differs (values by exact equality, a colour when any channel differs, references by identity)
// and reports whether it stored, so that the component marks itself dirty only on a change.

#include "ScriptAPI/Core/Color.h"

#include <cstring>
#include <type_traits>

namespace ZorvaEngine::UI::SetPropertyUtility
{
inline bool SetColor(Color& currentValue, Color newValue)
{
    if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
        currentValue.a == newValue.a)
        return false;
    currentValue = newValue;
    return true;
}

template <class T> bool SetStruct(T& currentValue, T newValue)
{
    if constexpr (requires { currentValue.Equals(newValue); })
    {
        if (currentValue.Equals(newValue))
            return false;
    }
    else if (currentValue == newValue)
        return false;
    currentValue = newValue;
    return true;
}

// References: identity, not the engine's null equality.
template <class T> bool SetClass(T*& currentValue, T* newValue)
{
    if (currentValue == newValue)
        return false;
    currentValue = newValue;
    return true;
}
} // namespace ZorvaEngine::UI::SetPropertyUtility

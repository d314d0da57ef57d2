#pragma once
// The argument of every message: its parameter type and a 64-bit payload holding an int, a float, a
// bool or an object pointer according to that type, plus a script object for script-side parameters.

#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct MessageData
{
    const RuntimeType* type = nullptr;
    uint64_t payload = 0;
    ScriptingObjectPtr scriptingObject = nullptr;

    MessageData() = default;

    template <class T> void SetData(T value, const RuntimeType* valueType)
    {
        static_assert(sizeof(T) <= sizeof(payload), "message payload is 64 bits");
        payload = 0;
        std::memcpy(&payload, &value, sizeof(T));
        type = valueType;
    }
    template <class T> T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(payload), "message payload is 64 bits");
        T value;
        std::memcpy(&value, &payload, sizeof(T));
        return value;
    }
};

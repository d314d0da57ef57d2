#pragma once
// A name bound to an index: an exposed name to its expression, a buffer name to its buffer, a value name to
// its expression or a parameter name to the parameter's integer value, depending on the list that holds it.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameSerialize.h"

#include <cstdint>

struct VFXMapping
{
    FastPropertyName nameId;
    int32_t index = -1;

    static VFXMapping Make(const char* name, int32_t index)
    {
        VFXMapping mapping;
        mapping.nameId.Init(name);
        mapping.index = index;
        return mapping;
    }

    static const char* GetTypeString() { return "VFXMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameId, "nameId");
        transfer.Transfer(index, "index");
    }
};

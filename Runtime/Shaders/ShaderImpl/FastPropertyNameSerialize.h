#pragma once
// A property name is stored as its text and held as its id: reading interns the text ("<noninit>" gives -1),
// writing stores the text of the id.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

template <> struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        core::string text(kMemTempAlloc);
        if (!transfer.IsReading())
            text = data.GetName();
        SerializeTraits<core::string>::Transfer(text, transfer);
        if (transfer.IsReading())
            data.Init(text.c_str());
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

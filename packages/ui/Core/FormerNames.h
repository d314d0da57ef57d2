#pragma once
// A factory of the attribute that names a field's older serialized name, one function per name, as the
// registration's attribute hook takes a plain function.

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/String.h"

#define ZORVA_UI_FORMER_NAME(Function, Name)                                                                           \
    Tarvik::Object* Function()                                                                                         \
    {                                                                                                                  \
        return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New(Name));      \
    }

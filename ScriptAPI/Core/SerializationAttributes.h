#pragma once
// What a script class says about the serialization of its fields: a non-public field that is saved
// (ZorvaEngine.SerializeField), a class whose non-public fields are all saved
// (ZorvaEngine.SerializePrivateVariables), a field saved by reference in the owner's registry of shared
// objects (ZorvaEngine.SerializeReference), the name a field was saved under before
// (ZorvaEngine.Serialization.FormerlySerializedAsAttribute), and the pair of callbacks around saving and
// loading (ZorvaEngine.ISerializationCallbackReceiver).

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class SerializeField final : public Tarvik::Attribute
{
    TARVIK_CLASS(SerializeField, Tarvik::Attribute)
};

class SerializePrivateVariables final : public Tarvik::Attribute
{
    TARVIK_CLASS(SerializePrivateVariables, Tarvik::Attribute)
};

class SerializeReference final : public Tarvik::Attribute
{
    TARVIK_CLASS(SerializeReference, Tarvik::Attribute)
};

namespace Serialization
{
class FormerlySerializedAsAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(FormerlySerializedAsAttribute, Tarvik::Attribute)

public:
    FormerlySerializedAsAttribute() = default;
    explicit FormerlySerializedAsAttribute(Tarvik::String* oldName) : m_oldName(oldName) {}

    Tarvik::String* m_oldName = nullptr;
};
} // namespace Serialization

class ISerializationCallbackReceiver
{
    TARVIK_INTERFACE(ISerializationCallbackReceiver)

public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;

protected:
    ~ISerializationCallbackReceiver() = default;
};
} // namespace ZorvaEngine

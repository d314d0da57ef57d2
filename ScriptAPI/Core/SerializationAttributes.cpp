/*
 * Registers the serialization attributes and the callback interface with the script runtime under
 * their script namespaces and names, together with where each attribute may be applied.
 */
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

using Tarvik::AttributeUsageAttribute;
namespace ZorvaEngine
{

TARVIK_REGISTER(SerializeField, kCoreModuleImage, "ZorvaEngine", "SerializeField")
{
    // The factory builds the usage object when it is called, not while registering. The unary plus
    // turns the captureless lambda into a plain function pointer.
    r.Attribute<AttributeUsageAttribute>(+[]() -> Tarvik::Object*
                                         { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Field); });
}
TARVIK_REGISTER(SerializePrivateVariables, kCoreModuleImage, "ZorvaEngine", "SerializePrivateVariables")
{
    // Applies to a class, unlike the two field attributes, because it covers the fields of the
    // whole class.
    r.Attribute<AttributeUsageAttribute>(+[]() -> Tarvik::Object*
                                         { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}
TARVIK_REGISTER(SerializeReference, kCoreModuleImage, "ZorvaEngine", "SerializeReference")
{
    r.Attribute<AttributeUsageAttribute>(+[]() -> Tarvik::Object*
                                         { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Field); });
}
TARVIK_REGISTER(ISerializationCallbackReceiver, kCoreModuleImage, "ZorvaEngine", "ISerializationCallbackReceiver")
{
    r.Method("OnBeforeSerialize", &ISerializationCallbackReceiver::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &ISerializationCallbackReceiver::OnAfterDeserialize);
}
TARVIK_REGISTER(Serialization::FormerlySerializedAsAttribute, kCoreModuleImage, "ZorvaEngine.Serialization",
                "FormerlySerializedAsAttribute")
{
    r.Field("m_oldName", &Serialization::FormerlySerializedAsAttribute::m_oldName);
    // Only the constructor taking the old name is registered, although the C++ class also has a
    // default one.
    r.Constructor<Tarvik::String*>();
}
} // namespace ZorvaEngine

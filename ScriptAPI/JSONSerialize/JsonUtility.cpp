/*
 * Checks the arguments of JSON conversions before the engine does the transfer. ToJson and
 * FromJson apply the rules on null, empty text and engine object types, then go through
 * ToJsonInternal and FromJsonInternal, which just convert handles around the internal calls. The
 * typed FromJson template adds CastTo as a last step. Calling the two Internal methods directly
 * skips all these rules.
 */
#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<JsonUtility_ToJsonInternal_Function>
    s_ToJsonInternal("ZorvaEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)");
Tarvik::InternalCall<JsonUtility_FromJsonInternal_Function>
    s_FromJsonInternal("ZorvaEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)");

// MonoBehaviour belongs to the core module's behaviour scripts; looked up by name, once it is registered.
Tarvik::Class* MonoBehaviourClass()
{
    // Null while the core image or the class is not registered, so callers must allow for it.
    Tarvik::Image* core = Tarvik::FindImage(kCoreModuleImage);
    return core != nullptr ? core->ClassFromName("ZorvaEngine", "MonoBehaviour") : nullptr;
}

bool IsEngineObjectClass(const Tarvik::Class* klass)
{
    return klass->IsSubclassOf(Object::StaticClass());
}
} // namespace

Tarvik::String* JsonUtility::ToJson(Tarvik::Object* obj)
{
    return ToJson(obj, false);
}

Tarvik::String* JsonUtility::ToJson(Tarvik::Object* obj, bool prettyPrint)
{
    if (obj == nullptr)
        return Tarvik::String::New("");
    const Tarvik::Class* klass = obj->GetClass();
    if (IsEngineObjectClass(klass))
    {
        Tarvik::Class* behaviour = MonoBehaviourClass();
        // Reached for engine objects alone; ordinary script objects skip the test. If
        // MonoBehaviour cannot be found, ScriptableObject is the one engine type still accepted.
        if (!klass->IsSubclassOf(ScriptableObject::StaticClass()) &&
            (behaviour == nullptr || !klass->IsSubclassOf(behaviour)))
            Tarvik::Throw<Tarvik::ArgumentException>("JsonUtility.ToJson does not support engine object types other "
                                                     "than MonoBehaviour and ScriptableObject.");
    }
    return ToJsonInternal(obj, prettyPrint);
}

Tarvik::Object* JsonUtility::FromJson(Tarvik::String* json, Tarvik::SystemType* type)
{
    // This test comes before the type test, so empty text with a null type gives null and raises
    // nothing.
    if (Tarvik::String::IsNullOrEmpty(json))
        return nullptr;
    if (type == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("type");
    const Tarvik::Class* klass = type->TypeClass();
    // A type without a class record passes this test and is left to the engine.
    if (klass != nullptr && (klass->IsAbstract() || IsEngineObjectClass(klass)))
    {
        // The text is kept in a local so that the pointer from c_str() stays valid during the
        // throw.
        const std::string message = std::string("Cannot deserialize JSON to new instances of type '") + klass->Name() +
                                    "': an engine object type or an abstract type cannot be created from JSON.";
        Tarvik::Throw<Tarvik::ArgumentException>(message.c_str());
    }
    return FromJsonInternal(json, nullptr, type);
}

Tarvik::Object* JsonUtility::CastTo(Tarvik::Object* result, Tarvik::Class* klass)
{
    // The template's static_cast checks nothing itself, so a mismatch has to be caught here. Null
    // passes, which lets empty text give a null T*. The test relies on IsSubclassOf accepting the
    // class itself, because a result is normally exactly T.
    if (result != nullptr && !result->GetClass()->IsSubclassOf(klass))
        Tarvik::Raise(Tarvik::CreateException("System", "InvalidCastException",
                                              "The object made from JSON is not of the requested type."));
    return result;
}

Tarvik::String* JsonUtility::ToJsonInternal(Tarvik::Object* obj, bool prettyPrint)
{
    return FromScriptingObject<Tarvik::String>(s_ToJsonInternal(ToScriptingObject(obj), prettyPrint));
}

Tarvik::Object* JsonUtility::FromJsonInternal(Tarvik::String* json, Tarvik::Object* objectToOverwrite,
                                              Tarvik::SystemType* type)
{
    return FromScriptingObject<Tarvik::Object>(
        s_FromJsonInternal(ToScriptingObject(json), ToScriptingObject(objectToOverwrite), ToScriptingObject(type)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::JsonUtility, ZorvaEngine::kJSONSerializeModuleImage, "ZorvaEngine", "JsonUtility")
{
    // The typed FromJson is a C++ template and has no entry here; the casts select among the
    // overloads.
    r.Method("ToJson", static_cast<Tarvik::String* (*)(Tarvik::Object*)>(&ZorvaEngine::JsonUtility::ToJson));
    r.Method("ToJson", static_cast<Tarvik::String* (*)(Tarvik::Object*, bool)>(&ZorvaEngine::JsonUtility::ToJson));
    r.Method("FromJson", static_cast<Tarvik::Object* (*)(Tarvik::String*, Tarvik::SystemType*)>(
                             &ZorvaEngine::JsonUtility::FromJson));
    r.Method("ToJsonInternal", &ZorvaEngine::JsonUtility::ToJsonInternal);
    r.Method("FromJsonInternal", &ZorvaEngine::JsonUtility::FromJsonInternal);
}

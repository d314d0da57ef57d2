#pragma once
// ZorvaEngine.JsonUtility: a script object's serialized fields as JSON text and back. The argument rules
// live here (which objects may be written, which types may be made from JSON, empty input); the transfer
// itself is the engine's, behind two internal calls.

#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
constexpr const char* kJSONSerializeModuleImage = "ZorvaEngine.JSONSerializeModule.dll";

class JsonUtility : public Tarvik::Object
{
    TARVIK_CLASS(JsonUtility, Tarvik::Object)

public:
    // "" for null; an engine object other than a MonoBehaviour or ScriptableObject raises
    // System.ArgumentException.
    static Tarvik::String* ToJson(Tarvik::Object* obj);
    static Tarvik::String* ToJson(Tarvik::Object* obj, bool prettyPrint);
    // Null for null or empty text; a null type raises System.ArgumentNullException, an abstract type or an
    // engine object type System.ArgumentException.
    static Tarvik::Object* FromJson(Tarvik::String* json, Tarvik::SystemType* type);
    // The result as T; a result of another class raises System.InvalidCastException.
    template <class T> static T* FromJson(Tarvik::String* json)
    {
        return static_cast<T*>(CastTo(FromJson(json, T::StaticClass()->GetSystemType()), T::StaticClass()));
    }

    static Tarvik::String* ToJsonInternal(Tarvik::Object* obj, bool prettyPrint);
    static Tarvik::Object* FromJsonInternal(Tarvik::String* json, Tarvik::Object* objectToOverwrite,
                                            Tarvik::SystemType* type);

private:
    static Tarvik::Object* CastTo(Tarvik::Object* result, Tarvik::Class* klass);
};
} // namespace ZorvaEngine

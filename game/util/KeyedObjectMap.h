#pragma once
// Objects registered under integer ids, looked up by id: the screens keep their popups and panels in one.
// A lookup of an id that was never registered raises the dictionary's key-not-found error; a typed lookup
// of an object of another class answers null.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap : public Tarvik::Object
{
    TARVIK_CLASS(KeyedObjectMap, Tarvik::Object)

public:
    KeyedObjectMap() : m_Objects(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>()) {}

    // Adds or replaces the object under the id; ArgumentNullException for a null object.
    virtual void Register(int32_t id, Tarvik::Object* object);
    bool Contains(int32_t id) { return m_Objects->ContainsKey(id); }
    // KeyNotFoundException for an id never registered.
    Tarvik::Object* GetObject(int32_t id) { return (*m_Objects)[id]; }
    // As GetObject, then null when the object is not a T.
    template <class T> T* Get(int32_t id) { return Tarvik::As<T>(GetObject(id)); }
    // The object under the id, or null when none is registered.
    Tarvik::Object* Find(int32_t id)
    {
        Tarvik::Object* object = nullptr;
        m_Objects->TryGetValue(id, object);
        return object;
    }

protected:
    Tarvik::Dictionary<int32_t, Tarvik::Object*>* m_Objects = nullptr;
};
} // namespace Game

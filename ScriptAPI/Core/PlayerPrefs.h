/*
 * Declares a class of static functions over the player's stored settings, together with the
 * exception its setters raise. The getters take a fallback from the caller, and the short forms of
 * GetInt and GetString supply one themselves.
 */
#pragma once
// ZorvaEngine.PlayerPrefs: the persistent key-value preferences of the player. A value the store refuses
// raises ZorvaEngine.PlayerPrefsException.

#include "Tarvik/Exception.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class PlayerPrefsException final : public Tarvik::Exception
{
    TARVIK_CLASS(PlayerPrefsException, Tarvik::Exception)

public:
    PlayerPrefsException() = default;
    explicit PlayerPrefsException(Tarvik::String* message) : Tarvik::Exception(message) {}
};

class PlayerPrefs final : public Tarvik::Object
{
    TARVIK_CLASS(PlayerPrefs, Tarvik::Object)

public:
    static void SetInt(Tarvik::String* key, int32_t value);
    static void SetFloat(Tarvik::String* key, float value);
    static void SetString(Tarvik::String* key, Tarvik::String* value);
    static int32_t GetInt(Tarvik::String* key, int32_t defaultValue);
    // The fallback is 0, so a result of 0 can also be a stored 0.
    static int32_t GetInt(Tarvik::String* key) { return GetInt(key, 0); }
    // There is no one-argument form, so callers must give the fallback.
    static float GetFloat(Tarvik::String* key, float defaultValue);
    static Tarvik::String* GetString(Tarvik::String* key, Tarvik::String* defaultValue);
    static Tarvik::String* GetString(Tarvik::String* key) { return GetString(key, Tarvik::String::Empty()); }
    static bool HasKey(Tarvik::String* key);
    static void DeleteKey(Tarvik::String* key);
    static void DeleteAll();
    static void Save();
};
} // namespace ZorvaEngine

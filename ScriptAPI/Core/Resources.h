#pragma once
// ZorvaEngine.Resources: assets of the resource folders by path (backslashes and letter case do not matter),
// built-in engine resources by type and name, and the unload of unused assets.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Array.h"

namespace Tarvik
{
class SystemType;
}

namespace ZorvaEngine
{
class AsyncOperation;

class Resources final : public Tarvik::Object
{
    TARVIK_CLASS(Resources, Tarvik::Object)

public:
    static Tarvik::Array<ZorvaEngine::Object*>* FindObjectsOfTypeAll(Tarvik::SystemType* type);
    static ZorvaEngine::Object* Load(Tarvik::String* path);
    static ZorvaEngine::Object* Load(Tarvik::String* path, Tarvik::SystemType* systemTypeInstance);
    static Tarvik::Array<ZorvaEngine::Object*>* LoadAll(Tarvik::String* path);
    static Tarvik::Array<ZorvaEngine::Object*>* LoadAll(Tarvik::String* path, Tarvik::SystemType* systemTypeInstance);
    static ZorvaEngine::Object* GetBuiltinResource(Tarvik::SystemType* type, Tarvik::String* path);
    static AsyncOperation* UnloadUnusedAssets();
};
} // namespace ZorvaEngine

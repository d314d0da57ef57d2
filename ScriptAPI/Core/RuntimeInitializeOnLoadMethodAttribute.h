#pragma once
// ZorvaEngine.RuntimeInitializeOnLoadMethodAttribute: marks a static method that the engine calls at one of
// four start-up points. The build collects the marked methods into the player data; the engine never reads
// the attribute at run time.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class RuntimeInitializeLoadType : int32_t
{
    AfterSceneLoad = 0,
    BeforeSceneLoad = 1,
    AfterAssembliesLoaded = 2,
    BeforeSplashScreen = 3,
};

class RuntimeInitializeOnLoadMethodAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(RuntimeInitializeOnLoadMethodAttribute, Tarvik::Attribute)

public:
    RuntimeInitializeOnLoadMethodAttribute() = default;
    explicit RuntimeInitializeOnLoadMethodAttribute(RuntimeInitializeLoadType type) : m_LoadType(type) {}

    RuntimeInitializeLoadType get_loadType() const { return m_LoadType; }
    void set_loadType(RuntimeInitializeLoadType type) { m_LoadType = type; }

    RuntimeInitializeLoadType m_LoadType = RuntimeInitializeLoadType::AfterSceneLoad;
};

// The attribute factory of a method registration:
//     r.Method("Boot", &Boot).Attribute<RuntimeInitializeOnLoadMethodAttribute>(
//         &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::BeforeSceneLoad>);
template <RuntimeInitializeLoadType Type> Tarvik::Object* MakeRuntimeInitializeOnLoad()
{
    return Tarvik::New<RuntimeInitializeOnLoadMethodAttribute>(Type);
}
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::RuntimeInitializeLoadType)

/*
 * Supplies the default duration and outputs of playable assets, and bridges the engine's untyped
 * calls to the assets' virtual methods. The Internal_ entries take the asset as an argument, ask
 * it through a virtual call and copy the answer as raw bytes into the buffer the engine passed.
 * The defaults come from PlayableBinding's statics, read through functions that run class
 * initialisation first.
 */
#include "ScriptAPI/Core/PlayableAsset.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace ZorvaEngine::Playables
{
double PlayableAsset::get_duration()
{
    return PlayableBinding::ReadInfiniteDuration();
}

Tarvik::Array<PlayableBinding>* PlayableAsset::get_outputs()
{
    return PlayableBinding::ReadNoBindings();
}

void PlayableAsset::Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* owner, void* result)
{
    Playable playable = Object::op_Equality(asset, nullptr) ? Playable::get_Null() : asset->MakePlayable(graph, owner);
    // The copy comes last, so a MakePlayable that throws leaves result untouched. The buffer needs
    // room for one Playable.
    std::memcpy(result, &playable, sizeof(playable));
}

void PlayableAsset::Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* result)
{
    if (asset == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // A virtual call, so an override's value wins; an asset without one yields positive infinity.
    const double duration = asset->get_duration();
    std::memcpy(result, &duration, sizeof(duration));
}

Tarvik::Object* PlayableBehaviour::Clone()
{
    // References are shared, not duplicated: a behaviour that holds a list and its clone see the
    // same list.
    return Tarvik::MemberwiseClone(this);
}
} // namespace ZorvaEngine::Playables

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableAsset, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableAsset")
{
    using ZorvaEngine::Playables::PlayableAsset;
    r.Method("MakePlayable", &PlayableAsset::MakePlayable);
    r.Method("get_duration", &PlayableAsset::get_duration);
    r.Method("get_outputs", &PlayableAsset::get_outputs);
    r.Method("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable);
    r.Method("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration);
}

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableBehaviour, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "PlayableBehaviour")
{
    r.Method("Clone", &ZorvaEngine::Playables::PlayableBehaviour::Clone);
}

TARVIK_REGISTER(ZorvaEngine::Playables::INotificationReceiver, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Playables",
                "INotificationReceiver")
{
    r.Method("OnNotify", &ZorvaEngine::Playables::INotificationReceiver::OnNotify);
}

#pragma once
// ZorvaEngine.Playables.PlayableAsset: the scriptable object that makes playables for the director, and
// the two entry points the engine calls by name: the asset's playable written into the engine's handle
// (the null playable when the asset is null or its native object is gone, without asking the asset), and
// its duration written into the engine's double. PlayableBehaviour: the base of script playable
// behaviours. INotificationReceiver: what an output's receivers implement to be told of notifications.

#include "ScriptAPI/Core/PlayableBinding.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine
{
class GameObject;
}

namespace ZorvaEngine::Playables
{
class PlayableAsset : public ScriptableObject
{
    TARVIK_CLASS(PlayableAsset, ScriptableObject)

public:
    PlayableAsset() = default;

    virtual Playable MakePlayable(PlayableGraph graph, GameObject* owner) = 0;
    // PlayableBinding.InfiniteDuration unless the asset knows better.
    virtual double get_duration();
    // PlayableBinding.NoBindings unless the asset has outputs.
    virtual Tarvik::Array<PlayableBinding>* get_outputs();

    static void Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* owner, void* result);
    // System.NullReferenceException for a null asset; a destroyed asset is asked all the same.
    static void Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* result);
};

class PlayableBehaviour : public Tarvik::Object
{
    TARVIK_CLASS(PlayableBehaviour, Tarvik::Object)

public:
    PlayableBehaviour() = default;
    // A shallow member-wise copy.
    virtual Tarvik::Object* Clone();
};

class INotificationReceiver
{
    TARVIK_INTERFACE(INotificationReceiver)

public:
    virtual void OnNotify(Playable origin, Tarvik::Object* notification, Tarvik::Object* context) = 0;

protected:
    ~INotificationReceiver() = default;
};
} // namespace ZorvaEngine::Playables

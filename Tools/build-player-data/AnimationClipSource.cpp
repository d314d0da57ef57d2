#include "Tools/build-player-data/AnimationClipSource.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

bool AddWindowShowClip(GameObject& canvas, const char* windowName, std::vector<Object*>& objects,
                       std::vector<Object*>& made, std::string& error)
{
    using namespace window_clip;
    Transform& canvasTransform = *canvas.QueryComponent<Transform>();
    GameObject* window = nullptr;
    for (int i = 0; window == nullptr && i < canvasTransform.GetChildrenCount(); ++i)
        if (std::strcmp(canvasTransform.GetChild(i)->GetGameObject().GetName(), windowName) == 0)
            window = &canvasTransform.GetChild(i)->GetGameObject();
    if (window == nullptr)
    {
        error = std::string("no window ") + windowName + " for its show clip";
        return false;
    }
    auto* animation = static_cast<Animation*>(AddComponent(*window, TypeOf<Animation>(), nullptr, nullptr));
    if (animation == nullptr)
    {
        error = std::string("cannot add the animation of ") + windowName;
        return false;
    }
    objects.push_back(animation);

    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(kClipName);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapOnce);
    AnimationCurve scale;
    scale.AddKey(Keyframe(0.0f, kStartScale));
    scale.AddKey(Keyframe(kShowLength, 1.0f));
    for (const char* axis : {"m_LocalScale.x", "m_LocalScale.y"})
        clip->AddFloatCurve(scale, "Root", TypeOf<Transform>(), axis);
    objects.push_back(clip);
    made.push_back(clip);
    animation->SetClip(clip);
    animation->AddClip(clip);
    return true;
}

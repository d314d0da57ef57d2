#include "ScriptAPI/Animation/AnimationPlayables.h"

#include "ScriptAPI/Animation/Animator.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Animations
{
void CheckPlayableType(Playables::PlayableHandle handle, Tarvik::Class* expected)
{
    if (!handle.IsValid())
        return;
    Tarvik::SystemType* type = handle.GetPlayableType();
    if (type == nullptr || type->TypeClass() != expected)
        Tarvik::Throw<Tarvik::InvalidCastException>(
            Tarvik::String::New("Incompatible handle: the playable is not of this type."));
}

AnimatorControllerPlayable::AnimatorControllerPlayable(Playables::PlayableHandle handle)
{
    m_Handle = Playables::PlayableHandle::get_Null();
    SetHandle(handle);
}

void AnimatorControllerPlayable::SetHandle(Playables::PlayableHandle handle)
{
    if (m_Handle.IsValid())
        Tarvik::Throw<Tarvik::InvalidOperationException>(
            Tarvik::String::New("Cannot call SetHandle on a playable that already holds a valid handle."));
    TakeHandle(handle);
}

AnimationLayerMixerPlayable AnimationLayerMixerPlayable::m_NullPlayable;
AnimationMixerPlayable AnimationMixerPlayable::m_NullPlayable;
AnimationMotionXToDeltaPlayable AnimationMotionXToDeltaPlayable::m_NullPlayable;
AnimationOffsetPlayable AnimationOffsetPlayable::m_NullPlayable;
AnimationPosePlayable AnimationPosePlayable::m_NullPlayable;
AnimationRemoveScalePlayable AnimationRemoveScalePlayable::m_NullPlayable;
AnimatorControllerPlayable AnimatorControllerPlayable::m_NullPlayable;
} // namespace ZorvaEngine::Animations

namespace ZorvaEngine::Experimental::Animations
{
AnimationScriptPlayable AnimationScriptPlayable::m_NullPlayable;
} // namespace ZorvaEngine::Experimental::Animations

namespace
{
namespace animationplayables
{
template <class T> void InitializeNull()
{
    T::m_NullPlayable = T(ZorvaEngine::Playables::PlayableHandle::get_Null());
}
} // namespace animationplayables
} // namespace

#define REGISTER_ANIMATION_PLAYABLE_BODY(Type)                                                                         \
    r.Field("m_Handle", &Type::m_Handle).Flags(Tarvik::FieldAttributes::Private);                                      \
    r.Method("GetHandle", &Type::GetHandle);                                                                           \
    r.Method("Equals", &Type::Equals);
#define REGISTER_ANIMATION_PLAYABLE_WITH_NULL(Type)                                                                    \
    REGISTER_ANIMATION_PLAYABLE_BODY(Type)                                                                             \
    r.StaticField("m_NullPlayable", &Type::m_NullPlayable)                                                             \
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);                                    \
    r.StaticConstructor(&animationplayables::InitializeNull<Type>);                                                    \
    r.Method("get_Null", &Type::get_Null);
#define REGISTER_ANIMATION_PLAYABLE(Name)                                                                              \
    TARVIK_REGISTER(ZorvaEngine::Animations::Name, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine.Animations", #Name) \
    {                                                                                                                  \
        using ZorvaEngine::Animations::Name;                                                                           \
        REGISTER_ANIMATION_PLAYABLE_WITH_NULL(Name)                                                                    \
    }

REGISTER_ANIMATION_PLAYABLE(AnimationLayerMixerPlayable)
REGISTER_ANIMATION_PLAYABLE(AnimationMixerPlayable)
REGISTER_ANIMATION_PLAYABLE(AnimationMotionXToDeltaPlayable)
REGISTER_ANIMATION_PLAYABLE(AnimationOffsetPlayable)
REGISTER_ANIMATION_PLAYABLE(AnimationPosePlayable)
REGISTER_ANIMATION_PLAYABLE(AnimationRemoveScalePlayable)

TARVIK_REGISTER(ZorvaEngine::Animations::AnimatorControllerPlayable, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimatorControllerPlayable")
{
    using ZorvaEngine::Animations::AnimatorControllerPlayable;
    REGISTER_ANIMATION_PLAYABLE_WITH_NULL(AnimatorControllerPlayable)
    r.Method("SetHandle", &AnimatorControllerPlayable::SetHandle);
}

TARVIK_REGISTER(ZorvaEngine::Animations::AnimationClipPlayable, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationClipPlayable")
{
    using ZorvaEngine::Animations::AnimationClipPlayable;
    REGISTER_ANIMATION_PLAYABLE_BODY(AnimationClipPlayable)
}

TARVIK_REGISTER(ZorvaEngine::Experimental::Animations::AnimationScriptPlayable, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Experimental.Animations", "AnimationScriptPlayable")
{
    using ZorvaEngine::Experimental::Animations::AnimationScriptPlayable;
    REGISTER_ANIMATION_PLAYABLE_WITH_NULL(AnimationScriptPlayable)
}

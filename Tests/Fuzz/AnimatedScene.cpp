// Fuzzes a legacy animation the way a loaded scene brings it. Byte 0 holds the options; bytes 1 and 2 the
// length of the clip's stored bytes, which follow; the rest is the Animation component's stored fields after
// its behaviour's. The clip is read by the fast reader and awoken; a "Root" object with a child "Panel" (a mesh
// renderer with two materials, and a script that receives the clip's events) gets the component, read by the
// fast reader, its clip references pointed at the loaded clip or at nothing, awoken as after a load with the
// world playing, and the clip's state played by name (or queued). Then three frames: the manager's update, a
// play or queue of a state (fade and modes from the options), and the component's update at the frame's time; the
// options pick a layer, a speed, an additive blend, a synchronised layer and culling events. The root and the clip are
// destroyed after. An empty corpus is seeded with the sample's Bounce clip and the message box's show clip.
//
// When the length's top bit is set, a constraint section follows the clip: a count, then per constraint a
// byte (kind, target object, repair) and the length and bytes of its stored fields after its behaviour's. The
// constraints go on "Root", "Panel", "Left" and "Right" (a child of "Panel"), are read by the fast reader,
// their references taken modulo those transforms, none and a transform that does not resolve, and awoken;
// each frame then also runs the constraint manager after the animation. Seeds: every kind following another
// object, a parent constraint whose stored offsets are shorter than its sources, two constraints following
// each other, and aims whose world-up object does not resolve.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/AnimationClipSource.h"

#include "Tarvik/Registration.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace animatedscenefuzz
{
constexpr const char* kImage = "AnimatedSceneFuzz.dll";

class Listener : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Listener, ZorvaEngine::MonoBehaviour)
public:
    void OnBounce(float value) { total += value; }
    void OnStep() { ++calls; }
    int32_t calls = 0;
    float total = 0;
};
} // namespace animatedscenefuzz

TARVIK_REGISTER(animatedscenefuzz::Listener, animatedscenefuzz::kImage, "Fuzz", "Listener")
{
    r.Method("OnBounce", &animatedscenefuzz::Listener::OnBounce);
    r.Method("OnStep", &animatedscenefuzz::Listener::OnStep);
}

namespace
{
namespace animatedscenerun
{
ScriptingClassPtr s_Listener = nullptr;
Material* s_Materials[2] = {};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

template <class T> T* Produce()
{
    return static_cast<T*>(
        Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

template <class T> void WriteFast(T& object, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    object.Transfer(write);
    write.GetCachedWriter().FinishWriting();
}

// The behaviour's stored fields alone, as the component writes them.
void WriteBehaviourFields(Animation& animation, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    animation.Behaviour::TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
}

void WriteSeed(const std::string& path, AnimationClip& clip, uint8_t options)
{
    dynamic_array<uint8_t> clipBytes(kMemTempAlloc);
    WriteFast(clip, clipBytes);
    GameObject& go = CreateGameObject("Seed", "Transform", static_cast<const char*>(nullptr));
    Animation& animation =
        *static_cast<Animation*>(AddComponent(go, TypeOf<Animation>(), nullptr, static_cast<core::string*>(nullptr)));
    animation.AddClip(&clip);
    animation.SetClip(&clip);
    dynamic_array<uint8_t> prefix(kMemTempAlloc), all(kMemTempAlloc);
    WriteBehaviourFields(animation, prefix);
    WriteFast(animation, all);
    std::ofstream out(path, std::ios::binary);
    const uint16_t length = uint16_t(clipBytes.size());
    out.put(char(options));
    out.write(reinterpret_cast<const char*>(&length), 2);
    out.write(reinterpret_cast<const char*>(clipBytes.data()), std::streamsize(clipBytes.size()));
    out.write(reinterpret_cast<const char*>(all.data()) + prefix.size(), std::streamsize(all.size() - prefix.size()));
    DestroyObjectHighLevel(&go);
}

void WriteConstraintSeeds(const std::string& folder, AnimationClip& clip);

void WriteSeeds(const std::string& folder)
{
    AnimationClip* bounce = MakeBounceClip();
    WriteSeed(folder + "/bounce", *bounce, 0);
    WriteSeed(folder + "/bounce-queued", *bounce, 0x31);
    WriteConstraintSeeds(folder, *bounce);
    DestroyObjectHighLevel(bounce);
    GameObject& canvas = CreateGameObject("Canvas", "Transform", static_cast<const char*>(nullptr));
    GameObject& window = CreateGameObject(window_clip::kWindowName, "Transform", static_cast<const char*>(nullptr));
    window.GetTransformPtr()->SetParent(canvas.GetTransformPtr());
    GameObject& root = CreateGameObject(window_clip::kRootName, "Transform", static_cast<const char*>(nullptr));
    root.GetTransformPtr()->SetParent(window.GetTransformPtr());
    std::vector<Object*> objects, made;
    std::string error;
    if (AddWindowShowClip(canvas, window_clip::kWindowName, objects, made, error))
        for (Object* object : made)
            if (AnimationClip* clip = object_cast<AnimationClip>(object))
                WriteSeed(folder + "/show", *clip, 0x46);
    DestroyObjectHighLevel(&canvas);
    for (Object* object : made)
        DestroyObjectHighLevel(object);
}

// The component's clip references name the loaded clip when their instance ID is odd, else nothing; its other
// stored settings are kept.
void PointClips(Animation& animation, AnimationClip& clip)
{
    const dynamic_array<PPtr<AnimationClip>> stored = animation.GetClips();
    const bool defaultClip = (PPtr<AnimationClip>(animation.GetClip()).GetInstanceID() & 1) != 0;
    const int32_t wrapMode = animation.GetWrapMode();
    const bool play = animation.GetPlayAutomatically();
    const bool physics = animation.GetAnimatePhysics();
    const int32_t culling = animation.GetCullingType();
    animation.Reset();
    animation.SetWrapMode(wrapMode);
    animation.SetPlayAutomatically(play);
    animation.SetAnimatePhysics(physics);
    animation.SetCullingType(culling);
    // A few references at most: each one names the same clip again.
    for (size_t i = 0; i < stored.size() && i < 4; ++i)
        animation.AddClip((stored[i].GetInstanceID() & 1) != 0 ? &clip : nullptr);
    animation.SetClip(defaultClip ? &clip : nullptr);
}

constexpr uint16_t kConstraintSection = 0x8000;
constexpr int kConstraintKinds = 6;
constexpr int kConstraintTargets = 4;
// A reference names none, one of the four objects, or an instance that never resolves.
constexpr int kReferenceCount = 6;
constexpr InstanceID kUnresolved = 0x7ffffff0;

const RuntimeType* ConstraintType(int kind)
{
    const RuntimeType* types[kConstraintKinds] = {TypeOf<PositionConstraint>(), TypeOf<RotationConstraint>(),
                                                  TypeOf<ScaleConstraint>(),    TypeOf<ParentConstraint>(),
                                                  TypeOf<AimConstraint>(),      TypeOf<LookAtConstraint>()};
    return types[kind % kConstraintKinds];
}

// Null where the game object refuses the component (one of a kind per game object).
IConstraint* AddConstraint(GameObject& go, int kind)
{
    return static_cast<IConstraint*>(
        AddComponent(go, ConstraintType(kind), nullptr, static_cast<core::string*>(nullptr)));
}

void WriteConstraintBehaviourFields(IConstraint& constraint, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    constraint.Behaviour::TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
}

PPtr<Transform> PickReference(PPtr<Transform> stored, const InstanceID* references)
{
    return PPtr<Transform>::FromInstanceID(references[uint32_t(stored.GetInstanceID()) % kReferenceCount]);
}

void PickReferences(IConstraint& constraint, const InstanceID* references)
{
    for (ConstraintSource& source : constraint.GetSources())
        source.sourceTransform = PickReference(source.sourceTransform, references);
    if (AimConstraint* aim = object_cast<AimConstraint>(&constraint))
        aim->SetWorldUpObject(PickReference(aim->GetWorldUpObject(), references));
    if (LookAtConstraint* look = object_cast<LookAtConstraint>(&constraint))
        look->SetWorldUpObject(PickReference(look->GetWorldUpObject(), references));
}

// One constraint of a seed: the kind, the target and the references as indexes into the reference table.
struct SeedConstraint
{
    int kind;
    int target;
    std::vector<int> sources;
    int worldUp;
    // Stored offsets kept for a parent constraint, fewer than its sources.
    int parentOffsets;
};

void AppendConstraint(std::string& out, const SeedConstraint& seed)
{
    GameObject& go = CreateGameObject("Seed", "Transform", static_cast<const char*>(nullptr));
    IConstraint& constraint = *AddConstraint(go, seed.kind);
    for (int source : seed.sources)
    {
        ConstraintSource entry;
        entry.sourceTransform = PPtr<Transform>::FromInstanceID(InstanceID(source));
        entry.weight = 1.0f;
        constraint.AddSource(entry);
    }
    constraint.SetActive(true);
    if (AimConstraint* aim = object_cast<AimConstraint>(&constraint))
    {
        aim->SetWorldUpObject(PPtr<Transform>::FromInstanceID(InstanceID(seed.worldUp)));
        aim->SetUpType(kUpTowardUpObject);
    }
    if (LookAtConstraint* look = object_cast<LookAtConstraint>(&constraint))
    {
        look->SetWorldUpObject(PPtr<Transform>::FromInstanceID(InstanceID(seed.worldUp)));
        look->SetUseUpObject(true);
    }
    if (ParentConstraint* parent = object_cast<ParentConstraint>(&constraint))
    {
        parent->GetTranslationOffsets().resize_initialized(size_t(seed.parentOffsets), Vector3f(0.5f, 0, 0));
        parent->GetRotationOffsets().resize_initialized(size_t(seed.parentOffsets), Vector3f(0, 30, 0));
    }
    dynamic_array<uint8_t> prefix(kMemTempAlloc), all(kMemTempAlloc);
    WriteConstraintBehaviourFields(constraint, prefix);
    WriteFast(constraint, all);
    const uint16_t length = uint16_t(all.size() - prefix.size());
    out.push_back(char(seed.kind | (seed.target << 3)));
    out.append(reinterpret_cast<const char*>(&length), 2);
    out.append(reinterpret_cast<const char*>(all.data()) + prefix.size(), length);
    DestroyObjectHighLevel(&go);
}

void WriteConstraintSeed(const std::string& path, AnimationClip& clip, const std::vector<SeedConstraint>& constraints)
{
    dynamic_array<uint8_t> clipBytes(kMemTempAlloc);
    WriteFast(clip, clipBytes);
    std::string section(1, char(constraints.size()));
    for (const SeedConstraint& c : constraints)
        AppendConstraint(section, c);
    std::ofstream out(path, std::ios::binary);
    const uint16_t length = uint16_t(clipBytes.size()) | kConstraintSection;
    out.put(char(0));
    out.write(reinterpret_cast<const char*>(&length), 2);
    out.write(reinterpret_cast<const char*>(clipBytes.data()), std::streamsize(clipBytes.size()));
    out.write(section.data(), std::streamsize(section.size()));
}

void WriteConstraintSeeds(const std::string& folder, AnimationClip& clip)
{
    // References: 0 none, 1 "Root", 2 "Panel", 3 "Left", 4 "Right", 5 unresolved.
    std::vector<SeedConstraint> every;
    for (int kind = 0; kind < kConstraintKinds; ++kind)
        every.push_back(SeedConstraint{kind, kind % kConstraintTargets, {1 + (kind + 1) % 4, 5}, 2, 2});
    WriteConstraintSeed(folder + "/constraints-every-kind", clip, every);
    WriteConstraintSeed(folder + "/constraints-short-offsets", clip, {{3, 3, {1, 2, 4}, 0, 1}});
    WriteConstraintSeed(folder + "/constraints-cycle", clip, {{0, 2, {4}, 0, 0}, {1, 3, {3}, 0, 0}, {3, 0, {2}, 0, 2}});
    WriteConstraintSeed(folder + "/constraints-unresolved-up", clip, {{4, 0, {3}, 5, 0}, {5, 3, {4}, 5, 0}});
}

// Reads the constraint section at data into constraints on the scene's objects; false when it is cut short.
bool LoadConstraints(const uint8_t*& data, size_t& size, GameObject* const* targets, const InstanceID* references)
{
    if (size < 1)
        return false;
    const int count = data[0] % 8;
    ++data, --size;
    for (int i = 0; i < count; ++i)
    {
        if (size < 3)
            return false;
        const uint8_t pick = data[0];
        uint16_t length = 0;
        std::memcpy(&length, data + 1, 2);
        data += 3, size -= 3;
        if (length > size)
            return false;
        IConstraint* added = AddConstraint(*targets[(pick >> 3) % kConstraintTargets], pick & 7);
        if (added == nullptr)
        {
            data += length, size -= length;
            continue;
        }
        IConstraint& constraint = *added;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteConstraintBehaviourFields(constraint, bytes);
        const size_t prefix = bytes.size();
        bytes.resize_uninitialized(prefix + length);
        if (length > 0)
            std::memcpy(bytes.data() + prefix, data, length);
        data += length, size -= length;
        MemoryCacheReader cache(bytes);
        ReadObjectFast(constraint, cache, 0, bytes.size());
        PickReferences(constraint, references);
        if ((pick & 0x80) != 0)
            constraint.CheckConsistency();
        constraint.AwakeFromLoad(kDidLoadFromDisk);
    }
    return true;
}
} // namespace animatedscenerun
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace animatedscenerun;
    BringUpScriptFields("Animated Scene Fuzz Domain", animatedscenefuzz::kImage, true);
    InitializeAnimationModule();
    // The constraint batches run as jobs, as in the player.
    JobQueue::CreateGlobal("Job", "Worker", 2);
    if (GetConstraintManager() == nullptr)
        std::abort();
    SetConsoleLogCallback(&Quiet);
    s_Listener = ScriptingClassLookup(animatedscenefuzz::kImage, "Fuzz", "Listener");
    if (s_Listener == nullptr || CreateMonoScriptForClass(s_Listener) == nullptr)
        std::abort();
    for (Material*& material : s_Materials)
        material = Produce<Material>();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace animatedscenerun;
    if (size < 3)
        return 0;
    const uint8_t options = data[0];
    uint16_t clipLength = 0;
    std::memcpy(&clipLength, data + 1, 2);
    const bool withConstraints = (clipLength & kConstraintSection) != 0;
    clipLength &= uint16_t(~kConstraintSection);
    if (size_t(clipLength) > size - 3)
        return 0;
    const uint8_t* clipData = data + 3;
    const uint8_t* animationData = clipData + clipLength;
    size_t animationLength = size - 3 - clipLength;

    AnimationClip* clip = Produce<AnimationClip>();
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(clipData, clipData + clipLength);
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*clip, cache, 0, bytes.size());
    }
    clip->AwakeFromLoad(kDidLoadFromDisk);

    SetIsWorldPlaying(true);
    GameObject& root = CreateGameObject("Root", "Transform", static_cast<const char*>(nullptr));
    GameObject& panel = CreateGameObject("Panel", "Transform", static_cast<const char*>(nullptr));
    panel.GetTransformPtr()->SetParent(root.GetTransformPtr());
    auto* renderer = static_cast<MeshRenderer*>(
        AddComponent(panel, TypeOf<MeshRenderer>(), nullptr, static_cast<core::string*>(nullptr)));
    renderer->SetMaterialCount(2);
    for (int32_t i = 0; i < 2; ++i)
        renderer->SetMaterial(s_Materials[i]->GetInstanceID(), i);
    AddComponent(root, TypeOf<MonoBehaviour>(), s_Listener, static_cast<core::string*>(nullptr));
    GameObject* left = nullptr;
    if (withConstraints)
    {
        left = &CreateGameObject("Left", "Transform", static_cast<const char*>(nullptr));
        left->GetTransformPtr()->SetLocalPosition(Vector3f(-2, 1, 0));
        GameObject& right = CreateGameObject("Right", "Transform", static_cast<const char*>(nullptr));
        right.GetTransformPtr()->SetParent(panel.GetTransformPtr());
        right.GetTransformPtr()->SetLocalEulerAngles(Vector3f(0, 90, 0));
        right.GetTransformPtr()->SetLocalScale(Vector3f(-1, 2, 1));
        GameObject* const targets[kConstraintTargets] = {&root, &panel, left, &right};
        const InstanceID references[kReferenceCount] = {kInstanceIDNone,
                                                        root.GetTransformPtr()->GetInstanceID(),
                                                        panel.GetTransformPtr()->GetInstanceID(),
                                                        left->GetTransformPtr()->GetInstanceID(),
                                                        right.GetTransformPtr()->GetInstanceID(),
                                                        kUnresolved};
        if (!LoadConstraints(animationData, animationLength, targets, references))
        {
            DestroyObjectHighLevel(left);
            DestroyObjectHighLevel(&root);
            DestroyObjectHighLevel(clip);
            return 0;
        }
    }
    auto* animation =
        static_cast<Animation*>(AddComponent(root, TypeOf<Animation>(), nullptr, static_cast<core::string*>(nullptr)));
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteBehaviourFields(*animation, bytes);
        const size_t prefix = bytes.size();
        bytes.resize_uninitialized(prefix + animationLength);
        if (animationLength > 0)
            std::memcpy(bytes.data() + prefix, animationData, animationLength);
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*animation, cache, 0, bytes.size());
    }
    PointClips(*animation, *clip);
    animation->AwakeFromLoad(kDidLoadFromDisk);
    animation->AwakeFromLoad(kActivateAwakeFromLoad);

    if (AnimationState* state = animation->GetStateAtIndex(0))
    {
        state->SetLayer(int32_t(options >> 6));
        state->SetSpeed((options & 0x08) != 0 ? -1.5f : 1.0f);
        state->SetBlendMode((options & 0x04) != 0 ? AnimationState::kAdditive : AnimationState::kBlend);
    }
    if ((options & 0x02) != 0)
        animation->SyncLayer(0);
    const float fade = float(options & 0x30) / 64.0f;
    animation->Play(clip->GetName(), (options & 0x01) != 0 ? Animation::kPlayQueued : 0);
    for (int frame = 1; frame <= 3; ++frame)
    {
        AnimationManager::Update();
        if (AnimationState* state = animation->GetStateAtIndex(frame % 2))
        {
            if ((options & 0x01) != 0)
                animation->QueueState(*state, frame == 2 ? Animation::kPlayNow : Animation::kCompleteOthers,
                                      frame == 3 ? Animation::kPlayAllLayers : 0, fade);
            else
                animation->PlayState(*state, frame == 3 ? Animation::kPlayAllLayers : 0, true, fade);
        }
        if (frame == 2 && (options & 0x40) != 0)
        {
            renderer->BecameVisible();
            renderer->BecameInvisible();
        }
        animation->UpdateAnimation(0.2 * frame);
        // The constraints act on the pose the animation left.
        if (withConstraints)
            GetConstraintManager()->Update();
    }
    animation->Stop();

    if (left != nullptr)
        DestroyObjectHighLevel(left);
    DestroyObjectHighLevel(&root);
    DestroyObjectHighLevel(clip);
    return 0;
}

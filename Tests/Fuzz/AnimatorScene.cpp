// Fuzzes Animators the way a loaded scene brings them: the input is opened as a serialized file from memory;
// its animation clips, avatars, controllers, override controllers and Animators are produced and read by the
// file (the tolerant pass when a stored tree differs from the running one, else the fast pass), in that order,
// with the references between them resolved to the file's own objects, as the persistent manager resolves
// them. Each Animator goes on a game object of its own under a "SliderTrack", at the sample slide's start: a
// "Slider" with two children below it, or the root of a humanoid rig. Everything is published and awoken
// (each Animator builds its graph, controller playable and bindings). Three frames follow on an injected
// clock: every parameter of each Animator's controller set through the Animator by its identifier (as float,
// bool, trigger or reset, whatever its kind, from the input), then the player loop's director rows (time,
// update, both animation passes, deferred evaluation, late update with its commands); between frames the
// input may switch an Animator's game object or the Animator itself off and on. A humanoid's IK callback
// sets a hand goal, its hint and the look-at from the input, as a script would. Then all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag, bit 1 the Animators stand on
// humanoid rigs of 55 bones instead of sliders); the rest is the file. An empty corpus folder is seeded with
// the Animators sample's Slider (its controller and clips) as the running build writes it and under a stored
// Animator tree of an older version, the Slider with root motion, culling and the unscaled update mode, and
// the Slider's Animator with the sample humanoid avatar on a humanoid rig, with and without its transform
// hierarchy, and the Slider with a clip whose curves on its children hold one value.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/AnimationClipSource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The bytes an IK callback takes its goals from: the fuzz input of the run.
struct IKFeed
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t read = 0;
    uint8_t Next() { return size == 0 ? 0 : data[read++ % size]; }
    // Within a few metres of the origin, either side.
    float Coordinate() { return (float(Next()) - 128.0f) / 32.0f; }
};
IKFeed s_IKFeed;

// Sets, in every "OnAnimatorIK", a hand goal with its hint and the look-at from the input.
class FuzzIKReacher : public Component
{
    ZORVA_DECLARE_OBJECT(FuzzIKReacher, Component)
public:
    FuzzIKReacher(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<FuzzIKReacher>(), kAnimatorIK, &OnIK, TypeOf<int>());
    }
    static void OnIK(Object* receiver, int, MessageData&)
    {
        Animator* animator = static_cast<FuzzIKReacher*>(receiver)->GetGameObject().QueryComponent<Animator>();
        if (animator == nullptr)
            return;
        IKFeed& in = s_IKFeed;
        const int goal = int(in.Next() % (kestrane::kHumanGoalCount + 1));
        const Vector3f position(in.Coordinate(), in.Coordinate(), in.Coordinate());
        const Quaternionf rotation(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        animator->SetIKGoal(goal, position, rotation, in.Coordinate(), in.Coordinate());
        animator->SetIKHint(goal, Vector3f(in.Coordinate(), in.Coordinate(), in.Coordinate()), in.Coordinate());
        animator->SetLookAt(Vector3f(in.Coordinate(), in.Coordinate(), in.Coordinate()), in.Coordinate(),
                            in.Coordinate(), in.Coordinate(), in.Coordinate());
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(FuzzIKReacher, 922592, kTypeNoFlags, &FuzzIKReacher::InitializeClass, nullptr,
                                      nullptr)
ZORVA_DECLARE_CLASS_REGISTRATION(FuzzIKReacher)

namespace
{
namespace animatorscenefuzz
{
const size_t kMaxOfAKind = 4;
const int kFrames = 3;

InjectedClockTime s_Clock;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Loaded
{
    std::vector<Object*> assets;
    std::vector<Animator*> animators;
    std::vector<GameObject*> sliders;
};

// Assets before the Animators that name them, controllers after their clips and avatars.
void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    fuzzserialized::FileReferences references;
    InstanceID nextID = 2;
    for (const RuntimeType* wanted : {TypeOf<AnimationClip>(), TypeOf<Avatar>(), TypeOf<AnimatorController>(),
                                      TypeOf<AnimatorOverrideController>(), TypeOf<Animator>()})
    {
        size_t ofThisKind = 0;
        for (size_t i = 0; i < objects.size() && i < 64 && ofThisKind < kMaxOfAKind; ++i)
        {
            const RuntimeType* type = file.GetObjectType(objects[i]);
            if (type != wanted)
                continue;
            Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
            if (object == nullptr)
                continue;
            references.Note(objects[i], nextID);
            nextID += 2;
            ++ofThisKind;
            if (type == TypeOf<Animator>())
                loaded.animators.push_back(static_cast<Animator*>(object));
            else
                loaded.assets.push_back(object);
        }
    }
}

// Each Animator on a game object of its own under a track, as the scene's loader would put it back on its
// game object: the slider, or the humanoid rig's root.
void Assemble(Loaded& loaded, bool humanoid)
{
    for (Animator* animator : loaded.animators)
    {
        GameObject& track = CreateGameObject("SliderTrack", "Transform", static_cast<const char*>(nullptr));
        track.GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, -1.0f, 0.0f));
        GameObject* holder = nullptr;
        if (humanoid)
        {
            holder = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, true).root;
            AddComponent(*holder, TypeOf<FuzzIKReacher>(), nullptr, nullptr);
        }
        else
        {
            holder = &CreateGameObject("Slider", "Transform", static_cast<const char*>(nullptr));
            GameObject* parent = holder;
            for (const char* name : {"Body", "Arm"})
            {
                GameObject& child = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
                child.GetTransformPtr()->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
                parent = &child;
            }
        }
        Transform& root = *holder->GetTransformPtr();
        root.SetParent(track.GetTransformPtr(), Transform::kLocalPositionStays);
        // Where the sample's slide starts.
        root.SetLocalPosition(Vector3f(-2.0f, 0.0f, 0.0f));
        animator->SetGameObjectInternal(nullptr);
        holder->AppendComponentNoSetup(animator);
        animator->SetGameObjectInternal(holder);
        holder->UpdateSupportedMessages();
        loaded.sliders.push_back(&track);
    }
}

// The input's bytes, from the end backwards.
class Feed
{
public:
    Feed(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Next() { return m_Size == 0 ? 0 : m_Data[m_Size - 1 - (m_Read++ % m_Size)]; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Read = 0;
};

// Every parameter of the Animator's controller, through the Animator's setters by identifier, whatever its
// kind, so that mismatched kinds take their failure paths too.
void SetParameters(Animator& animator, Feed& feed)
{
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    const kestrane::ControllerConstant* constant = controller != nullptr ? controller->GetControllerConstant() : nullptr;
    if (constant == nullptr || constant->m_Values.IsNull())
    {
        animator.SetTrigger(int32_t(feed.Next()));
        return;
    }
    const kestrane::ValueArrayConstant& values = *constant->m_Values;
    for (uint32_t i = 0; i < values.m_Count && i < 32; ++i)
    {
        const int32_t id = int32_t(values.m_ValueArray[i].m_ID);
        const uint8_t byte = feed.Next();
        switch (byte % 5)
        {
        case 0: animator.SetFloat(id, (float(byte) - 128.0f) / 32.0f); break;
        case 1: animator.SetBool(id, (byte & 8) != 0); break;
        case 2: animator.SetTrigger(id); break;
        case 3: animator.ResetTrigger(id); break;
        default: break;
        }
    }
    AnimatorStateInfo info;
    for (int layer = 0; layer < animator.GetLayerCount() && layer < 8; ++layer)
        animator.GetAnimatorStateInfo(layer, 0, info);
}

// One frame of the player loop's director rows.
void Frame()
{
    InjectedClockTime::Advance(2);
    GetTimeManager().Update();
    DirectorManager& director = GetDirectorManager();
    director.SampleTime();
    director.EvaluatePhase(2);
    director.EvaluatePhase(3);
    director.EvaluatePhase(4);
    director.DeferredEvaluate();
    director.EvaluatePhase(5);
    director.ProcessCommands();
}

void Play(Loaded& loaded, Feed& feed)
{
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (Animator* animator : loaded.animators)
            SetParameters(*animator, feed);
        Frame();
        for (size_t i = 0; i < loaded.animators.size(); ++i)
        {
            const uint8_t byte = feed.Next();
            GameObject& slider = loaded.animators[i]->GetGameObject();
            if ((byte & 3) == 1)
            {
                slider.SetActive(false);
                slider.SetActive(true);
            }
            else if ((byte & 3) == 2)
            {
                loaded.animators[i]->SetEnabled(false);
                loaded.animators[i]->SetEnabled(true);
            }
        }
    }
}

void WriteSeed(const std::string& path, const std::vector<std::pair<int64_t, ::Object*>>& objects, bool older,
               char options = 0)
{
    ObjectFileWriter writer(objects);
    // An older stored version of the Animator's tree sends it through the tolerant reader.
    std::unique_ptr<TypeTree> stored;
    if (older)
        for (SerializedFileWriter::Type& type : writer.types)
            if (type.classID == TypeOf<Animator>()->GetPersistentTypeID())
            {
                stored.reset(new TypeTree(*type.tree));
                stored->Nodes()[stored->Root().GetIndex()].m_Version = 2;
                type.tree = stored.get();
            }
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(options);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "fuzz_AnimatorScene: the seed %s could not be written\n", path.c_str());
        std::abort();
    }
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<AnimationClip*> clips = MakeSampleClips();
    AnimatorController* controller = MakeSampleController(*clips[0]);
    GameObject& slider = CreateGameObject("Slider", "Transform", "Animator", nullptr);
    Animator& animator = *slider.QueryComponent<Animator>();
    animator.SetRuntimeAnimatorController(controller);
    const std::vector<std::pair<int64_t, ::Object*>> sample{
        {1, clips[0]}, {2, clips[1]}, {5, controller}, {7, &animator}};
    WriteSeed(folder + "/slider", sample, false);
    WriteSeed(folder + "/slider-older", sample, true);
    animator.SetApplyRootMotion(true);
    animator.SetCullingMode(1);
    animator.SetUpdateMode(2);
    WriteSeed(folder + "/slider-root-motion", sample, false);
    if (Avatar* avatar = MakeSampleAvatar())
    {
        animator.SetAvatar(avatar);
        WriteSeed(folder + "/slider-humanoid", {{1, clips[0]}, {3, avatar}, {5, controller}, {7, &animator}}, false,
                  2);
        // Without its transform hierarchy the pose pass writes the skeleton pose that skinning reads.
        animator.SetHasTransformHierarchy(false);
        WriteSeed(folder + "/slider-humanoid-optimised",
                  {{1, clips[0]}, {3, avatar}, {5, controller}, {7, &animator}}, false, 2);
        animator.SetHasTransformHierarchy(true);
        animator.SetAvatar(nullptr);
        DestroyObjectHighLevel(avatar);
    }
    // Curves on the Slider's children that hold one value lie in the clip's constant part.
    AnimationClip* held = CreateObjectFromCode<AnimationClip>();
    held->SetName(clips[0]->GetName());
    AnimationCurveVec3 slide, scale, turn;
    slide.AddKey(KeyframeVec3(0.0f, Vector3f(-2.0f, 0.0f, 0.0f)));
    slide.AddKey(KeyframeVec3(1.0f, Vector3f(2.0f, 0.0f, 0.0f)));
    scale.AddKey(KeyframeVec3(0.0f, Vector3f(2.0f, 2.0f, 2.0f)));
    scale.AddKey(KeyframeVec3(1.0f, Vector3f(2.0f, 2.0f, 2.0f)));
    turn.AddKey(KeyframeVec3(0.0f, Vector3f(30.0f, 60.0f, 45.0f)));
    turn.AddKey(KeyframeVec3(1.0f, Vector3f(30.0f, 60.0f, 45.0f)));
    held->AddPositionCurve(slide, "");
    held->AddScaleCurve(scale, "Body");
    held->AddEulerCurve(turn, "Body/Arm");
    held->EnsureMuscleClip();
    AnimatorController* heldController = MakeSampleController(*held);
    animator.SetRuntimeAnimatorController(heldController);
    // Always animated, so that the pose pass writes the children too.
    animator.SetApplyRootMotion(false);
    animator.SetCullingMode(0);
    animator.SetUpdateMode(0);
    WriteSeed(folder + "/slider-held", {{1, held}, {5, heldController}, {7, &animator}}, false);
    animator.SetRuntimeAnimatorController(controller);
    DestroyObjectHighLevel(&slider);
    GetDirectorManager().ProcessCommands();
    DestroyObjectHighLevel(heldController);
    DestroyObjectHighLevel(held);
    DestroyObjectHighLevel(controller);
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip);
}
} // namespace animatorscenefuzz
} // namespace

using namespace animatorscenefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel([] { RegisterClass_FuzzIKReacher("Tests"); });
    SetConsoleLogCallback(&Quiet);
    s_Clock.Install();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });
    Assemble(loaded, (data[0] & 2) != 0);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* asset : loaded.assets)
        queue.Add(*asset);
    for (Animator* animator : loaded.animators)
        queue.Add(*animator);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    Feed feed(data, size);
    s_IKFeed = IKFeed{data, size, 0};
    Play(loaded, feed);

    for (GameObject* track : loaded.sliders)
        DestroyObjectHighLevel(track);
    GetDirectorManager().ProcessCommands();
    // Override controllers before the controllers under them, those before their clips and avatars.
    for (auto asset = loaded.assets.rbegin(); asset != loaded.assets.rend(); ++asset)
        DestroyObjectHighLevel(*asset);
    return 0;
}

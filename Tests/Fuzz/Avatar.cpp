// Fuzzes avatars and avatar masks the way the player takes them: the input is opened as a serialized file
// from memory; its avatars and masks are produced and read by the file (the tolerant pass when a stored tree
// differs from the running one, else the fast pass), published, checked and awoken with a user linked to
// each, which must hear of the load once. Then every avatar's root is searched, by path and by name, below a
// generated hierarchy (the test humanoid with both hands under a holder, one level down), and the avatar's
// description builds a block over that humanoid, which must pass the block check; a kept block is evaluated
// for one humanoid frame (retargeting, foot goals, IK, the avatar pose) and put on an Animator above the
// humanoid, with and without its transform hierarchy, whose skeleton then answers bone indices. All is unloaded, the users
// hearing of each avatar's destruction.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. With an
// empty corpus folder the target seeds it with the data builder's humanoid avatar and mask and a generic
// avatar built over the test's generic rig, once as the running build writes them and once with the human
// description stored as version 2 (the tolerant reader, and its upgrade).

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/AvatarMask.h"
#include "Modules/Animation/KestraneAnimation.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/avatar/AvatarIK.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/AnimationClipSource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Hears what an avatar or a mask tells its users.
class AvatarFuzzUser : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AvatarFuzzUser, NamedObject)
public:
    AvatarFuzzUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&AvatarFuzzUser::OnAvatar>(kDidModifyAvatar);
        RegisterMessageCallback<&AvatarFuzzUser::OnMotion>(kDidModifyMotion);
    }
    void OnAvatar() { ++heard; }
    void OnMotion() { ++heard; }
    UserList users;
    int heard = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AvatarFuzzUser, 922571, kTypeNoFlags, &AvatarFuzzUser::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void AvatarFuzzUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_DECLARE_CLASS_REGISTRATION(AvatarFuzzUser)

namespace
{
namespace avatarfilefuzz
{
const size_t kMaxObjects = 4;

GameObject* s_Holder = nullptr;
humanoidrig::RigObjects s_Humanoid;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_Avatar: %s\n", what);
    std::abort();
}

struct Loaded
{
    std::vector<Avatar*> avatars;
    std::vector<AvatarMask*> masks;
};

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    for (size_t i = 0; i < objects.size() && i < 64; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        const bool avatar = type == TypeOf<Avatar>(), mask = type == TypeOf<AvatarMask>();
        if ((!avatar && !mask) || (avatar && loaded.avatars.size() >= kMaxObjects) ||
            (mask && loaded.masks.size() >= kMaxObjects))
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
        if (object == nullptr)
            continue;
        if (avatar)
            loaded.avatars.push_back(static_cast<Avatar*>(object));
        else
            loaded.masks.push_back(static_cast<AvatarMask*>(object));
        nextID += 2;
    }
}

// One humanoid frame of an Animator over the block: root motion with both feet moving, a pose with every muscle
// bent, foot goals stabilised against a previous frame, every goal, hint and look-at weight the IK callback can
// set, the solve and the write into the avatar pose.
void EvaluateFrame(const kestrane::AvatarConstant& constant)
{
    using namespace kestrane;
    memory::ChainedAllocator allocator(16384, kMemAnimation);
    AvatarEvaluationInput* input = CreateAvatarEvaluationInput(allocator);
    AvatarFrameState* state = CreateAvatarFrameState(allocator);
    HumanWorkPoses* work = CreateHumanWorkPoses(constant, allocator);
    AvatarOutputPoses* output = CreateAvatarOutputPoses(constant, false, allocator);
    RootMotionOutput motion;
    RootMotionOutputInit(motion);
    motion.deltaTime = 0.02f;
    motion.deltaPosition = float4(0.01f, 0.0f, 0.03f, 0.0f);
    motion.horizontalMotionWeight = 1.0f;
    motion.leftFootDeltaX.t = float3(0.0f, 0.0f, 0.02f);
    motion.leftFootSpeed = 1.2f;
    motion.rightFootAngularSpeed = 2.0f;
    output->m_Motion = &motion;
    input->m_DeltaTime = 0.02f;
    input->m_StabilizeFeet = true;
    input->m_ComputeFootGoals = true;
    state->m_FirstEvaluation = false;
    for (HumanPose* pose : output->m_HumanPose)
        if (pose != nullptr)
        {
            HumanPoseInit(*pose);
            for (uint32_t m = 0; m < kHumanDoFCount; ++m)
                pose->m_DoFArray[m] = m % 2 == 0 ? 0.4f : -0.3f;
            for (float& m : pose->m_LeftHandPose.m_DoFArray)
                m = 0.5f;
            pose->m_TDoFArray[1] = float3(0.01f, 0.02f, 0.0f);
        }
    UpdateFeetPivot(constant, *input, *state, *work, *output);
    AdvanceAvatarTransform(constant, *input, *output, *state);
    for (bool wholePose : {false, true})
    {
        PrepareHumanIK(constant, *input, *output, *state, *work, wholePose);
        if (HumanPose* ik = output->m_HumanPose[2])
        {
            ik->m_LookAtPosition = float3(0.5f, 1.5f, 2.0f);
            ik->m_LookAtWeight = float4(0.5f, 1.0f, 1.0f, 1.0f);
            for (HumanGoal& goal : ik->m_GoalArray)
            {
                goal.m_WeightT = 1.0f;
                goal.m_WeightR = 1.0f;
                goal.m_HintWeightT = 1.0f;
            }
        }
        ApplyHumanIK(constant, *input, *output, *state, *work, wholePose);
        WriteHumanPoseToAvatarPose(constant, *input, *output, *state, *work);
    }
}

// The avatar on an Animator above the humanoid, in both forms: the build binds the skeleton to the hierarchy
// (or its exposed children) and the skeleton answers bone indices, a name that is no node included.
void PlayOnAnimator(Avatar& avatar)
{
    core::string error;
    Animator* animator = static_cast<Animator*>(AddComponent(*s_Holder, TypeOf<Animator>(), nullptr, &error));
    if (animator == nullptr)
        Fail("no Animator could be added");
    animator->SetAvatar(&avatar);
    KestraneAnimation animation;
    for (bool hierarchy : {true, false})
    {
        animator->SetHasTransformHierarchy(hierarchy);
        animator->ClearInternalState();
        animator->Prepare();
        const kestrane::AvatarConstant* constant = animator->GetAvatarConstant();
        const kestrane::Skeleton* skeleton =
            constant != nullptr && !constant->m_AvatarSkeleton.IsNull() ? constant->m_AvatarSkeleton.Get() : nullptr;
        std::vector<uint32_t> hashes;
        for (uint32_t i = 0; skeleton != nullptr && i < skeleton->m_Count && i < 64; ++i)
            hashes.push_back(skeleton->m_ID[i]);
        hashes.push_back(0x5EED5EEDu);
        std::vector<uint16_t> indices(hashes.size(), 0);
        animation.GetSkeletonBoneIndices(*animator, hashes.data(), int32_t(hashes.size()), indices.data());
        for (size_t i = 0; skeleton != nullptr && i + 1 < hashes.size(); ++i)
            if (indices[i] >= skeleton->m_Count)
                Fail("a bone index lies outside the skeleton");
    }
    DestroyObjectHighLevel(animator);
}

void Walk(Avatar& avatar)
{
    const kestrane::AvatarConstant* constant = avatar.GetAvatarConstant();
    if (constant != nullptr)
    {
        if (!kestrane::ValidateAvatarConstant(constant))
            Fail("a kept block fails the block check");
        EvaluateFrame(*constant);
        PlayOnAnimator(avatar);
        Transform& start = *s_Holder->QueryComponent<Transform>();
        for (bool byPath : {true, false})
            FindAvatarRoot(constant->m_AvatarSkeleton.Get(), constant->m_SkeletonNameIDArray.Get(),
                           constant->m_SkeletonNameIDCount, start, byPath);
    }
    kestrane::memory::ChainedAllocator allocator(4096, kMemAnimation);
    if (kestrane::AvatarConstant* built = BuildAvatarConstant(&avatar, *s_Humanoid.root, allocator))
        if (!kestrane::ValidateAvatarConstant(built))
            Fail("a built block fails the block check");
}

void WriteSeed(const std::string& path, const std::vector<std::pair<int64_t, Object*>>& objects, bool older)
{
    ObjectFileWriter writer(objects);
    std::vector<std::unique_ptr<TypeTree>> stored;
    if (older)
        for (SerializedFileWriter::Type& type : writer.types)
            if (type.classID == TypeOf<Avatar>()->GetPersistentTypeID())
            {
                stored.emplace_back(new TypeTree(*type.tree));
                const TypeTreeIterator description = TypeTreeFindByPath(stored.back()->Root(), "m_HumanDescription");
                if (description.IsNull())
                    Fail("the avatar's tree has no description");
                stored.back()->Nodes()[description.GetIndex()].m_Version = 2;
                type.tree = stored.back().get();
            }
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        Fail("a seed could not be written");
}

void WriteSeeds(const std::string& folder)
{
    Avatar* humanoid = MakeSampleAvatar();
    AvatarMask* mask = MakeSampleAvatarMask();
    if (humanoid == nullptr)
        Fail("the sample avatar could not be built");
    humanoidrig::RigObjects rig = humanoidrig::MakeRig(humanoidrig::kGeneric, humanoidrig::kGenericCount, false);
    Avatar* generic = CreateObjectFromCode<Avatar>();
    generic->SetName("Generic");
    generic->GetHumanDescription().m_RootMotionBoneName = "Arm";
    kestrane::AvatarConstant* block = BuildAvatarConstant(nullptr, *rig.root, generic->GetAllocatorForBuilding());
    generic->SetAvatarData(block, 0, {});
    humanoidrig::DestroyRig(rig);
    for (bool older : {false, true})
    {
        const std::string suffix = older ? "-older" : "";
        WriteSeed(folder + "/humanoid" + suffix, {{1, humanoid}, {2, mask}}, older);
        WriteSeed(folder + "/generic" + suffix, {{1, generic}, {3, mask}}, older);
    }
    DestroyObjectHighLevel(humanoid);
    DestroyObjectHighLevel(generic);
    DestroyObjectHighLevel(mask);
}
} // namespace avatarfilefuzz
} // namespace

using namespace avatarfilefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel([] { RegisterClass_AvatarFuzzUser("Tests"); });
    SetConsoleLogCallback(&Quiet);
    s_Holder = &CreateGameObject("Holder", "Transform", nullptr);
    s_Humanoid = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, true);
    s_Humanoid.transforms[0]->SetParent(s_Holder->QueryComponent<Transform>());
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    AvatarFuzzUser* user = CreateObjectFromCode<AvatarFuzzUser>();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Avatar* avatar : loaded.avatars)
    {
        avatar->AddUserLink(user->users);
        queue.Add(*avatar);
    }
    for (AvatarMask* mask : loaded.masks)
    {
        mask->AddUserLink(user->users);
        queue.Add(*mask);
    }
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    if (user->heard != (int)(loaded.avatars.size() + loaded.masks.size()))
        Fail("a loaded asset's user did not hear of the load once");

    for (Avatar* avatar : loaded.avatars)
        Walk(*avatar);

    for (Avatar* avatar : loaded.avatars)
        DestroyObjectHighLevel(avatar);
    for (AvatarMask* mask : loaded.masks)
        DestroyObjectHighLevel(mask);
    if (user->heard != (int)(2 * loaded.avatars.size() + loaded.masks.size()))
        Fail("a user did not hear of an avatar's destruction");
    DestroyObjectHighLevel(user);
    return 0;
}

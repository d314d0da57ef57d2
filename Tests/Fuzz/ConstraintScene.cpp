// Fuzzes a constraint the way a loaded scene brings it: the first input byte picks the kind (position,
// rotation, scale, parent, aim, look-at) and whether the load repair runs; the rest is the constraint's stored
// fields after its behaviour's, read by the fast reader into a constraint on a target under a turned, mirrored
// parent, awoken as after a load, activated, then evaluated for a frame: the kind's set-up and the evaluation
// job over its record. The constraint's game object is destroyed after.
//
// References in the input are instance IDs; each is taken modulo the few transforms made at start-up (none, a
// source under a scaled parent, a source with a zero scale, the target's own parent), so the input picks which
// of them a source or up object names. Weights that are not numbers, counts of offsets that disagree with the
// sources and degenerate aim and up vectors all come from the bytes. An empty corpus is seeded with every kind
// as its defaults write it, with two sources.

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
constexpr int kKindCount = 6;
InstanceID s_Named[4] = {};
Transform* s_TargetParent = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

const RuntimeType* KindType(int kind)
{
    switch (kind)
    {
    case 0:
        return TypeOf<PositionConstraint>();
    case 1:
        return TypeOf<RotationConstraint>();
    case 2:
        return TypeOf<ScaleConstraint>();
    case 3:
        return TypeOf<ParentConstraint>();
    case 4:
        return TypeOf<AimConstraint>();
    default:
        return TypeOf<LookAtConstraint>();
    }
}

Transform& Place(const char* name, const Vector3f& position, const Vector3f& euler, const Vector3f& scale)
{
    GameObject& go = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
    Transform& t = *go.GetTransformPtr();
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(scale);
    return t;
}

IConstraint& AddConstraint(GameObject& go, int kind)
{
    return *static_cast<IConstraint*>(AddComponent(go, KindType(kind), nullptr, static_cast<core::string*>(nullptr)));
}

// The behaviour's stored fields alone, as the constraint writes them.
void WriteBehaviourFields(IConstraint& constraint, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    constraint.Behaviour::TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
}

void PickReferences(IConstraint& constraint)
{
    for (ConstraintSource& source : constraint.GetSources())
        source.sourceTransform =
            PPtr<Transform>::FromInstanceID(s_Named[uint32_t(source.sourceTransform.GetInstanceID()) % 4]);
    if (AimConstraint* aim = object_cast<AimConstraint>(&constraint))
        aim->SetWorldUpObject(
            PPtr<Transform>::FromInstanceID(s_Named[uint32_t(aim->GetWorldUpObject().GetInstanceID()) % 4]));
    if (LookAtConstraint* look = object_cast<LookAtConstraint>(&constraint))
        look->SetWorldUpObject(
            PPtr<Transform>::FromInstanceID(s_Named[uint32_t(look->GetWorldUpObject().GetInstanceID()) % 4]));
}

ConstraintJobRecord Setup(IConstraint& constraint, int kind)
{
    switch (kind)
    {
    case 0:
        return SetupPositionConstraintJob(static_cast<PositionConstraint&>(constraint));
    case 1:
        return SetupRotationConstraintJob(static_cast<RotationConstraint&>(constraint));
    case 2:
        return SetupScaleConstraintJob(static_cast<ScaleConstraint&>(constraint));
    case 3:
        return SetupParentConstraintJob(static_cast<ParentConstraint&>(constraint));
    case 4:
        return SetupAimConstraintJob(static_cast<AimConstraint&>(constraint));
    default:
        return SetupLookAtConstraintJob(static_cast<LookAtConstraint&>(constraint));
    }
}

// Every kind with its defaults and two sources, its own fields after the behaviour's.
void WriteSeeds(const std::string& folder)
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        GameObject& go = CreateGameObject("Seed", "Transform", static_cast<const char*>(nullptr));
        IConstraint& constraint = AddConstraint(go, kind);
        for (uint32_t i = 1; i <= 2; ++i)
        {
            ConstraintSource source;
            source.sourceTransform = PPtr<Transform>::FromInstanceID(InstanceID(i));
            source.weight = float(i);
            constraint.AddSource(source);
        }
        constraint.SetActive(true);
        dynamic_array<uint8_t> prefix(kMemTempAlloc), all(kMemTempAlloc);
        WriteBehaviourFields(constraint, prefix);
        WriteObjectToArray(constraint, all);
        std::ofstream out(folder + "/kind" + std::to_string(kind), std::ios::binary);
        const char options = char(kind);
        out.write(&options, 1);
        out.write(reinterpret_cast<const char*>(all.data()) + prefix.size(),
                  std::streamsize(all.size() - prefix.size()));
        DestroyObjectHighLevel(&go);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    Transform& sourceParent = Place("SourceParent", Vector3f(1, 2, 3), Vector3f(10, 20, 30), Vector3f(2, -1, 3));
    Transform& source = Place("Source", Vector3f(0, 1, 0), Vector3f(0, 90, 0), Vector3f(1, 1, 1));
    source.SetParent(&sourceParent);
    Transform& flat = Place("Flat", Vector3f(-4, 0, 0), Vector3f(90, 0, 0), Vector3f(0, 1, 1));
    s_TargetParent = &Place("TargetParent", Vector3f(0, 0, 5), Vector3f(0, 45, 0), Vector3f(-1, 2, 0.5f));
    s_Named[1] = source.GetInstanceID();
    s_Named[2] = flat.GetInstanceID();
    s_Named[3] = s_TargetParent->GetInstanceID();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = (data[0] & 0x7f) % kKindCount;
    const bool repair = (data[0] & 0x80) != 0;
    GameObject& go = CreateGameObject("Target", "Transform", static_cast<const char*>(nullptr));
    go.GetTransformPtr()->SetParent(s_TargetParent);
    IConstraint& constraint = AddConstraint(go, kind);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteBehaviourFields(constraint, bytes);
    const size_t prefix = bytes.size();
    bytes.resize_uninitialized(prefix + size - 1);
    if (size > 1)
        std::memcpy(bytes.data() + prefix, data + 1, size - 1);
    MemoryCacheReader cache(bytes);
    ReadObjectFast(constraint, cache, 0, bytes.size());
    PickReferences(constraint);
    if (repair)
        constraint.CheckConsistency();
    constraint.AwakeFromLoad(kDidLoadFromDisk);

    // One frame's evaluation of the constraint.
    const ConstraintJobRecord record = Setup(constraint, kind);
    if (record.sources.size() != record.sourceWeights.size() ||
        record.sources.size() != record.sourceTranslationOffsets.size() ||
        record.sources.size() != record.sourceRotationOffsets.size())
        __builtin_trap();
    JobRange range{0, 1, 1};
    ConstraintJobResult result;
    int32_t written = 0;
    ConstraintJobData job{&range, &record, &result, &written};
    EvaluateConstraintsJob(&job, 0);
    if ((written & ~7) != 0)
        __builtin_trap();
    // Evaluated twice from one record, the results agree bit for bit: the job keeps nothing between records.
    ConstraintJobResult again;
    int32_t writtenAgain = 0;
    ConstraintJobData second{&range, &record, &again, &writtenAgain};
    EvaluateConstraintsJob(&second, 0);
    if (writtenAgain != written || std::memcmp(&again, &result, sizeof result) != 0)
        __builtin_trap();

    DestroyObjectHighLevel(&go);
    return 0;
}

/*
 * Builds one heap-allocated set of tables with human bone and muscle names, a bone order and its
 * inverse, and per-bone masses, then answers lookups from it. BuildHumanTraitTables must run
 * before any of the accessors, which dereference s_Tables unchecked. The strings are returned by
 * reference into the tables, so they end with FreeHumanTraitTables.
 */
#include "Modules/Animation/HumanTrait.h"

#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace humantrait
{
namespace
{
constexpr uint32_t kMovedBone = 9;

struct Tables
{
    dynamic_array<core::string> muscleNames{kMemAnimation};
    dynamic_array<core::string> boneNames{kMemAnimation};
    dynamic_array<int32_t> boneOrder{kMemAnimation};
    dynamic_array<int32_t> boneOrderInverse{kMemAnimation};
    dynamic_array<core::string> orderedBoneNames{kMemAnimation};
    dynamic_array<float> boneValues{kMemAnimation};
};
Tables* s_Tables = nullptr;

core::string HandName(bool left, const char* finger, const char* part)
{
    core::string name(left ? "Left " : "Right ");
    name += finger;
    name += " ";
    name += part;
    return name;
}
} // namespace

void BuildHumanTraitTables()
{
    // A second call keeps the existing tables, so references already handed out stay valid.
    if (s_Tables != nullptr)
        return;
    s_Tables = ZORVA_NEW(Tables, kMemAnimation)();
    Tables& t = *s_Tables;
    t.muscleNames.reserve(kMuscleCount);
    // Leaving out both hands' finger muscles gives 95 - 2 * 20 = 55 body muscles.
    for (uint32_t m = 0; m < kMuscleCount - 2 * kestrane::kFingerCount * kestrane::kFingerMuscleCount; ++m)
        t.muscleNames.push_back(core::string(kestrane::HumanMuscleName(m)));
    // Left hand before right. The quotient picks the finger and the remainder its muscle, so one
    // finger's muscles lie side by side.
    for (bool left : {true, false})
        for (uint32_t m = 0; m < kestrane::kFingerCount * kestrane::kFingerMuscleCount; ++m)
            t.muscleNames.push_back(HandName(left, kestrane::FingerName(m / kestrane::kFingerMuscleCount),
                                             kestrane::FingerMuscleName(m % kestrane::kFingerMuscleCount)));

    t.boneNames.reserve(kBoneCount);
    for (uint32_t b = 0; b < kBodyBoneCount; ++b)
        t.boneNames.push_back(core::string(kestrane::HumanBoneName(b)));
    for (bool left : {true, false})
        for (uint32_t b = 0; b < kHandBoneCount; ++b)
            t.boneNames.push_back(HandName(left, kestrane::FingerName(b / kestrane::kPhalanxCount),
                                           kestrane::PhalanxName(b % kestrane::kPhalanxCount)));

    t.boneOrder.reserve(kBoneCount);
    // The order becomes 0 to 8, 10 to 54, then 9: position 9 holds bone 10 and position 54 holds
    // bone 9.
    for (uint32_t b = 0; b < kBoneCount; ++b)
        if (b != kMovedBone)
            t.boneOrder.push_back((int32_t)b);
    t.boneOrder.push_back((int32_t)kMovedBone);
    t.boneOrderInverse.resize_initialized(kBoneCount, -1);
    t.orderedBoneNames.reserve(kBoneCount);
    for (uint32_t i = 0; i < kBoneCount; ++i)
    {
        // Inverts the order: boneOrder[9] is 10, so boneOrderInverse[10] becomes 9, and
        // boneOrderInverse[9] becomes 54.
        t.boneOrderInverse[(size_t)t.boneOrder[i]] = (int32_t)i;
        t.orderedBoneNames.push_back(t.boneNames[(size_t)t.boneOrder[i]]);
    }

    float masses[kestrane::kHumanBoneCount] = {};
    t.boneValues.resize_initialized(kBoneCount, 0.0f);
    // Bones from kHumanBoneCount on keep the 0 set by the resize.
    for (uint32_t b = 0; b < kestrane::kHumanBoneCount; ++b)
        t.boneValues[b] = kestrane::HumanSubtreeMass(b, masses);
}

void FreeHumanTraitTables()
{
    ZORVA_DELETE(s_Tables, kMemAnimation);
    // Cleared so that HumanTraitTablesBuilt reports false and a later build starts afresh.
    s_Tables = nullptr;
}

bool HumanTraitTablesBuilt()
{
    return s_Tables != nullptr;
}

const core::string& BoneName(uint32_t bone)
{
    return s_Tables->boneNames[bone];
}
const core::string& MuscleName(uint32_t muscle)
{
    return s_Tables->muscleNames[muscle];
}
int32_t BoneFromOrder(uint32_t position)
{
    return s_Tables->boneOrder[position];
}
int32_t OrderOfBone(uint32_t bone)
{
    return s_Tables->boneOrderInverse[bone];
}
const core::string& OrderedBoneName(uint32_t position)
{
    return s_Tables->orderedBoneNames[position];
}
float BoneValue(uint32_t bone)
{
    return s_Tables->boneValues[bone];
}
const core::string& BodyBoneName(uint32_t bone)
{
    return s_Tables->boneNames[bone];
}
const core::string& LeftHandBoneName(uint32_t bone)
{
    return s_Tables->boneNames[kBodyBoneCount + bone];
}
const core::string& RightHandBoneName(uint32_t bone)
{
    // Skips the body and the left hand: right hand bone 0 is entry 25 + 15 = 40.
    return s_Tables->boneNames[kBodyBoneCount + kHandBoneCount + bone];
}
} // namespace humantrait

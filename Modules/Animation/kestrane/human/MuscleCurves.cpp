/*
 * Fills a table of curve names block by block, hashes each name and sorts the hash records, after
 * which an attribute's CRC-32 can be turned back into its curve index. Names are stored at their
 * curve index, while the hash records are ordered by hash and carry the index with them.
 * InitializeMuscleCurveTable has to run before either table is read.
 */
#include "Modules/Animation/kestrane/human/MuscleCurves.h"

#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>

namespace kestrane
{
namespace
{
dynamic_array<core::string> s_MuscleCurveNames(kMemDynamicArray);
MuscleCurveHash s_MuscleCurveHashes[kMuscleCurveCount];

const char* const kMotionAndRootNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                             "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                             "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
// The order fixes the curve indices: left foot from 14, right foot from 21, left hand from 28 and
// right hand from 35.
const uint32_t kGoalBones[kHumanGoalCount] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
const char* const kPositionSuffixes[3] = {".x", ".y", ".z"};
const char* const kRotationSuffixes[4] = {".x", ".y", ".z", ".w"};

// First index of each block. A block must end where the next begins, as in 14 + 4 * 7 = 42, or
// names would overwrite each other or leave gaps.
const uint32_t kGoalCurves = 14;
const uint32_t kMuscleCurves = 42;
const uint32_t kLeftFingerCurves = 97;
const uint32_t kRightFingerCurves = 117;
const uint32_t kTDoFCurves = 137;

void StoreFingerNames(const char* hand, uint32_t first)
{
    for (uint32_t f = 0; f < kFingerCount; ++f)
        for (uint32_t d = 0; d < kFingerMuscleCount; ++d)
        {
            core::string& name = s_MuscleCurveNames[first + kFingerMuscleCount * f + d];
            name = hand;
            name += FingerName(f);
            name += ".";
            name += FingerMuscleName(d);
        }
}
} // namespace

void InitializeMuscleCurveTable()
{
    s_MuscleCurveNames.resize(kMuscleCurveCount);
    for (uint32_t i = 0; i < kGoalCurves; ++i)
        s_MuscleCurveNames[i] = kMotionAndRootNames[i];
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        core::string position(HumanBoneName(kGoalBones[g]));
        core::string rotation(position);
        position += "T";
        rotation += "Q";
        // Three position curves, then four rotation curves: for g = 2, first is 28, with the
        // position at 28 to 30 and the rotation at 31 to 34.
        const uint32_t first = kGoalCurves + 7 * g;
        // The suffix is appended to the table entry just assigned, so position stays unchanged for
        // the next component.
        for (uint32_t c = 0; c < 3; ++c)
            (s_MuscleCurveNames[first + c] = position) += kPositionSuffixes[c];
        for (uint32_t c = 0; c < 4; ++c)
            (s_MuscleCurveNames[first + 3 + c] = rotation) += kRotationSuffixes[c];
    }
    for (uint32_t m = 0; m < kHumanDoFCount; ++m)
        s_MuscleCurveNames[kMuscleCurves + m] = HumanMuscleName(m);
    StoreFingerNames("LeftHand.", kLeftFingerCurves);
    StoreFingerNames("RightHand.", kRightFingerCurves);
    for (uint32_t k = 0; k < kHumanTDoFCount; ++k)
    {
        core::string translation(HumanBoneName((uint32_t)HumanTDoFBone((int32_t)k)));
        translation += "TDOF";
        for (uint32_t c = 0; c < 3; ++c)
            (s_MuscleCurveNames[kTDoFCurves + 3 * k + c] = translation) += kPositionSuffixes[c];
    }

    for (uint32_t i = 0; i < kMuscleCurveCount; ++i)
    {
        const core::string& name = s_MuscleCurveNames[i];
        uint32_t crc = Crc32Begin();
        // The hash covers the characters alone, without a terminating zero, and is case-sensitive.
        Crc32Update(crc, name.data(), name.data() + name.size());
        s_MuscleCurveHashes[i].m_Index = i;
        s_MuscleCurveHashes[i].m_Hash = Crc32End(crc);
    }
    std::sort(s_MuscleCurveHashes, s_MuscleCurveHashes + kMuscleCurveCount, LessByCurveHash);
}

void ReleaseMuscleCurveTable()
{
    s_MuscleCurveNames.clear_dealloc();
}

int32_t FindMuscleCurveIndex(uint32_t hash)
{
    // A plain scan, so it does not depend on the sorted order; the curve index comes from the
    // record, not from its place.
    for (const MuscleCurveHash& record : s_MuscleCurveHashes)
        if (record.m_Hash == hash)
            return (int32_t)record.m_Index;
    return -1;
}

bool LessByCurveHash(const MuscleCurveHash& a, const MuscleCurveHash& b)
{
    return a.m_Hash < b.m_Hash;
}

const dynamic_array<core::string>& GetMuscleCurveNames()
{
    return s_MuscleCurveNames;
}
} // namespace kestrane

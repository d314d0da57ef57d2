#pragma once
// The names, order and per-bone values of a humanoid's bones and muscles, as scripts and the avatar builder
// see them: the 25 body bones then 15 finger bones per hand; the 55 body muscles then 20 finger muscles per
// hand. Built once when the Animator class initialises, freed at its clean-up.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace humantrait
{
constexpr uint32_t kBoneCount = 55;
constexpr uint32_t kMuscleCount = 95;
constexpr uint32_t kBodyBoneCount = 25;
constexpr uint32_t kHandBoneCount = 15;

void BuildHumanTraitTables();
void FreeHumanTraitTables();
bool HumanTraitTablesBuilt();

// The tables must be built; indices inside their ranges.
const core::string& BoneName(uint32_t bone);
const core::string& MuscleName(uint32_t muscle);
// The bone order with UpperChest (9) moved to the end, its inverse, and the names in that order.
int32_t BoneFromOrder(uint32_t position);
int32_t OrderOfBone(uint32_t bone);
const core::string& OrderedBoneName(uint32_t position);
// The bone's raw mass with that of every bone below it (0 for finger bones).
float BoneValue(uint32_t bone);

const core::string& BodyBoneName(uint32_t bone);
const core::string& LeftHandBoneName(uint32_t bone);
const core::string& RightHandBoneName(uint32_t bone);
} // namespace humantrait

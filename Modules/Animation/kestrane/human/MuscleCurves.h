#pragma once
// The 200 curve attribute names by which clips drive root motion and humanoid muscles on the Animator, and the
// muscle curve index (0 to 199) that each names: 0-6 motion, 7-13 root, 14-41 the four goals, 42-96 body
// muscles, 97-116 and 117-136 the left and right fingers, 137-199 translation degrees of freedom. Curves are
// recognised by the CRC-32 of their attribute name. Built once at module start-up, read-only afterwards.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kestrane
{
constexpr uint32_t kMuscleCurveCount = 200;

struct MuscleCurveHash
{
    uint32_t m_Index;
    uint32_t m_Hash;
};

void InitializeMuscleCurveTable();
// Frees the names' storage; the hashes stay.
void ReleaseMuscleCurveTable();
// The muscle curve index whose name has this CRC-32, or -1.
int32_t FindMuscleCurveIndex(uint32_t hash);
bool LessByCurveHash(const MuscleCurveHash& a, const MuscleCurveHash& b);
// Entry i names muscle curve index i; empty until the table is initialised.
const dynamic_array<core::string>& GetMuscleCurveNames();
} // namespace kestrane

/*
 * Hands a tree wind to a transfer object one named value at a time, so a single description serves
 * every kind of pass. SpeedTreeWind sends its parameters as a nested object, which in turn nests
 * two branch levels and two leaf groups. Arrays are unrolled into single values, with names taken
 * from tables that are built on first use and kept in statics. The order of the calls is the order
 * in which fields reach the transfer, so moving or inserting one changes the stored layout.
 */
#pragma once
// The stored form of a tree wind: 1376 bytes of floats and one-byte flags with nothing in between. Tables
// are stored as separate fields named with "_0" to "_9", so every field can be found by name on reading.

#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <cstdio>

namespace speedtree_wind_names
{
// Names built once and kept for the process: the transfer passes keep the pointers.
template <int Count> struct NameTable
{
    // Forty bytes hold 39 characters and the terminator; the longest names made here, such as
    // m_afTumbleDirectionAdherence_9, take 30. A much longer prefix would be cut by snprintf and
    // lose its index, leaving several samples with one name.
    char text[Count][40];
};

inline NameTable<kSpeedTreeWindSamples> MakeSampleNames(const char* prefix)
{
    NameTable<kSpeedTreeWindSamples> names;
    for (int j = 0; j < kSpeedTreeWindSamples; ++j)
        std::snprintf(names.text[j], sizeof(names.text[j]), "%s_%d", prefix, j);
    // The table is returned by value, so pointers into it last only as long as the caller's copy,
    // which the macro below makes static.
    return names;
}

inline const NameTable<kSpeedTreeWindClocks * kSpeedTreeWindSamples>& OscillationNames()
{
    // Clock and sample share one flat index: with ten samples, clock 1 and sample 3 land at 13 as
    // "Oscillation1_3". SpeedTreeWindParams::Transfer has to compute the index in the same way.
    static const NameTable<kSpeedTreeWindClocks * kSpeedTreeWindSamples> names = [] {
        NameTable<kSpeedTreeWindClocks * kSpeedTreeWindSamples> table;
        for (int i = 0; i < kSpeedTreeWindClocks; ++i)
            for (int j = 0; j < kSpeedTreeWindSamples; ++j)
                std::snprintf(table.text[i * kSpeedTreeWindSamples + j], sizeof(table.text[0]), "Oscillation%d_%d",
                              i, j);
        return table;
    }();
    return names;
}

// Read with the same index as m_Options, so entry i must name flag i; swapping two names would
// swap the two flags on reading.
extern const char* const kOptionNames[kSpeedTreeWindOptions];

// Both arrays are taken at their exact length, so a field or table of another size fails to
// compile instead of being read past its end.
template <class TransferFunction>
void TransferSamples(TransferFunction& transfer, float (&values)[kSpeedTreeWindSamples],
                     const NameTable<kSpeedTreeWindSamples>& names)
{
    for (int j = 0; j < kSpeedTreeWindSamples; ++j)
        transfer.Transfer(values[j], names.text[j]);
}
} // namespace speedtree_wind_names

// Each expansion has its own scope and static table, so several fit in one function. The table is
// filled on the first run only, so the name must not vary between runs. The surrounding function
// must call its argument "transfer".
#define ZORVA_SPEEDTREE_SAMPLES(field, name)                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        static const auto names = speedtree_wind_names::MakeSampleNames(name);                                         \
        speedtree_wind_names::TransferSamples(transfer, field, names);                                                 \
    } while (false)

// Sends 33 floats, or 132 bytes: three tables of ten samples and three single values. Both branch
// levels use these same names and are told apart by the enclosing field.
template <class TransferFunction> void SpeedTreeBranchWindLevel::Transfer(TransferFunction& transfer)
{
    ZORVA_SPEEDTREE_SAMPLES(m_afDistance, "m_afDistance");
    ZORVA_SPEEDTREE_SAMPLES(m_afDirectionAdherence, "m_afDirectionAdherence");
    ZORVA_SPEEDTREE_SAMPLES(m_afWhip, "m_afWhip");
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

// Sends 56 floats, or 224 bytes: five tables of ten samples and six single values.
template <class TransferFunction> void SpeedTreeWindGroup::Transfer(TransferFunction& transfer)
{
    ZORVA_SPEEDTREE_SAMPLES(m_afRippleDistance, "m_afRippleDistance");
    ZORVA_SPEEDTREE_SAMPLES(m_afTumbleFlip, "m_afTumbleFlip");
    ZORVA_SPEEDTREE_SAMPLES(m_afTumbleTwist, "m_afTumbleTwist");
    ZORVA_SPEEDTREE_SAMPLES(m_afTumbleDirectionAdherence, "m_afTumbleDirectionAdherence");
    ZORVA_SPEEDTREE_SAMPLES(m_afTwitchThrow, "m_afTwitchThrow");
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}

template <class TransferFunction> void SpeedTreeWindParams::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    const auto& oscillation = speedtree_wind_names::OscillationNames();
    for (int i = 0; i < kSpeedTreeWindClocks; ++i)
        for (int j = 0; j < kSpeedTreeWindSamples; ++j)
            transfer.Transfer(m_Oscillation[i][j], oscillation.text[i * kSpeedTreeWindSamples + j]);
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    ZORVA_SPEEDTREE_SAMPLES(m_afGlobalDistance, "m_afGlobalDistance");
    ZORVA_SPEEDTREE_SAMPLES(m_afGlobalDirectionAdherence, "m_afGlobalDirectionAdherence");
    transfer.Transfer(m_BranchLevel1, "BranchLevel1");
    transfer.Transfer(m_BranchLevel2, "BranchLevel2");
    transfer.Transfer(m_LeafGroup1, "LeafGroup1");
    transfer.Transfer(m_LeafGroup2, "LeafGroup2");
    ZORVA_SPEEDTREE_SAMPLES(m_afFrondRippleDistance, "m_afFrondRippleDistance");
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}

template <class TransferFunction> void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Params, "m_sParams");
    transfer.Transfer(m_BranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_BranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_BranchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    // The flags come after all the floats, so their single bytes never push a float off its
    // four-byte alignment.
    for (int i = 0; i < kSpeedTreeWindOptions; ++i)
        transfer.Transfer(m_Options[i], speedtree_wind_names::kOptionNames[i]);
}

#undef ZORVA_SPEEDTREE_SAMPLES

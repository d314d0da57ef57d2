#pragma once
// Custom data: fills the particles' two custom-data streams (four floats each) that the renderer hands to shaders.
// Per stream it writes nothing, up to four curves over the particle's life, or a colour.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;

class CustomDataModule : public ParticleSystemModule
{
public:
    enum Mode : int32_t
    {
        kModeDisabled = 0,
        kModeVector = 1,
        kModeColor = 2,
    };
    static constexpr uint32_t kVectorSalt = 0x73A7F7BBu;
    static constexpr uint32_t kColorSalt = 0x73A7F7BAu;

    explicit CustomDataModule(MemLabelId label);
    void Reset() override;
    void CheckConsistency() {}

    // Vector streams write [first, end); colour streams write every particle of the buffer.
    void Update(ParticleBuffer& buffer, size_t first, size_t end) const;
    bool NeedsStream(int stream) const { return enabled && mode[stream] != kModeDisabled; }

    static const char* GetTypeString() { return "CustomDataModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t mode[2];
    int32_t vectorComponentCount[2];
    MinMaxCurve vectors[2][4];
    MinMaxGradient colors[2];
};

template <class TransferFunction> void CustomDataModule::Transfer(TransferFunction& transfer)
{
    static const char* const kModes[2] = {"mode0", "mode1"};
    static const char* const kCounts[2] = {"vectorComponentCount0", "vectorComponentCount1"};
    static const char* const kColors[2] = {"color0", "color1"};
    static const char* const kVectors[2][4] = {{"vector0_0", "vector0_1", "vector0_2", "vector0_3"},
                                               {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};
    TransferEnabled(transfer);
    for (int s = 0; s < 2; ++s)
    {
        transfer.Transfer(mode[s], kModes[s]);
        mode[s] = std::clamp(mode[s], int32_t(kModeDisabled), int32_t(kModeColor));
        transfer.Transfer(vectorComponentCount[s], kCounts[s]);
        vectorComponentCount[s] = std::clamp(vectorComponentCount[s], 1, 4);
        transfer.Transfer(colors[s], kColors[s]);
        for (int c = 0; c < 4; ++c)
        {
            transfer.Transfer(vectors[s][c], kVectors[s][c]);
            vectors[s][c].UpdatePolyCurves();
        }
    }
}

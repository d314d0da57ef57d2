// The player data's sample visual effect: read from the built resources file through its stored type tree, it
// writes back in the stored size with the fast writer, byte for byte the sample as built (its references to other
// objects aside), and holds what the sample describes.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tools/build-player-data/VFXManagerSource.h"
#include "Tools/build-player-data/VisualEffectSource.h"

namespace
{
// The first visual-effect asset of the file, read tolerantly; prints what the test matches.
void ReadSampleEffect(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SerializedFile* serialized = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (serialized->OpenFromMemory(file.data(), file.size(), "resources.assets", 0) != SerializedFile::kOpenSucceeded)
    {
        std::fprintf(stderr, "resources.assets does not open\n");
        serialized->Release();
        return;
    }
    for (const SerializedObjectRecord& record : serialized->GetObjects())
    {
        const SerializedTypeRecord& type = serialized->GetTypes()[record.typeIndex];
        if (type.type != TypeOf<VisualEffectAsset>() || type.typeTree == nullptr)
            continue;
        VisualEffectAsset* asset = CreateObjectFromCode<VisualEffectAsset>();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(reinterpret_cast<const uint8_t*>(file.data()) + record.byteStart,
                     reinterpret_cast<const uint8_t*>(file.data()) + record.byteStart + record.byteSize);
        MemoryCacheReader cache(bytes);
        const size_t end =
            ReadObjectWithTypeTree(*asset, cache, 0, bytes.size(), type.typeTree->Root(), TransferFromSerializedFile);
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToArray(*asset, written, TransferFromSerializedFile);
        // Read alone, the tasks' references to the kernels and the shader in other objects resolve to nothing: the
        // bytes written are the sample's as built without them, in the stored bytes' size.
        VisualEffectAsset* sample = MakeSampleVisualEffectAsset();
        dynamic_array<uint8_t> expected(kMemTempAlloc);
        WriteObjectToArray(*sample, expected, TransferFromSerializedFile);
        DestroyObjectHighLevel(sample);
        const bool same = written.size() == bytes.size() && written.size() == expected.size() &&
                          std::equal(written.begin(), written.end(), expected.begin());
        const VisualEffectInfo& infos = asset->GetInfos();
        const VFXMapping& exposed = infos.m_ExposedExpressions[0];
        const uint32_t rateIndex = uint32_t(exposed.index);
        float rate = -1.0f;
        for (const auto& entry : infos.m_PropertySheet.m_Float.m_Array)
            if (entry.m_ExpressionIndex == rateIndex)
                rate = entry.m_Value;
        std::fprintf(stderr,
                     "effect %s: read %d, same bytes %d, exposed %s = %g, systems %zu (%d, %d), tasks %zu and %zu, "
                     "curves %u, gradients %u, default attribute stride %u\n",
                     asset->GetName(), end == bytes.size() ? 1 : 0, same ? 1 : 0, exposed.nameId.GetName(),
                     double(rate), asset->GetSystemDescs().size(), asset->GetSystemDescs()[0].type,
                     asset->GetSystemDescs()[1].type, asset->GetSystemDescs()[0].tasks.size(),
                     asset->GetSystemDescs()[1].tasks.size(), infos.m_Expressions.GetCurveCount(),
                     infos.m_Expressions.GetGradientCount(), asset->GetDefaultAttributeBuffer().GetStride());
        DestroyObjectHighLevel(asset);
        break;
    }
    serialized->Release();
}

// The manager's settings and, for each of its shaders, its name and the kernels of its first variant.
void PrintVFXManager()
{
    const VFXManager* manager = GetVFXManager();
    if (manager == nullptr)
    {
        std::fprintf(stderr, "no visual-effect manager\n");
        return;
    }
    std::fprintf(stderr, "vfx manager: fixed step %g, maximum delta %g, steps %d, frames %u\n",
                 double(manager->GetFixedTimeStep()), double(manager->GetMaxDeltaTime()), manager->GetMaxStepCount(),
                 manager->GetFrameCounter());
    for (ComputeShader* shader : {manager->GetIndirectShader(), manager->GetCopyBufferShader(), manager->GetSortShader()})
    {
        std::string kernels;
        if (shader != nullptr && !shader->GetVariants().empty())
            for (const ComputeShaderKernel& kernel : shader->GetVariants()[0].kernels)
            {
                FastPropertyName name;
                name.index = kernel.name;
                kernels += std::string(" ") + name.GetName();
            }
        std::fprintf(stderr, "vfx shader %s:%s\n", shader != nullptr ? shader->GetName() : "none", kernels.c_str());
    }
}

TEST_F(PlayerRunTest, TheSampleEffectReadsThroughItsStoredTreeAndWritesBackByteForByte)
{
    BuildSampleData();
    const std::string resources = Bundle() + "/Data/resources.assets";
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            ReadSampleEffect(resources);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "effect Sparks: read 1, same bytes 1, exposed Rate = 16, systems 3 \\(0, 1\\), tasks 2 and 4, curves 1, "
        "gradients 1, default attribute stride 1\n");
}

// The player loads the visual-effect settings from the global managers, with the three kernel shaders their asset
// file holds; with no effect playing, frames leave the module idle.
TEST_F(PlayerRunTest, ThePlayerLoadsTheVisualEffectSettingsWithTheirKernelShaders)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            for (int i = 0; i < 3; ++i)
                ZorvaRunPlayerLoopStep();
            PrintVFXManager();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "vfx manager: fixed step 0.0166667, maximum delta 0.05, steps 3, frames 0\n"
        "vfx shader VFXIndirectArgs.compute: CSVFXIndirectArgs\n"
        "vfx shader VFXCopyBuffer.compute: CSVFXCopyBuffer CSVFXInitDeadListBuffer CSVFXZeroInitBuffer\n"
        "vfx shader VFXSort.compute: BitonicSort128 BitonicSort1024 BitonicSort4096 BitonicPrePass MergePass "
        "MergeFinalPass\n");
}
} // namespace

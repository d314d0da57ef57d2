// The player data's sample visual effect: read from the built resources file through its stored type tree, it
// writes back byte for byte with the fast writer and holds what the sample describes.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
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
        const bool same = written.size() == bytes.size() && std::equal(written.begin(), written.end(), bytes.begin());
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
        "effect Sparks: read 1, same bytes 1, exposed Rate = 16, systems 2 \\(0, 1\\), tasks 2 and 3, curves 1, "
        "gradients 1, default attribute stride 1\n");
}
} // namespace

// The showcase scene with its sample visual effect damaged as a broken copy would leave it: the effect's first CPU
// buffer, its spawn count of one element of one word, stored as 0x3FFFFFFF elements of 4 words (16 GiB of zeros)
// in both files that hold the effect. The player refuses the asset in one message naming the buffer, plays the
// scene on to its last frame and ends as usual.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"

namespace
{
namespace damagedeffectrun
{
constexpr uint32_t kDamagedCapacity = 0x3FFFFFFF;
constexpr uint32_t kDamagedStride = 4;

std::string StoredForm(VisualEffectAsset& asset)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(asset, written, TransferFromSerializedFile);
    return std::string(written.begin(), written.end());
}

// Changes the capacity and stride of every effect asset's first CPU buffer in the file's bytes, where they are 1
// and 1. The eight bytes are found where the asset's own stored form changes when they change; references to other
// objects, which an asset read alone does not resolve, keep their size and place.
bool DamageFirstCPUBuffers(const SerializedFile& file, std::string& bytes)
{
    int damaged = 0;
    for (const SerializedObjectRecord& record : file.GetObjects())
    {
        const SerializedTypeRecord& type = file.GetTypes()[record.typeIndex];
        if (type.type != TypeOf<VisualEffectAsset>() || type.typeTree == nullptr)
            continue;
        VisualEffectAsset* asset = CreateObjectFromCode<VisualEffectAsset>();
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        const uint8_t* start = reinterpret_cast<const uint8_t*>(bytes.data()) + record.byteStart;
        stored.assign(start, start + record.byteSize);
        MemoryCacheReader cache(stored);
        ReadObjectWithTypeTree(*asset, cache, 0, stored.size(), type.typeTree->Root(), TransferFromSerializedFile);
        dynamic_array<VFXCPUBufferDesc>& cpu = asset->GetInfos().m_CPUBuffers;
        const bool sample = !cpu.empty() && cpu[0].capacity == 1 && cpu[0].stride == 1;
        const std::string before = sample ? StoredForm(*asset) : std::string();
        if (sample)
        {
            cpu[0].capacity = kDamagedCapacity;
            cpu[0].stride = kDamagedStride;
        }
        const std::string after = sample ? StoredForm(*asset) : std::string();
        DestroyObjectHighLevel(asset);
        if (!sample || before.size() != after.size() || before.size() != record.byteSize)
            return false;
        size_t at = 0;
        while (at < before.size() && before[at] == after[at])
            ++at;
        const uint32_t ones[2] = {1, 1};
        if (at + 8 > before.size() ||
            bytes.compare(record.byteStart + at, 8, reinterpret_cast<const char*>(ones), 8) != 0 ||
            before.compare(at + 8, std::string::npos, after, at + 8, std::string::npos) != 0)
            return false;
        bytes.replace(record.byteStart + at, 8, after, at, 8);
        ++damaged;
    }
    return damaged == 1;
}

class DamagedEffectRunTest : public GameRunTest
{
};

// Before the check the player asked for 16 GiB after "Scene loaded" and, with the memory it may take limited,
// died on the failed allocation.
TEST_F(DamagedEffectRunTest, TheShowcaseRefusesItsDamagedEffectInOneMessageAndPlaysOnToItsLastFrame)
{
    BuildGameData();
    const std::string scene = "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                            showcase_scene::kSceneName));
    for (const std::string& file : {std::string("resources.assets"), scene})
        ChangeDataFile(file, &DamageFirstCPUBuffers);
    m_NamePlayer = false;
    int status = -1;
    const std::string output = RunGame({"-scene", showcase_scene::kSceneName}, status, "30");
    const std::string refusal =
        "The visual effect asset \"Sparks\" is refused: its CPU buffer 0 of 1073741823 elements "
        "of 4 words takes its CPU buffers past the 4194304 words an effect may hold";
    EXPECT_EQ(0, status) << output;
    size_t named = 0;
    for (size_t at = output.find("CPU buffer 0"); at != std::string::npos; at = output.find("CPU buffer 0", at + 1))
        ++named;
    EXPECT_EQ(1u, named) << output;
    EXPECT_TRUE(
        InOrder(output, {refusal, "Probe: scene loaded: \"Showcase\"", "Ran 30 frames", "Spinner: OnDisable after "}))
        << output;
    EXPECT_EQ(std::string::npos, output.find("Could not allocate")) << output;
    EXPECT_EQ(std::string::npos, output.find("Sanitizer")) << output;
}
} // namespace damagedeffectrun
} // namespace

// Fuzzes crunched textures the way the player takes them: the stored form of a crunched 2D texture (format 28) is
// read as the loading thread reads it, awoken (its upload decrunches the kit's data into DXT1 blocks for the OpenGL
// ES device, Mesa), its levels read back as scripts read them when it is readable, uploaded again, unloaded and
// destroyed. The first input byte chooses the route: bit 0 clear, the rest of the input is the stored form as it
// stands; set, the crunched bytes of the sample scene's texture (the data builder's encoding of
// content/player/textures/CrunchSample.png) are changed by the rest of the input, in triples of two offset bytes
// and a value, cut short by the value of the second byte with bit 4, and with bit 1 their checksums written
// again, so that the decoder goes past them. Bit 2 makes the texture readable; with bit 3 its crunched bytes
// come from a file through the asynchronous upload's decrunch job, as the player streams resource files. An empty
// corpus is seeded with the sample texture under each route.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzTextures.h"
#include "Tools/build-player-data/CrunchTextureEncoder.h"
#include "Tools/build-player-data/CrunchedSampleSceneSource.h"

namespace
{
enum : uint8_t
{
    kRouteSample = 1 << 0,
    kSeal = 1 << 1,
    kReadable = 1 << 2,
    kStreamed = 1 << 3,
    kCut = 1 << 4,
};

// The sample texture's crunched bytes and level count, made once.
struct Sample
{
    std::vector<uint8_t> crunched;
    int32_t mipCount = 0;
};
const Sample& SampleTexture()
{
    static const Sample sample = []
    {
        Sample made;
        std::string error;
        Texture2D* texture = MakeCrunchedSampleTexture(std::string(ZORVA_SOURCE_DIR) + "/content/player", error);
        if (texture == nullptr)
            return made;
        const SharedTextureData* pixels = texture->GetSharedTextureData();
        made.crunched.assign(pixels->GetData(), pixels->GetData() + pixels->GetDataSize());
        made.mipCount = pixels->GetMipCount();
        DestroyObjectHighLevel(texture);
        return made;
    }();
    return sample;
}

// The stored form of a texture of the sample's size holding `crunched`; empty when the engine refuses it.
dynamic_array<uint8_t> StoredCrunchedTexture(const std::vector<uint8_t>& crunched, bool readable)
{
    std::string error;
    Texture2D* texture =
        MakeCrunchedTexture(crunched_sample_scene::kTextureSize, SampleTexture().mipCount, crunched, error);
    if (texture == nullptr)
        return dynamic_array<uint8_t>();
    texture->SetIsReadable(readable);
    dynamic_array<uint8_t> stored = fuzztexture::WriteStoredForm(*texture);
    DestroyObjectHighLevel(texture);
    return stored;
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<uint8_t>& crunched = SampleTexture().crunched;
    if (crunched.empty())
        return;
    for (const uint8_t options :
         {uint8_t(kRouteSample), uint8_t(kRouteSample | kSeal | kReadable), uint8_t(kRouteSample | kSeal | kStreamed)})
        fuzzcorpus::WriteSeed(folder, "sample-" + std::to_string(options), std::string(1, char(options)));
    for (const bool readable : {false, true})
    {
        const dynamic_array<uint8_t> stored = StoredCrunchedTexture(crunched, readable);
        const uint8_t options = readable ? kReadable : 0;
        fuzzcorpus::WriteSeed(folder, readable ? "stored-readable" : "stored",
                              std::string(1, char(options)) + std::string(stored.begin(), stored.end()));
    }
}

// The sample's crunched bytes changed as the input says.
std::vector<uint8_t> PatchedSample(uint8_t options, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> crunched = SampleTexture().crunched;
    if (crunched.empty())
        return crunched;
    if ((options & kCut) != 0 && size > 0)
        crunched.resize(crunched.size() - std::min<size_t>(data[0], crunched.size()));
    for (size_t i = 1; i + 2 < size && !crunched.empty(); i += 3)
        crunched[(size_t(data[i]) | size_t(data[i + 1]) << 8) % crunched.size()] ^= data[i + 2];
    if ((options & kSeal) != 0)
        crunch_encoder::SealCrunched(crunched);
    return crunched;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (fuzztexture::Ready())
        fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string streamPath = "/tmp/zorva-fuzz-crunched-" + std::to_string(getpid()) + ".resS";
    if (!fuzztexture::Ready() || size == 0)
        return 0;
    const uint8_t options = data[0];
    ++data;
    --size;
    dynamic_array<uint8_t> stored;
    std::vector<uint8_t> streamed;
    if ((options & kRouteSample) != 0)
    {
        streamed = PatchedSample(options, data, size);
        stored = StoredCrunchedTexture(streamed, (options & kReadable) != 0);
    }
    else
    {
        stored.assign(data, data + size);
        streamed.assign(data, data + size);
    }
    if (stored.empty() || !fuzztexture::LayoutFitsTheFuzzer(stored))
        return 0;

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(
        TypeOf<Texture2D>(), TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    {
        MemoryCacheReader cache(stored);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, stored.size());
        texture->TransferFastBinaryRead(read);
    }
    if ((options & kStreamed) != 0)
    {
        // The crunched bytes from their own file, as a resource file holds them.
        WriteBytesToFile(streamed.data(), streamed.size(), streamPath.c_str());
        texture->GetStreamData().path = streamPath.c_str();
        texture->GetStreamData().offset = 0;
        texture->GetStreamData().size = uint32_t(streamed.size());
    }
    else
        texture->GetStreamData().path.clear();
    texture->PostRead();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    texture->AsyncUploadFromStreamData();
    if (texture->IsReadable())
    {
        std::vector<ColorRGBA32> pixels;
        // A stored form without pixels may name any number of levels: a script asks for a few past the chain.
        const auto side = [](int32_t size, int32_t mip) { return std::max(mip < 31 ? size >> mip : 0, 4); };
        for (int32_t mip = 0; mip < std::min(texture->CountMipmaps(), 34); ++mip)
        {
            // Levels of more than a mebipixel (a layout the texture refused keeps its sizes) are not read.
            const size_t count =
                size_t(side(texture->GetDataWidth(), mip)) * size_t(side(texture->GetDataHeight(), mip));
            if (count > (size_t(1) << 20))
                continue;
            pixels.resize(count);
            texture->GetPixels32(mip, pixels.data(), int64_t(pixels.size()));
        }
    }
    texture->UploadToGfxDevice();
    texture->UnloadFromGfxDevice(true);
    DestroyObjectHighLevel(texture);
    if ((options & kStreamed) != 0)
        GetAsyncUploadManager().CloseFile(streamPath.c_str());
    return 0;
}

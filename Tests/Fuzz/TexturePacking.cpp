// Fuzzes run-time atlas packing the way a script's list of textures reaches it: the input gives the maximum
// atlas size, the padding, and up to eight entries, each a texture of its own size, format and mip flag (its
// pixel bytes taken from the input), a repeat of an earlier entry, or a missing one. The list is packed into an
// atlas texture, which is finished (mips rebuilt, uploaded to Mesa's headless OpenGL ES device), and every
// rectangle of a present entry must lie inside the atlas; then all textures are destroyed. An empty corpus is
// seeded with icons cut from the sample splash picture, as the game's log viewer packs its pictures.

#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzPicture.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Uncompressed, 16-bit and the block formats the packer converts between.
const int32_t kFormats[] = {4, 5, 3, 1, 2, 13, 10, 12, 34, 45, 47};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// One entry of the input: a new RGBA32 texture of the square's size, its pixel bytes (the mips' zero).
std::string Entry(const std::vector<uint8_t>& square, uint32_t side, bool mips)
{
    std::string bytes = {char(mips ? 0x82 : 2), char(side - 1), char(side - 1), 0};
    Texture2D* probe = CreateObjectFromCode<Texture2D>();
    uint64_t size = 0;
    if (probe->InitTexture(int32_t(side), int32_t(side), kFormats[0], mips ? Texture2D::kMipmapFlag : 0))
        if (SharedTextureData* pixels = probe->GetWritableTextureData(); pixels != nullptr && pixels->HasData())
            size = pixels->GetBufferSize();
    DeleteObjectAndUnregister(probe);
    for (uint64_t b = 0; b < size; ++b)
        bytes += char((b < square.size() ? square[b] : 0) ^ uint8_t(b));
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<uint8_t> large = fuzzpicture::SplashCorner(32, 32), small = fuzzpicture::SplashCorner(16, 16);
    if (large.empty() || small.empty())
        return;
    // At most 512 pixels, padding 2: two icons, a repeat of the first and a missing one.
    fuzzcorpus::WriteSeed(folder, "icons",
                          std::string{9, 2, 4} + Entry(large, 32, false) + Entry(small, 16, true) + std::string{1, 0} +
                              std::string{0});
    // At most 32 pixels: the icons do not fit side by side and are scaled down.
    fuzzcorpus::WriteSeed(folder, "icons-scaled",
                          std::string{5, 0, 2} + Entry(large, 32, true) + Entry(large, 32, false));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    if (fuzzdevice::StartGLESDevice() == nullptr)
        std::abort();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int32_t maximum = 1 << (in.Byte() % 12);
    const int32_t padding = in.Byte() % 9;
    const int count = in.Byte() % 9;
    std::vector<Texture2D*> made;
    std::vector<Texture2D*> list;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t kind = in.Byte();
        if (kind % 8 == 0)
        {
            list.push_back(nullptr);
            continue;
        }
        if (kind % 8 == 1 && !list.empty())
        {
            list.push_back(list[in.Byte() % list.size()]);
            continue;
        }
        const int32_t width = 1 + in.Byte() % 96, height = 1 + in.Byte() % 96;
        const int32_t format = kFormats[in.Byte() % (sizeof(kFormats) / sizeof(kFormats[0]))];
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        made.push_back(texture);
        texture->SetIsReadable(true);
        if (!texture->InitTexture(width, height, format, (kind & 0x80) != 0 ? Texture2D::kMipmapFlag : 0))
        {
            list.push_back(nullptr);
            continue;
        }
        if (SharedTextureData* pixels = texture->GetWritableTextureData(); pixels != nullptr && pixels->HasData())
            for (uint64_t b = 0; b < pixels->GetBufferSize(); ++b)
                pixels->GetData()[b] = uint8_t(in.Byte() ^ uint8_t(b));
        list.push_back(texture);
    }
    Texture2D* atlas = CreateObjectFromCode<Texture2D>();
    made.push_back(atlas);
    atlas->SetIsReadable(true);
    std::vector<Rectf> rects(list.size(), Rectf(-1, -1, -1, -1));
    if (PackTextures(*atlas, maximum, int32_t(list.size()), list.data(), rects.data(), padding, true, false))
        for (size_t i = 0; i < list.size(); ++i)
        {
            const Rectf& r = rects[i];
            if (list[i] == nullptr)
            {
                if (!(r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0))
                    std::abort();
            }
            else if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > 1.0001f ||
                     r.y + r.height > 1.0001f)
                std::abort();
        }
    for (Texture2D* texture : made)
        DeleteObjectAndUnregister(texture);
    return 0;
}

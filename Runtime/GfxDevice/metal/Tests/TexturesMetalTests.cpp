/*
 * Exercises texture creation and update on the Metal device, from plain uploads and sub-rectangles
 * to handed-out pointers, asynchronous creation and copy pairs. Tests upload known bytes under an
 * id, fetch the texture through Textures() and compare pixel format, level count or raw contents.
 * A changed or unchanged texture pointer tells whether an upload replaced the object or wrote into
 * it. Work that is recorded for the GPU needs FlushCommands or RunRenderEncoder before its result
 * can be compared.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/Graphics/TextureDecompression.h"

#include <numeric>
#include <string>

namespace
{
// Neighbouring bytes differ by one, wrapping after 255, so shifted or swapped data shows up in a
// comparison where a constant fill would hide it.
std::vector<uint8_t> Pattern(size_t size, uint8_t start)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}
} // namespace

// ---- Uploads

TEST_F(MetalTextureTest, AZeroWidthUploadLeavesTheIDsTexture)
{
    UploadFilled(5, 0x40);
    MTLTexture* before = Textures().GetTexture(5);
    ASSERT_NE(nullptr, before);
    // Width 0 and null data: the call must neither replace the texture nor change its bytes, hence
    // the check of both pointer and contents.
    Upload2D(5, 4, nullptr, 0, 4);
    EXPECT_EQ(before, Textures().GetTexture(5));
    EXPECT_EQ(std::vector<uint8_t>(64, 0x40), Bytes(before));
}

TEST_F(MetalTextureTest, ASampledBlockFormatKeepsItsPixelFormatAndBytes)
{
    // ETC2 RGB: one 8-byte block for 4 x 4.
    const std::vector<uint8_t> block = Pattern(8, 3);
    LogCapture log;
    Upload2D(7, 45, block.data(), 4, 4);
    MTLTexture* texture = Textures().GetTexture(7);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLPixelFormatETC2_RGB8, texture->pixelFormat());
    EXPECT_EQ(block, Bytes(texture));
    // The empty console separates this path from the decompressing one, which has to warn.
    EXPECT_EQ("", log.Console());
}

TEST_F(MetalTextureTest, AnUnsampledBlockFormatIsDecompressedIntoRGBA8WithTheWarning)
{
    MTLDeviceFacts facts;
    facts.featureSets = {0}; // no ASTC without feature set 1
    Start(facts);
    const std::vector<uint8_t> block = Pattern(16, 0x21);
    LogCapture log;
    Upload2D(8, 48, block.data(), 4, 4);
    MTLTexture* texture = Textures().GetTexture(8);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, texture->pixelFormat());
    std::vector<uint8_t> decoded(64, 0);
    // The expected texels come from calling the decompressor directly, so the test pins that the
    // upload uses its result, not what the decoder makes of this block.
    ASSERT_TRUE(DecompressNativeTextureFormat(48, 4, 4, 4, block.data(), 4, 4, decoded.data()));
    EXPECT_EQ(decoded, Bytes(texture));
    const std::string expected = std::string("WARNING: ") + GetFormatString(TextureFormatToGraphicsFormat(48, false)).c_str() +
                                 " format is not supported, decompressing texture\n";
    // The whole console is compared, so a second warning or any other message would fail as well.
    EXPECT_EQ(expected, log.Console());
}

TEST_F(MetalTextureTest, ABlockFormatNoDecoderReadsBecomesTransparentBlack)
{
    // DXT1 is uploaded as RGBA 8-bit here and no decoder reads it: the staging bytes are zero, not stale memory.
    const std::vector<uint8_t> block(8, 0xFF);
    // The input is all 0xFF, so a result of zeros can't be the block's own bytes passed through.
    Upload2D(9, 10, block.data(), 4, 4);
    MTLTexture* texture = Textures().GetTexture(9);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, texture->pixelFormat());
    EXPECT_EQ(std::vector<uint8_t>(64, 0), Bytes(texture));
}

TEST_F(MetalValidatedTextureTest, AnOddWidthYUVTextureKeepsEachRowInWholeTwoTexelBlocks)
{
    // 3 x 2 texels of YUV 4:2:2 are stored as rows of 6 bytes; the layer's rows are two 4-byte blocks.
    const std::vector<uint8_t> texels = Pattern(12, 1);
    Upload2D(12, 21, texels.data(), 3, 2);
    MTLTexture* texture = Textures().GetTexture(12);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLPixelFormatGBGR422, texture->pixelFormat());
    const std::vector<uint8_t> bytes = Bytes(texture);
    // Two rows of two 4-byte blocks make 16 bytes, against 12 in the source.
    ASSERT_EQ(16u, bytes.size());
    for (size_t row = 0; row < 2; ++row)
    {
        // Source rows start every 6 bytes and texture rows every 8: row 1 is source bytes 6 to 11
        // and sits at bytes 8 to 13. A copy that ignored the difference would shift it by two.
        EXPECT_EQ(std::vector<uint8_t>(texels.begin() + row * 6, texels.begin() + row * 6 + 6),
                  std::vector<uint8_t>(bytes.begin() + row * 8, bytes.begin() + row * 8 + 6))
            << "row " << row;
        // The last two bytes of each row have no source texel and must be zero; the OR is zero
        // only if both are.
        EXPECT_EQ(0, bytes[row * 8 + 6] | bytes[row * 8 + 7]) << "row " << row;
    }
}

TEST_F(MetalTextureTest, AVolumeAskedInSRGBGetsTheLinearPixelFormat)
{
    const std::vector<uint8_t> bytes = Pattern(4 * 4 * 2 * 4, 0);
    // The final argument asks for sRGB, which the volume is expected not to get.
    TextureUploadDesc desc = Desc(4, bytes.data(), 4, 4, 1, true);
    desc.depth = 2;
    Device().UploadTexture3D(11, desc);
    MTLTexture* texture = Textures().GetTexture(11);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLTextureType3D, texture->textureType());
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, texture->pixelFormat());
    // Bytes arrive unchanged, so dropping sRGB changes only the pixel format and converts no
    // values.
    EXPECT_EQ(bytes, Bytes(texture));
}

TEST_F(MetalTextureTest, PVRTCChainsStopAtTheFormatsMinimumEdge)
{
    struct Case
    {
        TextureFormat format;
        int32_t edge;
        int32_t mips;
        bool cube;
        NSUInteger levels;
    };
    // Levels count the halvings down to the minimum edge: 256, 128, 64, 32, 16 makes 5, one more
    // step to 8 makes 6, and 1024 down to 16 makes 7. The requested counts of 9, 9 and 11 would
    // run down to an edge of 1.
    const Case cases[] = {
        {33, 256, 9, true, 5},    // 4 bits a pixel, cube: down to 16
        {33, 256, 9, false, 6},   // 4 bits a pixel, 2D: down to 8
        {31, 1024, 11, false, 7}, // 2 bits a pixel: down to 16
    };
    TextureID id = 20;
    for (const Case& c : cases)
    {
        // The size covers the full chain of one face, more than the levels kept, so that the data
        // holds every level asked for.
        const uint64_t face = GetMipChainSize(c.edge, c.edge, c.format);
        std::vector<uint8_t> bytes(size_t(face) * 6, 0x5A);
        TextureUploadDesc desc = Desc(c.format, bytes.data(), c.edge, c.edge, c.mips);
        if (c.cube)
        {
            // Gives the distance from one face's chain to the next; the 2D upload has a single
            // chain and leaves it alone.
            desc.sliceDataSize = face;
            Device().UploadTextureCube(id, desc);
        }
        else
            Device().UploadTexture2D(id, desc);
        MTLTexture* texture = Textures().GetTexture(id);
        ASSERT_NE(nullptr, texture) << int(c.format);
        EXPECT_EQ(c.levels, texture->mipmapLevelCount()) << int(c.format) << " cube " << c.cube;
        EXPECT_EQ(c.cube ? MTLTextureTypeCube : MTLTextureType2D, texture->textureType());
        ++id;
    }
}

TEST_F(MetalTextureTest, ACubeReadsItsSixFacesAtTheFaceDataSize)
{
    // Faces 80 bytes apart, each 64 bytes of its own pattern.
    constexpr size_t kFace = 80;
    // The 16 bytes between faces stay zero. Code that took the faces as tightly packed would start
    // face 1 at byte 64 and not 80, and the comparison would fail.
    std::vector<uint8_t> bytes(kFace * 6, 0);
    for (size_t face = 0; face < 6; ++face)
        for (size_t i = 0; i < 64; ++i)
            bytes[face * kFace + i] = uint8_t(face * 40 + i);
    TextureUploadDesc desc = Desc(4, bytes.data(), 4, 4);
    // This stride, not the 64 bytes of a 4 x 4 image, is what must place each face.
    desc.sliceDataSize = kFace;
    Device().UploadTextureCube(30, desc);
    MTLTexture* texture = Textures().GetTexture(30);
    ASSERT_NE(nullptr, texture);
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + face * kFace, bytes.begin() + face * kFace + 64),
                  Bytes(texture, 0, face))
            << face;
}

// ---- Sub-rectangles

TEST_F(MetalTextureTest, AWholeImageSubUploadRecreatesAndAPartialOneWritesOnlyItsRectangle)
{
    UploadFilled(40, 0x10);
    MTLTexture* first = Textures().GetTexture(40);
    const std::vector<uint8_t> whole(64, 0x77);
    // The rectangle covers the whole level of a one-level texture, which is treated as a fresh
    // upload: the id gets another texture object.
    Device().UploadTextureSubData2D(40, whole.data(), 64, 0, RectInt(0, 0, 4, 4), TextureFormatToGraphicsFormat(4, false));
    MTLTexture* second = Textures().GetTexture(40);
    EXPECT_NE(first, second);
    EXPECT_EQ(whole, Bytes(second));

    const std::vector<uint8_t> patch(16, 0xAB);
    // Only part of the level is covered, so the object created above must stay and be written in
    // place.
    Device().UploadTextureSubData2D(40, patch.data(), 16, 0, RectInt(1, 2, 2, 2), TextureFormatToGraphicsFormat(4, false));
    // The region is copied on the GPU with the frame's work.
    Device().FlushCommands();
    EXPECT_EQ(second, Textures().GetTexture(40));
    const std::vector<uint8_t> bytes = Bytes(second);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Columns 1 to 2 and rows 2 to 3. Rows are texture rows as given, with no flip from
            // the bottom as in a readback.
            const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
            EXPECT_EQ(inside ? 0xAB : 0x77, bytes[size_t(y * 4 + x) * 4]) << x << ", " << y;
        }
}

TEST_F(MetalTextureTest, ASubRectangleOutsideItsLevelIsRefusedAndWritesNothing)
{
    // Three tightly packed levels of 4 x 4, 2 x 2 and 1 x 1 texels at 4 bytes each.
    std::vector<uint8_t> chain(64 + 16 + 4, 0x11);
    Upload2D(41, 4, chain.data(), 4, 4, 3);
    MTLTexture* texture = Textures().GetTexture(41);
    ASSERT_EQ(3u, texture->mipmapLevelCount());
    const std::vector<uint8_t> patch(64, 0xEE);
    struct Case
    {
        int32_t mip;
        RectInt rect;
    };
    // In turn: 3 + 2 = 5 passes the edge of 4, a 4 x 4 rectangle is too big for the 2 x 2 level, x
    // is negative, and level 3 doesn't exist in a chain of levels 0 to 2.
    const Case cases[] = {{0, RectInt(3, 3, 2, 2)}, {1, RectInt(0, 0, 4, 4)}, {2, RectInt(-1, 0, 1, 1)},
                          {3, RectInt(0, 0, 1, 1)}};
    for (const Case& c : cases)
    {
        LogCapture log;
        Device().UploadTextureSubData2D(41, patch.data(), 64, c.mip, c.rect, TextureFormatToGraphicsFormat(4, false));
        EXPECT_EQ(1, log.Count("lies outside mip level")) << c.mip;
    }
    // All three levels are read back, since a refused write might otherwise land in a level other
    // than the one named.
    EXPECT_EQ(std::vector<uint8_t>(64, 0x11), Bytes(texture, 0));
    EXPECT_EQ(std::vector<uint8_t>(16, 0x11), Bytes(texture, 1));
    EXPECT_EQ(std::vector<uint8_t>(4, 0x11), Bytes(texture, 2));
}

// ---- Handed-out textures

TEST_F(MetalTextureTest, AHandedOutTextureFollowsSameShapeUploadsAndIsLeftByAReformat)
{
    UploadFilled(50, 0x01);
    // A plug-in that keeps the texture past a reformat holds a reference of its own.
    StrongRef<MTLTexture> handedOutRef(static_cast<MTLTexture*>(Device().GetNativeTexturePointer(50)));
    MTLTexture* handedOut = handedOutRef.get();
    ASSERT_NE(nullptr, handedOut);
    // Asking again gives the same object, so a pointer a plug-in has stored stays the current one.
    EXPECT_EQ(handedOut, Device().GetNativeTexturePointer(50));

    // Same shape: the entry gets a new texture, the handed-out object its bytes after the next render encoder.
    UploadFilled(50, 0x02);
    // The entry and the handed-out object part ways here; the pending copy is what brings the old
    // object up to date.
    EXPECT_NE(handedOut, Textures().GetTexture(50));
    EXPECT_EQ(1u, Textures().GetPendingCopyCount());
    RunRenderEncoder();
    EXPECT_EQ(0u, Textures().GetPendingCopyCount());
    EXPECT_EQ(std::vector<uint8_t>(64, 0x02), Bytes(handedOut));
    // The id's native pointer is still the first object, although the entry itself now holds
    // another texture.
    EXPECT_EQ(handedOut, Device().GetNativeTexturePointer(50));

    // Another size: reported once, and the old object keeps what it had.
    LogCapture log;
    // Edge 8 in place of 4: the old object can't take the new contents, so it is dropped from the
    // handed-out list and no longer updated.
    UploadFilled(50, 0x03, 8);
    RunRenderEncoder();
    EXPECT_EQ(1, log.Count("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\n"
                           "The texture will be updated by creating new Native Texture, and texture returned to you "
                           "before will never be updated.\n"));
    EXPECT_EQ(std::vector<uint8_t>(64, 0x02), Bytes(handedOut));
    EXPECT_EQ(0u, Textures().GetHandedOutCount());
    // With the old object gone from the list, the next request hands out the entry's current
    // texture.
    MTLTexture* reformatted = static_cast<MTLTexture*>(Device().GetNativeTexturePointer(50));
    EXPECT_EQ(Textures().GetTexture(50), reformatted);
    EXPECT_NE(handedOut, reformatted);
}

TEST_F(MetalTextureTest, DeletingAHandedOutIDDropsItAndTheNextTextureIsHandedOutAnew)
{
    UploadFilled(51, 0x01);
    ASSERT_NE(nullptr, Device().GetNativeTexturePointer(51));
    ASSERT_EQ(1u, Textures().GetHandedOutCount());
    Device().DeleteTexture(51);
    EXPECT_EQ(0u, Textures().GetHandedOutCount());
    // No entry is left for the id, so there is nothing to hand out and the call returns null.
    EXPECT_EQ(nullptr, Device().GetNativeTexturePointer(51));
    UploadFilled(51, 0x09);
    MTLTexture* second = static_cast<MTLTexture*>(Device().GetNativeTexturePointer(51));
    // The id is used again, yet the pointer must be the new texture and not one remembered from
    // before the deletion.
    EXPECT_EQ(Textures().GetTexture(51), second);
    EXPECT_EQ(std::vector<uint8_t>(64, 0x09), Bytes(second));
}

// ---- Asynchronous creation

TEST_F(MetalTextureTest, AnAsynchronousTextureGetsItsEntryOnlyWhenFinished)
{
    // Id 60 gets a texture first, so that the check below meets an id that is already taken.
    UploadFilled(60, 0x01);
    uint8_t flag = 0;
    // Refused for the taken id, then for dimension 3 on a free id. Neither refusal may touch the
    // flag, which turns 1 only with the accepted call.
    EXPECT_FALSE(Device().CanCreateTextureAsync(60, 2, 4, 4, TextureFormatToGraphicsFormat(4, false), &flag));
    EXPECT_FALSE(Device().CanCreateTextureAsync(61, 3, 4, 4, TextureFormatToGraphicsFormat(4, false), &flag));
    EXPECT_EQ(0, flag);
    ASSERT_TRUE(Device().CanCreateTextureAsync(61, 2, 4, 4, TextureFormatToGraphicsFormat(4, false), &flag));
    EXPECT_EQ(1, flag);

    const std::vector<uint8_t> bytes = Pattern(64, 7);
    void* request =
        Device().CreateTextureRequest(61, 2, bytes.data(), 4, 4, TextureFormatToGraphicsFormat(4, false), 1, 0);
    ASSERT_NE(nullptr, request);
    void* handle = nullptr;
    ASSERT_TRUE(Device().CreateTextureAsync(request, &handle));
    EXPECT_NE(nullptr, handle);
    // The upload fills the texture but doesn't publish it: until FinishTextureAsync the id has no
    // entry, so nothing can look up a half-made texture.
    Device().UploadTextureAsync(request);
    EXPECT_EQ(nullptr, Textures().GetEntry(61));
    // The handle can be released before the request is finished. The call also nulls the caller's
    // pointer, while the request stays usable.
    Device().ReleaseTextureAsyncHandle(&handle);
    EXPECT_EQ(nullptr, handle);
    Device().FinishTextureAsync(request);
    MTLTexture* texture = Textures().GetTexture(61);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(bytes, Bytes(texture));
}

// ---- Copy pairs

TEST_F(MetalTextureTest, CopyPairsTakeTheLayersAndLevelsBothHave)
{
    // One zeroed buffer, large enough for each upload below, serves them all, because only shapes
    // and formats are compared here.
    std::vector<uint8_t> data(size_t(GetMipChainSize(128, 128, 4)) * 10, 0);
    TextureUploadDesc cube = Desc(4, data.data(), 16, 16, 5);
    cube.sliceDataSize = GetMipChainSize(16, 16, 4);
    Device().UploadTextureCube(70, cube);
    TextureUploadDesc array = Desc(4, data.data(), 16, 16, 3);
    array.depth = 10;
    array.sliceDataSize = GetMipChainSize(16, 16, 4);
    Device().UploadTexture2DArray(71, array);
    Upload2D(72, 4, data.data(), 128, 128, 8);
    Upload2D(73, 4, data.data(), 16, 16, 3);
    Upload2D(74, 63, data.data(), 16, 16, 1); // R8

    {
        // A cube with 6 faces and 5 levels against an array with 10 layers and 3 levels: the
        // smaller of each gives 6 layers and 3 levels.
        MetalTextureCopyPair pair(70, 71, 0);
        EXPECT_EQ(6, pair.layers);
        EXPECT_EQ(3, pair.mipLevels);
        EXPECT_EQ(71u, pair.destinationID);
    }
    {
        // Level counts of 8 and 3 give 3. The edges of 128 and 16 differ, but the formats match,
        // and that is enough for a plain copy without the flag.
        MetalTextureCopyPair pair(72, 73, 0);
        EXPECT_EQ(1, pair.layers);
        EXPECT_EQ(3, pair.mipLevels);
        EXPECT_EQ(1, pair.plainCopy);
    }
    {
        // Formats differ, into a renderable colour format: a plain copy only with copy-flag bit 0.
        MetalTextureCopyPair refused(74, 73, 0);
        EXPECT_EQ(0, refused.plainCopy);
        MetalTextureCopyPair allowed(74, 73, 1);
        EXPECT_EQ(1, allowed.plainCopy);
    }
    {
        LogCapture log;
        // 0x100000 is 1048576, one past the largest id. The valid destination must not be filled
        // in either: the pair stays empty as a whole, so a caller finds nothing to copy.
        MetalTextureCopyPair pair(0x100000, 73, 0);
        EXPECT_EQ(1, log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
        EXPECT_EQ(nullptr, pair.source);
        EXPECT_EQ(nullptr, pair.destination);
        EXPECT_EQ(0u, pair.destinationID);
        EXPECT_EQ(0, pair.layers);
        EXPECT_EQ(0, pair.mipLevels);
        EXPECT_EQ(0, pair.plainCopy);
    }
}

// The texture classes on a recording device: the 2D texture's script pixel access with its checks and
// messages, resizing and Apply; cube maps, cube-map arrays, volume and sparse textures made, checked,
// uploaded and read from their stored forms; and what the stored form must hold before it is uploaded.

#include "Runtime/Export/Graphics/TextureBindings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The tests build texture objects against a recording device installed as the global one, then
// check three things: the messages logged, the pixels held on the CPU and the device calls
// counted. Device and graphics caps are process-wide, so SetUp saves both and TearDown puts them
// back, which leaves each test free to change caps. Objects made through New are collected in
// m_Objects and destroyed by TearDown. Stored-form tests write an object to bytes, change single
// fields in place and read the bytes into a fresh object.
class TexturePixelAccessTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        // This is a full copy of the caps, not a reference, so whatever a test changes later
        // (npotSupport, shaderCaps, has3DTextures) is undone by one assignment in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // Messages that are posted once are remembered between calls. Without this reset, a
        // message already posted by an earlier test would be missing from the counts here.
        ClearLogStringOnce();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The limits are set by hand so that the sizes and messages the tests expect, such as a
        // maximum of 2048, do not depend on the caps found at start.
        caps.has3DTextures = true;
        caps.shaderCaps |= kShaderRequireCubeArray;
        caps.maxCubeMapSize = 2048;
        caps.maxTextureArraySlices = 2048;
        caps.npotSupport = 2;
    }
    void TearDown() override
    {
        // The objects go while the recording device is still current, so the release of their
        // device textures reaches the device they were uploaded to. Only then is the previous
        // device installed again.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetGfxDevice(m_PreviousDevice);
        GetGraphicsCaps() = m_SavedCaps;
        LoadingEngineTest::TearDown();
    }
    // The fixture owns the result: the reference holds until TearDown, and a test must not destroy
    // the object itself, or it would be destroyed twice.
    template <class T> T& New()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return *object;
    }
    // Takes the legacy texture format number, where 4 is the four-byte RGBA32 and 10 is a
    // compressed format. A failed init is reported with EXPECT_TRUE because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    Texture2D& NewReadable(int32_t width, int32_t height, int32_t format, int32_t flags = 0)
    {
        Texture2D& texture = New<Texture2D>();
        texture.SetIsReadable(true);
        EXPECT_TRUE(texture.InitTexture(width, height, format, flags));
        return texture;
    }
    // Writes one object to memory and reads the bytes into another of the same type. FinishWriting
    // has to come before the reader is set up, since the reader is given the final byte count.
    // AwakeFromLoad is not called, so the target shows what the read alone leaves behind.
    template <class T> void RoundTrip(T& from, T& to)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter writer(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(writer);
        from.TransferFastBinaryWrite(write);
        write.GetCachedWriter().FinishWriting();
        MemoryCacheReader cache(bytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        to.TransferFastBinaryRead(read);
    }

    RecordingGfxDevice m_Device;
    // Tests may push to this directly, as the script creation test does for objects that New did
    // not make.
    std::vector<Object*> m_Objects;

private:
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_PreviousDevice = nullptr;
};

TEST_F(TexturePixelAccessTest, SetPixels32ChecksTheCountAndTheFormat)
{
    LogCapture log;
    Texture2D& texture = NewReadable(4, 4, 4);
    std::vector<ColorRGBA32> colors(16, ColorRGBA32(1, 2, 3, 4));
    // One colour short of the 4 x 4 = 16 pixels. The call must be refused as a whole and not write
    // the first 15, which the read below proves by finding the 0xCD fill of a new texture at pixel
    // 0.
    texture.SetPixels32(0, colors.data(), 15);
    EXPECT_EQ(1, log.Count("SetPixels32 called with invalid number of pixels in the array"));
    std::vector<ColorRGBA32> read(16);
    ASSERT_TRUE(texture.GetPixels32(0, read.data(), 16));
    EXPECT_EQ(ColorRGBA32(0xCD, 0xCD, 0xCD, 0xCD), read[0]) << "nothing changed";
    texture.SetPixels32(0, colors.data(), 16);
    ASSERT_TRUE(texture.GetPixels32(0, read.data(), 16));
    EXPECT_EQ(colors, read);

    Texture2D& compressed = NewReadable(4, 4, 10);
    log.Clear();
    compressed.SetPixels32(0, colors.data(), 16);
    // The name and number in the message are those of the converted graphics format, not the
    // legacy 10 that was passed in, so the expected text is built through the same conversion.
    const std::string name = GetFormatString(TextureFormatToGraphicsFormat(10, false)).c_str();
    EXPECT_EQ(1, log.Count("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on "
                           "GraphicsFormat " +
                           name + " (" + std::to_string(TextureFormatToGraphicsFormat(10, false)) + ")"));
}

TEST_F(TexturePixelAccessTest, NonReadableTexturesAnswerWhiteAndSayItOnce)
{
    LogCapture log;
    Texture2D& texture = New<Texture2D>();
    texture.SetName("Locked");
    ASSERT_TRUE(texture.InitTexture(2, 2, 4, 0));
    // The second argument gives up the CPU pixels, and the texture stops being readable from here
    // on.
    texture.Apply(false, true);
    const std::string message = "Texture 'Locked' is not readable, the texture memory can not be accessed from "
                                "scripts. You can make the texture readable in the Texture Import Settings.";
    // Two identical reads are needed to tell a message that is posted once from one that is posted
    // on each call. Both reads must still answer opaque white.
    for (int i = 0; i < 2; ++i)
    {
        const ColorRGBAf color = texture.GetPixelBilinear(0, 0.5f, 0.5f);
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), color);
    }
    EXPECT_EQ(1, log.Count(message)) << "posted once";
    // The total is checked as well as the matching count, so a second message with a different
    // text would also fail the test.
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(kLogModeScriptingError, log.Entries()[0].mode);
    EXPECT_EQ(texture.GetInstanceID(), log.Entries()[0].instanceID);
    // Apply (false, true) dropped the pixels after the upload.
    std::vector<ColorRGBA32> read(4);
    EXPECT_FALSE(texture.GetPixels32(0, read.data(), 4));
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture2D));
}

TEST_F(TexturePixelAccessTest, IndicesOutsideTheTextureAreRefusedWithTheirMessages)
{
    LogCapture log;
    // A full chain for 4 x 4 has the levels 4, 2 and 1, so mips 0 to 2 exist and mip 3 is the
    // first invalid one.
    Texture2D& texture = NewReadable(4, 4, 4, Texture2D::kMipmapFlag);
    // Taken after the init so that later comparisons show only the effect of the writes: equal
    // after a refused SetPixel, greater after one that lands.
    const int32_t updates = texture.GetUpdateCount();
    // The image index comes first in SetPixel, but last in SetPixels and GetPixels. A plain 2D
    // texture has only image 0, hence the valid range "0 - 0" in the messages.
    texture.SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(1, log.Count("SetPixel called on an undefined image (valid values are 0 - 0"));
    EXPECT_EQ(updates, texture.GetUpdateCount()) << "nothing written";
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0, 0, 0, 0));
    // The image index 0 is valid here, so the refusal comes from mip 3 alone. The next call turns
    // this round, with a valid mip 0 and an undefined image 2.
    EXPECT_FALSE(texture.SetPixels(0, 0, 1, 1, 1, colors.data(), 3, 0));
    EXPECT_EQ(1, log.Count("Invalid mip level"));
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 0, colors.data(), 2));
    EXPECT_EQ(1, log.Count("GetPixels called on an undefined image (valid values are 0 - 0"));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixelBilinear(-1, 0, 0));
    EXPECT_EQ(1, log.Count("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
    // An empty block succeeds before any check.
    log.Clear();
    // The width is 0, while mip 99 and image 99 are both out of range. The call returns true and
    // logs nothing, so callers can pass an empty block without checking the other arguments.
    EXPECT_TRUE(texture.GetPixels(0, 0, 0, 5, 99, colors.data(), 99));
    EXPECT_TRUE(log.Entries().empty());

    // Writes on mip 1 land there and wrap by the texture's wrap modes.
    texture.GetSettings().m_WrapU = texture.GetSettings().m_WrapV = kTexWrapRepeat;
    texture.SetPixel(0, -1, 0, ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(texture.GetPixels(3, 0, 1, 1, 0, colors.data(), 0));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), colors[0]) << "x = -1 repeats to column 3";
    EXPECT_GT(texture.GetUpdateCount(), updates);
}

TEST_F(TexturePixelAccessTest, ResizeMakesNewUncompressedPixelsAndApplyUploads)
{
    LogCapture log;
    Texture2D& texture = NewReadable(2, 2, 4, Texture2D::kMipmapFlag);
    // A refused Resize must leave the old texture whole, so the width is still 2 afterwards.
    EXPECT_FALSE(texture.Resize(8, 8, 10, false));
    EXPECT_EQ(1, log.Count("Can't resize to a compressed texture format"));
    EXPECT_EQ(2, texture.GetDataWidth()) << "unchanged";
    ASSERT_TRUE(texture.Resize(8, 8, 4, false));
    const SharedTextureData* data = texture.GetSharedTextureData();
    ASSERT_NE(nullptr, data);
    // The texture was made with a mip chain, but Resize was asked for none, so the old flag does
    // not carry over. One level of 8 x 8 pixels at 4 bytes gives the 256 bytes checked next.
    EXPECT_EQ(1, data->GetMipCount());
    EXPECT_EQ(256u, data->GetDataSize());
    // The old pixels are neither kept nor scaled: each byte of the new block holds the 0xCD fill.
    EXPECT_TRUE(std::all_of(data->GetData(), data->GetData() + 256, [](uint8_t b) { return b == 0xCD; }));

    texture.Apply(true, false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture2D));
    EXPECT_NE(nullptr, texture.GetSharedTextureData()) << "still readable";

    Texture2D& locked = New<Texture2D>();
    ASSERT_TRUE(locked.InitTexture(2, 2, 4, 0));
    // Readability is switched off after the init and without any upload, which shows that the flag
    // alone is enough for Resize to refuse.
    locked.SetIsReadable(false);
    log.Clear();
    EXPECT_FALSE(locked.Resize(4, 4, 4, false));
    EXPECT_EQ(1, log.Count("Texture is not readable."));
}

TEST_F(TexturePixelAccessTest, ReadPixelsRefusesRectanglesOutsideTheTexture)
{
    LogCapture log;
    Texture2D& texture = NewReadable(8, 8, 4);
    // The arguments are the image, the source x and y, the width and height, then the destination
    // x and y. A destination x of 8 plus a width of 4 reaches column 12 of an 8-wide texture.
    texture.ReadPixels(0, 0, 0, 4, 4, 8, 0, 0);
    EXPECT_EQ(1, log.Count("Trying to read pixels out of bounds"));
    texture.ReadPixels(0, 0, 0, -1, 4, 0, 0, 0);
    EXPECT_EQ(1, log.Count("Negative read pixels rectangle width|height"));
    texture.ReadPixels(2, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_EQ(1, log.Count("ReadPixels called on undefined image 2 (valid values are 0 - 0"));
    // Each of the three calls must be refused before the device is asked for anything, not after a
    // readback whose result is thrown away.
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpReadbackImage));
}

// The back buffer is bound and no frame has begun.
class BackBufferDevice : public RecordingGfxDevice
{
public:
    bool IsActiveRenderSurfaceBackBuffer() override { return true; }
};

TEST_F(TexturePixelAccessTest, ReadPixelsReadsWhatFitsAndWarnsOutsideAFrame)
{
    LogCapture log;
    BackBufferDevice device;
    SetGfxDevice(&device);
    // Marks RGBA8 as a format that pixels can be read back in. The change is to the global caps,
    // and TearDown undoes it.
    GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] |= 1u << kUsageReadPixels;
    Texture2D& texture = NewReadable(100, 4, 4);
    // The source starts 10 columns left of the surface. Those columns are cut off, so 100 becomes
    // 90 and the source x becomes 0. The destination stays at 0, 0 and does not move right by the
    // 10 lost columns.
    texture.ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
    EXPECT_EQ(1, log.Count("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                           "frame."));
    ASSERT_EQ(1u, device.CountCalls(kGfxOpReadbackImage)) << "and still reads";
    const std::string arguments = device.LastArguments(kGfxOpReadbackImage);
    EXPECT_NE(std::string::npos, arguments.find("{0 0 90 4}, 0, 0")) << arguments;
    // The local device ends with this test body, before TearDown destroys the texture, so the
    // member device has to be the current one again by then.
    SetGfxDevice(&m_Device);
}

TEST_F(TexturePixelAccessTest, CubemapsAreSquareAndClampAfterTheirUpload)
{
    LogCapture log;
    // With this value a size that is not a power of two is accepted without mips only: 100 x 100
    // fails below with the mipmap flag and passes without it.
    GetGraphicsCaps().npotSupport = 1;
    Cubemap& cube = New<Cubemap>();
    EXPECT_FALSE(cube.InitCubemap(100, 50, kFormatRGBA8_UNorm, 0, -1, nullptr));
    EXPECT_EQ(1, log.Count("Cubemap faces must be square"));
    // The mip count 7 is the right one for 100 (100, 50, 25, 12, 6, 3, 1), so the size is what
    // gets refused and not the count.
    EXPECT_FALSE(cube.InitCubemap(100, 100, kFormatRGBA8_UNorm, Texture2D::kMipmapFlag, 7, nullptr));
    EXPECT_EQ(1, log.Count("NPOT Cubemaps are not supported"));
    ASSERT_TRUE(cube.InitCubemap(100, 100, kFormatRGBA8_UNorm, 0, -1, nullptr)) << "a mip count of -1 passes";
    EXPECT_EQ(6, cube.GetImageCount());
    EXPECT_EQ(kTexDimCube, cube.GetDimension());

    // Writing face 5, the last one, and reading it back through the other call shows that both use
    // the same face index, although they take it at different positions.
    cube.SetPixel(5, 0, 0, ColorRGBAf(0, 1, 0, 1));
    std::vector<ColorRGBAf> pixel(1);
    ASSERT_TRUE(cube.GetPixels(0, 0, 1, 1, 0, pixel.data(), 5));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), pixel[0]);

    // Repeat is set on purpose so that the clamp found after Apply can only come from the upload.
    // The upload changes the texture's own settings, not just what is sent to the device.
    cube.GetSettings().m_WrapU = cube.GetSettings().m_WrapV = cube.GetSettings().m_WrapW = kTexWrapRepeat;
    cube.Apply(false, false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTextureCube));
    EXPECT_EQ(kTexWrapClamp, cube.GetSettings().m_WrapU);
    EXPECT_EQ(kTexWrapClamp, cube.GetSettings().m_WrapW);
    EXPECT_TRUE(cube.IsUploaded());
}

// Faces that are not square, as a stored 2D layout may give them, would be read past their end.
TEST_F(TexturePixelAccessTest, CubemapsWithoutSixSquareFacesAreNotUploaded)
{
    LogCapture log;
    Cubemap& cube = New<Cubemap>();
    cube.SetIsReadable(true);
    // The general 2D init accepts any size and image count, so it can build what InitCubemap would
    // refuse: here six faces of 8 x 4. The check therefore has to be made again at upload.
    ASSERT_TRUE(cube.InitTexture(8, 4, 4, 0, 6));
    cube.Apply(false, false);
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTextureCube));
    EXPECT_FALSE(cube.IsUploaded());
    // This time the faces are square but there are only five, so the second half of the upload's
    // condition is tested on its own.
    ASSERT_TRUE(cube.InitTexture(4, 4, 4, 0, 5));
    cube.Apply(false, false);
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTextureCube));
    EXPECT_EQ(2, log.Count("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6")) << "posted each time";
}

TEST_F(TexturePixelAccessTest, CubemapArraysCheckTheirLimitsAndStartAllOnes)
{
    LogCapture log;
    CubemapArray& array = New<CubemapArray>();
    ASSERT_TRUE(array.InitCubemapArray(1, 1, 1, kFormatRGBA8_UNorm, true));
    // A chain was asked for, but 1 x 1 has nothing below it, so the count is 1. The 256 wide array
    // below halves eight times down to 1 and gets 9 levels.
    EXPECT_EQ(1, array.CountMipmaps());
    ASSERT_TRUE(array.InitCubemapArray(256, 256, 1, kFormatRGBA8_UNorm, true));
    EXPECT_EQ(9, array.CountMipmaps());
    EXPECT_TRUE(std::all_of(array.GetPixelData(), array.GetPixelData() + array.GetDataSize(),
                            [](uint8_t b) { return b == 0xFF; }));

    // The limit counts faces, not cubes: 12 slices divided by 6 faces allow 2 cubes. Three cubes
    // would need 18 slices, and the message reports the limit in cubes.
    GetGraphicsCaps().maxTextureArraySlices = 12;
    EXPECT_TRUE(array.InitCubemapArray(4, 4, 2, kFormatRGBA8_UNorm, false)) << "6 x 2 is the maximum";
    EXPECT_FALSE(array.InitCubemapArray(4, 4, 3, kFormatRGBA8_UNorm, false));
    EXPECT_EQ(1, log.Count("TextureCubeArray has out of range cubemap count (got 3 max supported 2)"));
    EXPECT_EQ(2, array.GetCubemapCount()) << "unchanged";
    EXPECT_FALSE(array.InitCubemapArray(0, 0, 1, kFormatRGBA8_UNorm, false));
    EXPECT_EQ(1, log.Count("TextureCubeArray has out of range width (got 0 max supported 2048)"));
    // The size asked for next is within all limits, so the missing cap is the only reason left to
    // refuse it.
    GetGraphicsCaps().shaderCaps &= ~kShaderRequireCubeArray;
    EXPECT_FALSE(array.InitCubemapArray(4, 4, 1, kFormatRGBA8_UNorm, false));
    EXPECT_EQ(1, log.Count("TextureCubeArray is not supported on this platform/GPU"));

    GetGraphicsCaps().shaderCaps |= kShaderRequireCubeArray;
    array.SetIsReadable(false);
    array.Upload(false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTextureCubeArray));
    EXPECT_EQ(nullptr, array.GetPixelData()) << "not readable: no CPU pixels after the upload";
    // There are no CPU pixels to build mips from at this point. Nothing is checked afterwards; the
    // call only has to return without touching the missing data.
    array.RebuildMipMaps();
    array.UnloadFromGfxDevice(false);
    // The second unload finds no device texture and must not delete again, which is why one delete
    // call is expected for two unloads.
    array.UnloadFromGfxDevice(false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpDeleteTexture));
}

TEST_F(TexturePixelAccessTest, VolumeTexturesCheckTheirExtentsAndLevels)
{
    LogCapture log;
    Texture3D& texture = New<Texture3D>();
    EXPECT_FALSE(texture.InitTexture3D(2049, 4, 4, kFormatRGBA8_UNorm, false));
    EXPECT_EQ(1, log.Count("Texture3D has out of range width / height / depth (2049x4x4, max allowed 2048)"));
    EXPECT_FALSE(texture.InitTexture3D(4, -1, 4, kFormatRGBA8_UNorm, false));
    EXPECT_EQ(1, log.Count("Texture3D has out of range width / height / depth (4x-1x4, max allowed 2048)"));
    // None of the extents need to match, and 5 and 3 are not powers of two, yet the volume is
    // accepted.
    EXPECT_TRUE(texture.InitTexture3D(5, 3, 2, kFormatRGBA8_UNorm, false));
    ASSERT_TRUE(texture.InitTexture3D(4, 4, 1, kFormatRGBA8_UNorm, true));
    // The chain follows the largest extent: 4 x 4 x 1 goes through 4, 2 and 1 although the depth
    // is already 1.
    EXPECT_EQ(3, texture.CountMipmaps());
    EXPECT_TRUE(std::all_of(texture.GetPixelData(), texture.GetPixelData() + texture.GetDataSize(),
                            [](uint8_t b) { return b == 0xCD; }));
    ASSERT_TRUE(texture.InitTexture3D(8, 8, 8, kFormatRGBA8_UNorm, true));
    std::vector<ColorRGBAf> colors(8 * 8 * 8);
    // An 8 x 8 x 8 volume has the levels 8, 4, 2 and 1, so mip 3 is the last valid one and mip 4
    // is refused.
    EXPECT_TRUE(texture.GetPixels(colors.data(), 3));
    EXPECT_FALSE(texture.GetPixels(colors.data(), 4));
    EXPECT_EQ(1, log.Count("Invalid mip level"));
    EXPECT_FALSE(texture.InitTexture3D(4, 4, 4, kFormatRGB_DXT1_UNorm, false));
    EXPECT_EQ(1, log.Count("Texture3D does not support compressed formats (format " +
                           std::to_string(kFormatRGB_DXT1_UNorm) + ")"));

    // The refused compressed init just before left the 8 x 8 x 8 volume in place, and that is what
    // gets uploaded.
    texture.Upload(false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture3D));
    GetGraphicsCaps().has3DTextures = false;
    texture.Upload(false);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture3D)) << "never uploaded without 3D support";
    EXPECT_NE(nullptr, texture.GetPixelData());
}

TEST_F(TexturePixelAccessTest, SparseTexturesDeleteTheirDeviceTextureOnceAndNeverUpload)
{
    SparseTexture& texture = New<SparseTexture>();
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpDeleteTexture)) << "no device texture yet";
    // Only the flag is set; no texture is made on the recording device. It is enough to make the
    // first unload issue a delete, and that unload has to clear it for the second one to stay
    // silent.
    texture.SetDeviceTextureCreated(true);
    texture.UploadToGfxDevice();
    texture.UnloadFromGfxDevice(false);
    texture.UnloadFromGfxDevice(true);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpDeleteTexture));
    ImageReference image;
    EXPECT_FALSE(texture.ExtractImage(image, 0));
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));
}

// A version-1 sparse texture: "m_Format" holds a legacy texture format.
struct StoredSparseVersion1
{
    core::string name = "sparse";
    int32_t fallback = 4;
    uint8_t downscale = 0;
    int32_t colorSpace = 1, format = 4, width = 64, height = 32, mipCount = 1;
    GLTextureSettings settings;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version has to be written for the reader to treat "m_Format" as a legacy number and
        // convert it.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(fallback, "m_ForcedFallbackFormat");
        transfer.TransferWithTypeString(downscale, "m_DownscaleFallback", "bool");
        // The flag takes one byte, so padding is needed to bring the integers after it back to a
        // four-byte boundary.
        transfer.Align();
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(settings, "m_TextureSettings");
    }
};

TEST_F(TexturePixelAccessTest, OlderSparseTexturesTakeTheGraphicsFormatOfTheirColourSpace)
{
    const struct
    {
        int32_t activeColorSpace;
        // Both cases store legacy format 4 and colour space 1. The result still differs, so the
        // conversion follows the active colour space and not the stored one.
        uint32_t expected;
    } cases[] = {{1, kFormatRGBA8_SRGB}, {0, kFormatRGBA8_UNorm}};
    for (const auto& c : cases)
    {
        ColorSpaceScope space(c.activeColorSpace);
        StoredSparseVersion1 stored;
        SparseTexture& texture = New<SparseTexture>();
        ReadFromStoredLayout(stored, texture, "SparseTexture");
        EXPECT_EQ(c.expected, texture.GetGraphicsFormat()) << "active colour space " << c.activeColorSpace;
        EXPECT_EQ(64, texture.GetDataWidth());
    }
}

TEST_F(TexturePixelAccessTest, StoredFormsWithFewerBytesThanTheirUploadKeepNoPixels)
{
    LogCapture log;
    // A cube array whose stored data size promises more faces than its pixels hold.
    CubemapArray& array = New<CubemapArray>();
    ASSERT_TRUE(array.InitCubemapArray(4, 4, 1, kFormatRGBA8_UNorm, false));
    CubemapArray& copy = New<CubemapArray>();
    // The unchanged round trip comes first. It shows that the format itself loses nothing, so the
    // failures below can only come from the patched fields.
    RoundTrip(array, copy);
    EXPECT_EQ(array.GetDataSize(), copy.GetDataSize());
    EXPECT_EQ(array.GetFaceSize(), copy.GetFaceSize());
    EXPECT_EQ(0, std::memcmp(array.GetPixelData(), copy.GetPixelData(), array.GetDataSize()));

    // The same pixels, stored as four cubes: the upload would read four times the bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(writer);
        array.TransferFastBinaryWrite(write);
        write.GetCachedWriter().FinishWriting();
    }
    // The cube count follows the name, fallback, flag, colour space, format and width.
    const size_t nameBytes = (4 + std::strlen(array.GetName()) + 3) & ~size_t(3);
    // The 8 covers the fallback format and the flag with its padding, and the three fours are the
    // colour space, format and width. A change to the order in which the class stores its fields
    // must be followed here.
    const size_t countAt = nameBytes + 8 + 4 + 4 + 4;
    int32_t count = 0;
    std::memcpy(&count, &bytes[countAt], 4);
    // Guards the computed offset: if the layout has moved, the test stops here instead of patching
    // some other field.
    ASSERT_EQ(1, count);
    count = 4;
    std::memcpy(&bytes[countAt], &count, 4);
    uint32_t dataSize = 0;
    // The data size lies two integers after the cube count, with the mip count between them. It is
    // raised from 384 bytes (4 x 4 x 4 x 6) to 1536, so that count and size agree and only the
    // pixels themselves, still 384 bytes, fall short.
    std::memcpy(&dataSize, &bytes[countAt + 8], 4);
    dataSize *= 4;
    std::memcpy(&bytes[countAt + 8], &dataSize, 4);
    CubemapArray& patched = New<CubemapArray>();
    {
        MemoryCacheReader cache(bytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        patched.TransferFastBinaryRead(read);
    }
    EXPECT_EQ(1, log.Count("CubemapArray data does not match its stored size, format and mip count"));
    EXPECT_EQ(nullptr, patched.GetPixelData());
    EXPECT_EQ(0, patched.GetCubemapCount()) << "no sizes the data does not back";
    EXPECT_EQ(1, patched.CountMipmaps());
    // Waking after a load is where an upload would happen. With pixels and sizes dropped there
    // must be none.
    patched.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTextureCubeArray));

    // An empty cube array with a stored mip count no size backs: the count is not kept.
    CubemapArray& empty = New<CubemapArray>();
    dynamic_array<uint8_t> emptyBytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(emptyBytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(writer);
        empty.TransferFastBinaryWrite(write);
        write.GetCachedWriter().FinishWriting();
    }
    // The mip count is the integer right after the cube count, hence one more four than in
    // countAt.
    const size_t mipAt = ((4 + std::strlen(empty.GetName()) + 3) & ~size_t(3)) + 8 + 4 + 4 + 4 + 4;
    int32_t mips = 0;
    std::memcpy(&mips, &emptyBytes[mipAt], 4);
    ASSERT_EQ(1, mips);
    // If this were kept, code that walks the levels would loop over more than 251 million of them,
    // although the array holds no pixels. An empty array has to come back with a single level.
    mips = 0x0F000001;
    std::memcpy(&emptyBytes[mipAt], &mips, 4);
    CubemapArray& emptyRead = New<CubemapArray>();
    {
        MemoryCacheReader cache(emptyBytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, emptyBytes.size());
        emptyRead.TransferFastBinaryRead(read);
    }
    EXPECT_EQ(1, emptyRead.CountMipmaps());

    // A volume whose stored extents need more bytes than it holds.
    Texture3D& volume = New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture3D(2, 2, 2, kFormatRGBA8_UNorm, false));
    Texture3D& volumeCopy = New<Texture3D>();
    RoundTrip(volume, volumeCopy);
    ASSERT_NE(nullptr, volumeCopy.GetPixelData());
    EXPECT_EQ(0, std::memcmp(volume.GetPixelData(), volumeCopy.GetPixelData(), volume.GetDataSize()));
    ASSERT_TRUE(volume.InitTexture3D(2, 2, 2, kFormatRGBA8_UNorm, false));
    dynamic_array<uint8_t> volumeBytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(volumeBytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(writer);
        volume.TransferFastBinaryWrite(write);
        write.GetCachedWriter().FinishWriting();
    }
    // The volume stores a height where the cube array stores its cube count, so the depth follows
    // as the next integer.
    const size_t depthAt = ((4 + std::strlen(volume.GetName()) + 3) & ~size_t(3)) + 8 + 4 + 4 + 4 + 4;
    int32_t depth = 0;
    std::memcpy(&depth, &volumeBytes[depthAt], 4);
    ASSERT_EQ(2, depth);
    // Only the depth is changed. The extents now ask for 2 x 2 x 16 x 4 = 256 bytes while the
    // stored pixels are 32, so the read has to compare the extents with the data and not just
    // trust the stored size.
    depth = 16;
    std::memcpy(&volumeBytes[depthAt], &depth, 4);
    log.Clear();
    Texture3D& patchedVolume = New<Texture3D>();
    {
        MemoryCacheReader cache(volumeBytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, volumeBytes.size());
        patchedVolume.TransferFastBinaryRead(read);
    }
    EXPECT_EQ(1, log.Count("Texture3D data does not match its stored size, format and mip count"));
    EXPECT_EQ(nullptr, patchedVolume.GetPixelData());
    EXPECT_EQ(0, patchedVolume.GetDepth());
}
} // namespace

namespace
{
// The script-side creation calls: linked to their script object on success only.
TEST_F(TexturePixelAccessTest, ScriptCreatedTexturesAreLinkedOnlyWhenMade)
{
    // The wrappers below are script objects, so the domain has to be running before the first one
    // is made.
    scriptingtest::StartScriptDomain("TextureCreation");
    LogCapture log;
    ScriptingObjectPtr cubeWrapper = scriptingtest::NewWrapper(nullptr);
    ASSERT_TRUE(
        Cubemap_CUSTOM_Internal_CreateImpl(cubeWrapper, 16, kFormatRGBA8_SRGB, Texture2D::kMipmapFlag, nullptr));
    // The cached pointer is untyped and is taken as an Object first. Only from there can
    // dynamic_cast check that the binding really linked a cube map.
    Cubemap* cube = dynamic_cast<Cubemap*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(cubeWrapper)));
    ASSERT_NE(nullptr, cube);
    // The binding made this object, so it is handed to the fixture by hand; otherwise nothing here
    // would destroy it.
    m_Objects.push_back(cube);
    EXPECT_EQ(16, cube->GetDataWidth());
    EXPECT_EQ(5, cube->CountMipmaps());
    // The caller passes no colour space. The sRGB format alone leads to the stored value 1.
    EXPECT_EQ(1, cube->GetStoredColorSpace());

    ScriptingObjectPtr volumeWrapper = scriptingtest::NewWrapper(nullptr);
    ASSERT_TRUE(Texture3D_CUSTOM_Internal_CreateImpl(volumeWrapper, 4, 4, 2, kFormatRGBA8_UNorm, false));
    Texture3D* volume = dynamic_cast<Texture3D*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(volumeWrapper)));
    ASSERT_NE(nullptr, volume);
    m_Objects.push_back(volume);
    EXPECT_EQ(2, volume->GetDepth());
    EXPECT_TRUE(volume->IsUploaded()) << "woken as made by code";

    ScriptingObjectPtr failed = scriptingtest::NewWrapper(nullptr);
    EXPECT_FALSE(Texture3D_CUSTOM_Internal_CreateImpl(failed, 4096, 4, 2, kFormatRGBA8_UNorm, false));
    GetGraphicsCaps().shaderCaps &= ~kShaderRequireCubeArray;
    EXPECT_FALSE(CubemapArray_CUSTOM_Internal_CreateImpl(failed, 4, 1, kFormatRGBA8_UNorm, 0));
    // The same wrapper went through two failed creations, one for its 4096 width and one for the
    // missing cap, and neither may leave a pointer to a texture behind.
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(failed));
    EXPECT_EQ(1, log.Count("TextureCubeArray is not supported on this platform/GPU"));
}
} // namespace

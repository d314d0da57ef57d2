// Textures and render textures made and used through their script classes on the OpenGL ES device (Mesa):
// format checks and creation refusals, pixels set by a script and drawn, the readability guard and the
// pixel-count checks, the format conversions, the descriptor checks, and a render texture drawn into and
// read back.

#include "Runtime/Export/Graphics/Tests/ScriptTextureTestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/GraphicsFormatUtility.h"
#include "ScriptAPI/Core/MemoryProfiler.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/ImageConversion/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
using scripttexture::TextureScriptApiTest;

// Follows one set of pixels through the places they must reach: the script array, the native
// texture on the device and the script's own read-back. A fault in the upload and a fault in the
// reading therefore fail at different checks.
TEST_F(TextureScriptApiTest, PixelsAScriptSetsAndAppliesDrawAsSet)
{
    Texture2D* texture = NewTexture(4, 4);
    auto* colors = Tarvik::Array<Color>::New(16);
    // Red grows with the column and green with the row, so swapped axes or flipped rows change the
    // picture. Index 6 is column 2, row 1: red 2/3, green 1/3, blue 1. The thirds fall on whole
    // bytes, 85 and 170, which keeps the comparison free of rounding doubts.
    for (int i = 0; i < 16; ++i)
        (*colors)[i] = Color(float(i % 4) / 3.0f, float(i / 4) / 3.0f, i % 2 == 0 ? 1.0f : 0.0f, 1.0f);
    texture->SetPixels(colors);
    texture->Apply(false, false);

    // The device's copy, drawn texel for pixel (rows from the bottom, as the texture keeps them).
    ::Texture2D* native = NativeOf(texture);
    native->GetSettings().m_FilterMode = 0;
    // The changed filter setting has to be applied before the draw below samples the texture.
    native->ApplySettings();
    const std::vector<uint8_t> drawn = DrawAndReadBack(native->GetTextureID(), 4, 4);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 16; ++i)
    {
        const Color& c = (*colors)[i];
        // The added half rounds to the nearest byte. Without it a third that comes out just under
        // 85 would be cut to 84.
        for (float channel : {c.r, c.g, c.b, c.a})
            expected.push_back(uint8_t(channel * 255.0f + 0.5f));
    }
    texturedraw::ExpectSamePixels(expected, drawn, 4);

    // The script reads the same back, and a single pixel set afterwards lands in place.
    Tarvik::Array<Color>* read = texture->GetPixels();
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(16, read->Length());
    EXPECT_NEAR((*colors)[6].r, (*read)[6].r, 1.0f / 255);
    EXPECT_NEAR((*colors)[13].g, (*read)[13].g, 1.0f / 255);
    // Pixel (1, 2) has index 2 * 4 + 1 = 9, so its red byte is at offset 36 of the raw data
    // checked below.
    texture->SetPixel(1, 2, Color(1, 0, 0, 1));
    texture->Apply();
    EXPECT_EQ(Color(1, 0, 0, 1), (*texture->GetPixels(1, 2, 1, 1))[0]);
    Tarvik::Array<uint8_t>* raw = texture->GetRawTextureData();
    // 16 pixels of four bytes each; a texture with further mip levels would give more.
    ASSERT_EQ(64, raw->Length());
    EXPECT_EQ(255, (*raw)[(2 * 4 + 1) * 4]);
    EXPECT_TRUE(Errors().empty());
}

// Runs the same construction under both colour spaces, then checks that a refused size raises and
// leaves no native texture behind.
TEST_F(TextureScriptApiTest, CreationFollowsTheColourSpaceAndRefusesWhatTheEngineRefuses)
{
    // Format 4 with a full mip chain, its sRGB form in linear colour space, the linear form in gamma space.
    for (int32_t colorSpace : {1, 0})
    {
        // Set before the texture is made, since the constructor picks the format's sRGB or linear
        // form from the active colour space.
        m_Settings->m_ActiveColorSpace = colorSpace;
        ::Texture2D* native = NativeOf(Kept(Tarvik::New<Texture2D>(8, 8)));
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(4u, native->GetTextureFormat());
        // The full chain of an 8 x 8 texture: 8, 4, 2 and 1 pixels wide.
        EXPECT_EQ(4, native->CountMipmaps());
        EXPECT_EQ(colorSpace, native->GetStoredColorSpace());
        // The utility is asked for sRGB both times, yet answers with an sRGB format just when the
        // colour space is 1.
        EXPECT_EQ(colorSpace == 1, IsSRGBFormat(uint32_t(Utility::GetGraphicsFormat(TextureFormat::RGBA32, true))));
    }

    // The engine refuses the size: its message, the script exception, no texture left.
    const int before = CountTextures();
    EXPECT_EQ((std::pair<std::string, std::string>("ZorvaException",
                                                   "Failed to create texture because of invalid parameters.")),
              Raised([] { Tarvik::New<Texture2D>(16385, 4); }));
    EXPECT_TRUE(Contains(Errors(), "Texture has out of range width / height"));
    // Compared with the earlier count and not with zero, because the two textures made in the loop
    // are still alive.
    EXPECT_EQ(before, CountTextures());
}

// Withhold takes a format away from what the device reports, so the refusals can be tested on a
// device that has the format. The kinds differ in outcome: an uncompressed format is refused with
// an error, a compressed one is warned about and still attempted.
TEST_F(TextureScriptApiTest, FormatsTheDeviceLacksAreRefusedOrWarnedAboutByKind)
{
    // Uncompressed: an error against the texture and no native texture, no exception.
    Withhold(TextureFormatToGraphicsFormat(20, false));
    Texture2D* refused = nullptr;
    EXPECT_EQ("", Raised([&] { refused = Tarvik::New<Texture2D>(4, 4, TextureFormat::RGBAFloat, false); }).first);
    // The constructor returned normally, so a script object exists, but it has no native texture
    // behind it. Callers can't rely on an exception to notice this.
    EXPECT_EQ(nullptr, refused->GetCachedPtr());
    EXPECT_TRUE(Contains(Errors(), "'RGBAFloat' is not supported on this platform."));

    // Compressed: a warning, and the engine is asked all the same (it makes the texture or refuses it).
    Withhold(TextureFormatToGraphicsFormat(10, false));
    // Both the linear and the sRGB form are withheld, so the result doesn't depend on the colour
    // space in force.
    Withhold(TextureFormatToGraphicsFormat(10, true));
    // Clears the error of the step before, so that the messages checked next belong to this step.
    m_Log->Clear();
    Texture2D* attempted = nullptr;
    const auto raised = Raised([&] { attempted = Kept(Tarvik::New<Texture2D>(4, 4, TextureFormat::DXT1, false)); });
    EXPECT_TRUE(
        Contains(Messages(kLogTypeWarning), "'DXT1' is not supported on this platform. Decompressing texture."));
    // Both outcomes are accepted because they depend on the device. If the constructor raises, the
    // assignment never happens and attempted stays null, which is why the exception is tested
    // first.
    EXPECT_TRUE(raised.first == "ZorvaException" || (attempted != nullptr && attempted->GetCachedPtr() != nullptr));

    // A cube map whose graphics format cannot be sampled: the graphics-format error, no native texture.
    Withhold(kFormatRGBA8_UNorm);
    m_Log->Clear();
    auto* cubemap = Tarvik::New<ZorvaEngine::Cubemap>(16, GraphicsFormat(kFormatRGBA8_UNorm),
                                                      ZorvaEngine::Experimental::Rendering::TextureCreationFlags::None);
    EXPECT_EQ(nullptr, cubemap->GetCachedPtr());
    EXPECT_TRUE(Contains(Errors(), "Graphics format 8 is not supported for usage 0"));
    // Needed because the 2D array is expected to log the very same text; the cube map's message
    // would otherwise satisfy the check.
    m_Log->Clear();
    auto* array = Tarvik::New<ZorvaEngine::Texture2DArray>(
        4, 4, 2, GraphicsFormat(kFormatRGBA8_UNorm), ZorvaEngine::Experimental::Rendering::TextureCreationFlags::None);
    EXPECT_EQ(nullptr, array->GetCachedPtr());
    EXPECT_TRUE(Contains(Errors(), "Graphics format 8 is not supported for usage 0"));

    // A value that is no texture format at all.
    EXPECT_EQ("ArgumentException", Raised([] { Tarvik::New<Texture2D>(4, 4, TextureFormat(40), false); }).first);
}

// Covers the order of the checks in pixel access. Impossible sizes are turned away first, bad mip
// levels still give a one-pixel array with an error, and on an unreadable texture the readability
// exception comes before either the level or the write is looked at.
TEST_F(TextureScriptApiTest, PixelReadsCheckReadabilityAndSizeBeforeAllocating)
{
    // The third argument asks for mip levels; a 4 x 4 texture has the levels 0 to 2, with 16, 4
    // and 1 pixels.
    Texture2D* texture = NewTexture(4, 4, true);
    // Sizes whose pixel count does not fit, or is negative, give null without a message.
    const struct
    {
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. The pair -4 and -4 multiplies to a
        // harmless-looking 16, so a check on the product alone would let it through.
        int32_t width, height;
    } nulls[] = {{65536, 65536}, {-4, 4}, {4, -4}, {-4, -4}};
    for (const auto& c : nulls)
        EXPECT_EQ(nullptr, texture->GetPixels(0, 0, c.width, c.height, 0)) << c.width << " x " << c.height;
    EXPECT_TRUE(m_Log->Entries().empty());

    // The whole level 3 of a 4 x 4 texture is one pixel; the engine names the level it lacks.
    Tarvik::Array<Color>* level = texture->GetPixels(3);
    ASSERT_NE(nullptr, level);
    // Shifting 4 right by 3 gives 0, and the size is held at one pixel at least.
    EXPECT_EQ(1, level->Length());
    EXPECT_TRUE(Contains(Errors(), "Invalid mip level"));
    EXPECT_EQ(4, texture->GetPixels(1)->Length());
    // Levels no shift can reach are no levels either: one pixel asked for, the level named.
    for (int32_t mip : {-1, 32, 40, INT32_MIN})
    {
        // The message is the same for each level, so without clearing, the first one would satisfy
        // the later rounds.
        m_Log->Clear();
        Tarvik::Array<Color>* none = texture->GetPixels(mip);
        // Shifting a 32-bit value by a negative count or by 32 and more is undefined in C++, so
        // these levels have to be caught before any shift.
        ASSERT_NE(nullptr, none) << mip;
        EXPECT_EQ(1, none->Length()) << mip;
        EXPECT_TRUE(Contains(Errors(), "Invalid mip level")) << mip;
    }

    // An unreadable texture: the engine raises for reads, the script side before anything else for writes.
    texture->set_name(Text("Locked"));
    // The second argument gives up the CPU copy after the upload, which makes the texture
    // unreadable from here on. The name was set first because the exception text quotes it.
    texture->Apply(false, true);
    EXPECT_FALSE(texture->get_isReadable());
    const std::string message = "Texture 'Locked' is not readable, the texture memory can not be accessed from "
                                "scripts. You can make the texture readable in the Texture Import Settings.";
    m_Log->Clear();
    EXPECT_EQ(std::make_pair(std::string("ZorvaException"), message), Raised([&] { texture->GetPixels(); }));
    // Level -1 is invalid as well, but the readability message wins, which shows that this check
    // runs first.
    EXPECT_EQ(std::make_pair(std::string("ZorvaException"), message), Raised([&] { texture->GetPixels(-1); }));
    EXPECT_EQ(std::make_pair(std::string("ZorvaException"), message),
              Raised([&] { texture->SetPixels(Tarvik::Array<Color>::New(16)); }));
    EXPECT_EQ("ZorvaException", Raised([&] { texture->SetPixel(0, 0, Color(1, 1, 1, 1)); }).first);
    EXPECT_EQ("ZorvaException", Raised([&] { texture->Resize(2, 2); }).first);
    EXPECT_TRUE(m_Log->Entries().empty()) << "nothing reached the engine's own checks";
    // The upload dropped the CPU pixels: no raw data, and the reason.
    EXPECT_EQ(0, texture->GetRawTextureData()->Length());
    EXPECT_TRUE(Contains(Errors(), "Texture needs to be marked as Read/Write to be able to GetRawTextureData"));
}

// Checks the format queries under both colour spaces, then that sampler settings made by a script
// arrive in the native texture and can be read back.
TEST_F(TextureScriptApiTest, FormatConversionsAndTheSamplerSettings)
{
    for (const auto& [format, compressed] :
         std::initializer_list<std::pair<int32_t, bool>>{{4, false}, {10, true}, {64, true}, {20, false}, {47, true}})
        EXPECT_EQ(compressed, Utility::IsCompressedTextureFormat(TextureFormat(format))) << format;

    // sRGB is asked for in gamma space: the linear format.
    m_Settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(GraphicsFormat(kFormatRGBA8_UNorm), Utility::GetGraphicsFormat(TextureFormat::RGBA32, true));
    // With the Default read/write mode a render texture format follows the active colour space, so
    // the same call gives a linear format here and an sRGB one below.
    EXPECT_FALSE(Utility::IsSRGBFormat(Utility::GetGraphicsFormat(ZorvaEngine::RenderTextureFormat::ARGB32,
                                                                  ZorvaEngine::RenderTextureReadWrite::Default)));
    m_Settings->m_ActiveColorSpace = 1;
    EXPECT_TRUE(Utility::IsSRGBFormat(Utility::GetGraphicsFormat(TextureFormat::RGBA32, true)));
    EXPECT_TRUE(Utility::IsSRGBFormat(Utility::GetGraphicsFormat(ZorvaEngine::RenderTextureFormat::ARGB32,
                                                                 ZorvaEngine::RenderTextureReadWrite::Default)));
    // An explicit Linear overrides the colour space, which is still 1 at this point.
    EXPECT_FALSE(Utility::IsSRGBFormat(Utility::GetGraphicsFormat(ZorvaEngine::RenderTextureFormat::ARGB32,
                                                                  ZorvaEngine::RenderTextureReadWrite::Linear)));

    Texture2D* texture = NewTexture(8, 4);
    EXPECT_EQ(8, texture->get_width());
    EXPECT_EQ(TextureFormat::RGBA32, texture->get_format());
    // One over the size on each axis: 0.125 across 8 pixels and 0.25 across 4.
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f / 8, 1.0f / 4), texture->get_texelSize());
    texture->set_wrapMode(1);
    texture->set_anisoLevel(3);
    EXPECT_EQ(1, texture->get_wrapMode());
    // The script sets one wrap mode for the whole texture; looking at the V axis shows that the
    // value isn't stored for U alone.
    EXPECT_EQ(1, NativeOf(texture)->GetSettings().m_WrapV);
    EXPECT_EQ(3, texture->get_anisoLevel());
    texture->set_filterMode(0);
    EXPECT_EQ(0, texture->get_filterMode());
    EXPECT_EQ(0, NativeOf(texture)->GetSettings().m_FilterMode);
    // A second, different value rules out a getter that merely returns what the texture started
    // with.
    texture->set_filterMode(2);
    EXPECT_EQ(2, texture->get_filterMode());
    EXPECT_EQ("NotImplementedException", Raised([&] { texture->set_width(2); }).first);

    // A destroyed texture raises from its engine calls.
    Texture2D* gone = Tarvik::New<Texture2D>(2, 2);
    // Deletes the native half alone. The script object stays valid memory, and its calls raise
    // instead of reaching a deleted texture.
    DeleteObjectAndUnregister(NativeOf(gone));
    EXPECT_EQ("NullReferenceException", Raised([&] { gone->get_width(); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { gone->get_filterMode(); }).first);
}

// Adds what render texture tests need to the shared fixture: a valid descriptor to start from and
// access to the native render texture.
class RenderTextureScriptApiTest : public TextureScriptApiTest
{
protected:
    using Descriptor = ZorvaEngine::RenderTextureDescriptor;
    using RenderTexture = ZorvaEngine::RenderTexture;

    // Gives a colour-only descriptor with the engine's defaults, which tests then alter in one or
    // two fields.
    static Descriptor Desc(int32_t width, int32_t height)
    {
        const RenderTextureDesc native;
        Descriptor desc;
        // Copies the native defaults byte for byte, so the script struct must keep the same field
        // order and sizes as the start of the native one. A field added or moved on one side alone
        // would silently shift the values.
        std::memcpy(static_cast<void*>(&desc), &native, sizeof(desc));
        desc.m_Width = width;
        desc.m_Height = height;
        desc.m_DepthBufferBits = 0;
        return desc;
    }
    using TextureScriptApiTest::NativeOf;
    // Declaring this overload would hide the base class's NativeOf for Texture2D; the using
    // declaration above keeps both available.
    static ::RenderTexture* NativeOf(RenderTexture* texture)
    {
        return static_cast<::RenderTexture*>(texture->GetCachedPtr());
    }
};

// Each case breaks a valid descriptor and names the exception expected. Two cases break two fields
// at once, and the parameter named in the exception shows which check comes first.
TEST_F(RenderTextureScriptApiTest, DescriptorsAreCheckedInOrderBeforeAnythingIsMade)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(Descriptor&);
        const char* exception;
        // The second half of what Raised returns; an empty string means that it isn't compared.
        const char* parameter;
    } cases[] = {
        {"anti-aliasing 3", [](Descriptor& d) { d.m_MsaaSamples = 3; }, "ArgumentException", "desc.msaaSamples"},
        {"width 0 before height 0", [](Descriptor& d) { d.m_Width = d.m_Height = 0; }, "ArgumentException",
         "desc.width"},
        {"height -1", [](Descriptor& d) { d.m_Height = -1; }, "ArgumentException", "desc.height"},
        {"volume depth 0", [](Descriptor& d) { d.m_VolumeDepth = 0; }, "ArgumentException", "desc.volumeDepth"},
        {"depth index 3", [](Descriptor& d) { d.m_DepthBufferBits = 3; }, "IndexOutOfRangeException", ""},
        {"format before sizes", [](Descriptor& d) { d.m_GraphicsFormat = 0, d.m_Width = 0; }, "ArgumentException",
         "desc.graphicsFormat"},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, so a change made by one doesn't leak into the next.
        Descriptor desc = Desc(16, 16);
        c.change(desc);
        RenderTexture* made = nullptr;
        const auto raised = Raised([&] { made = Tarvik::New<RenderTexture>(desc); });
        EXPECT_EQ(c.exception, raised.first) << c.name;
        if (*c.parameter != '\0')
        {
            EXPECT_EQ(c.parameter, raised.second) << c.name;
        }
        // The exception leaves the constructor before the assignment, so the pointer keeps its
        // null.
        EXPECT_EQ(nullptr, made) << c.name;
    }
    EXPECT_EQ(0, Desc(16, 16).get_depthBufferBits());
    Descriptor deep = Desc(4, 4);
    deep.m_DepthBufferBits = 2;
    // The field holds an index while the property answers in bits: index 2 reads as 24 and index 0
    // as 0. That is also why the value 3 above fails as an index out of range.
    EXPECT_EQ(24, deep.get_depthBufferBits());

    // The constructor without arguments makes a script object but no native render texture.
    EXPECT_EQ(nullptr, Kept(Tarvik::New<RenderTexture>())->GetCachedPtr());
    // The cast picks the copying constructor; a bare nullptr wouldn't say which pointer type is
    // meant.
    EXPECT_EQ((std::pair<std::string, std::string>("ArgumentNullException", "textureToCopy")),
              Raised([] { Tarvik::New<RenderTexture>(static_cast<RenderTexture*>(nullptr)); }));
}

// Changes the depth while the render texture isn't yet created on the device, then shows that its
// size is fixed once it is.
TEST_F(RenderTextureScriptApiTest, DepthBitsAndSizeChangesOnARenderTexture)
{
    RenderTexture* texture = Kept(Tarvik::New<RenderTexture>(32, 16, 24));
    ASSERT_NE(nullptr, NativeOf(texture));
    EXPECT_EQ(32, texture->get_width());
    EXPECT_EQ(16, texture->get_height());
    const struct
    {
        // Requested bits map to the formats in steps: 8 gives the 16-bit format, 17, 24 and 32
        // share the 24-bit one with stencil, and zero or less gives none.
        int32_t bits, index;
    } depths[] = {{8, kDepthFormat16},         {17, kDepthFormat24Stencil}, {24, kDepthFormat24Stencil},
                  {32, kDepthFormat24Stencil}, {0, kDepthFormatNone},       {-1, kDepthFormatNone}};
    for (const auto& d : depths)
    {
        texture->set_depth(d.bits);
        EXPECT_EQ(d.index, texture->get_descriptor().m_DepthBufferBits) << d.bits;
    }
    // A copy takes the descriptor whole.
    RenderTexture* copy = Kept(Tarvik::New<RenderTexture>(texture));
    EXPECT_EQ(32, copy->get_width());

    // Creation is the turning point: afterwards set_width logs an error and keeps the old 32,
    // without raising.
    ASSERT_TRUE(NativeOf(texture)->Create());
    texture->set_width(64);
    EXPECT_EQ(32, texture->get_width());
    EXPECT_TRUE(Contains(Errors(), "Setting width of already created render texture is not supported!"));
}

// Checks a script-made render texture in both roles, as a target that is cleared and read from,
// and as a texture that is sampled.
TEST_F(RenderTextureScriptApiTest, ARenderTextureFromAScriptIsDrawnIntoAndReadBack)
{
    Descriptor desc = Desc(8, 8);
    desc.m_GraphicsFormat = int32_t(kFormatRGBA8_UNorm);
    RenderTexture* texture = Kept(Tarvik::New<RenderTexture>(desc));
    ::RenderTexture* native = NativeOf(texture);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(8, texture->get_descriptor().m_Width);

    // Drawn into: cleared green as the active target, then read into a script texture.
    ASSERT_TRUE(::RenderTexture::SetActive(native));
    // The clear goes to the active render target, so it must follow SetActive. ReadPixels below
    // depends on the same target still being active.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    Texture2D* read = NewTexture(8, 8);
    NativeOf(read)->ReadPixels(0, 0, 0, 8, 8, 0, 0, 0);
    // Index 27 is column 3, row 3 of the 8 x 8 pixels, away from the edges.
    EXPECT_EQ(Color(0, 1, 0, 1), (*read->GetPixels())[27]);

    // Its colour texture sampled: every pixel green.
    native->GetSettings().m_FilterMode = 0;
    native->ApplySettings();
    const std::vector<uint8_t> drawn = DrawAndReadBack(native->GetTextureID(), 8, 8);
    std::vector<uint8_t> green;
    for (int i = 0; i < 64; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    texturedraw::ExpectSamePixels(green, drawn, 8);
    ::RenderTexture::SetActive(nullptr);
}
} // namespace

namespace
{
using scripttexture::TextureScriptApiTest;

// Encodes a small image, loads it through the script class and compares the pixels, then feeds in
// bytes that are no image and a null texture.
TEST_F(TextureScriptApiTest, APngFromBytesDecodesIntoAScriptTexture)
{
    // A 2 x 2 image encoded by the engine's own writer.
    const ColorRGBA32 source[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    // The row length is 8 bytes, two pixels of four bytes. The constructor takes a pointer to
    // non-const pixels, hence the cast.
    ImageReference image(2, 2, 8, 4, const_cast<ColorRGBA32*>(source));
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    auto* bytes = Tarvik::Array<uint8_t>::New(int64_t(png.size()));
    std::memcpy(&(*bytes)[0], png.data(), png.size());

    // Starts at 8 x 8, so the 2 x 2 read afterwards can come from the loaded image alone.
    Texture2D* texture = NewTexture(8, 8);
    ASSERT_TRUE(ZorvaEngine::ImageConversion::LoadImage(texture, bytes));
    EXPECT_EQ(2, texture->get_width());
    EXPECT_EQ(2, texture->get_height());
    Tarvik::Array<Color>* pixels = texture->GetPixels();
    ASSERT_EQ(4, pixels->Length());
    for (int i = 0; i < 4; ++i)
    {
        // Comparing index by index also fixes the row order. With the rows flipped, index 0 would
        // hold the blue pixel, and its red of 0 would fail against 1.
        EXPECT_NEAR(source[i].r / 255.0f, (*pixels)[i].r, 1.0f / 255) << i;
        EXPECT_NEAR(source[i].g / 255.0f, (*pixels)[i].g, 1.0f / 255) << i;
        EXPECT_NEAR(source[i].a / 255.0f, (*pixels)[i].a, 1.0f / 255) << i;
    }

    // Bytes that are no image leave the 8 x 8 replacement image; a null texture is the argument-null error
    // for "tex".
    auto* noise = Tarvik::Array<uint8_t>::New(16);
    // The call answers true even for these bytes, so the result alone doesn't tell a caller that
    // an image was decoded. The texture was 2 x 2 before, which makes the 8 below the
    // replacement's size.
    EXPECT_TRUE(ZorvaEngine::ImageConversion::LoadImage(texture, noise));
    EXPECT_EQ(8, texture->get_width());
    EXPECT_EQ((std::pair<std::string, std::string>("ArgumentNullException", "tex")),
              Raised([&] { ZorvaEngine::ImageConversion::LoadImage(nullptr, bytes, false); }));
}
} // namespace

namespace
{
using scripttexture::TextureScriptApiTest;

// A handler supplies the snapshot's image, and PrepareMetadata packs it into a byte block that is
// compared whole.
TEST_F(TextureScriptApiTest, ASnapshotsMetadataCarriesItsImagesRawPixelsSizeAndFormat)
{
    using namespace ZorvaEngine::Profiling::Memory::Experimental;
    // Static so that the handler, a lambda without captures, can reach it. It is assigned in a
    // separate statement because a static's initializer runs just once, even if the test is
    // repeated in one process.
    static Texture2D* s_Image = nullptr;
    s_Image = NewTexture(2, 1);
    auto* colors = Tarvik::Array<Color>::New(2);
    (*colors)[0] = Color(1, 0, 0, 1);
    (*colors)[1] = Color(0, 0, 1, 1);
    s_Image->SetPixels(colors);
    MemoryProfiler::metadataRequested =
        MemoryProfiler::MetadataRequested::FromLambda([](SnapshotMetadata* metadata) { metadata->image = s_Image; });
    Tarvik::Array<uint8_t>* block = MemoryProfiler::PrepareMetadata();
    // The red and the blue pixel appear as eight raw bytes. The numbers around them are stored
    // with the lowest byte first, such as the width 2 as 2, 0, 0, 0.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0,   0,   0, 0, 0, 0, 8, 0, 0, 0, 255, 0, 0, 255,
                                    0, 0, 255, 255, 2, 0, 0, 0, 1, 0, 0, 0, 4,   0, 0, 0}),
              std::vector<uint8_t>(block->begin(), block->end()));

    // A destroyed image counts as none.
    DestroyMade();
    // The handler still hands over the same script object, but its native texture is gone. The
    // block shrinks from 32 to 12 bytes: eight bytes of pixels and four each for width, height and
    // format fall away.
    EXPECT_EQ(12, MemoryProfiler::PrepareMetadata()->Length());
    // The handler is a static member and would stay in place after this test, so it is removed
    // here.
    MemoryProfiler::metadataRequested = nullptr;
    s_Image = nullptr;
}
} // namespace

namespace
{
using scripttexture::TextureScriptApiTest;

// Makes each kind of layered texture and counts its images, then asks for sizes the engine refuses
// and checks which message each class raises with.
TEST_F(TextureScriptApiTest, CubeVolumeAndCubeArrayTexturesFromScriptsAndTheirRefusals)
{
    using ZorvaEngine::Experimental::Rendering::TextureCreationFlags;
    // Made: each native texture holds the images it was asked for.
    const struct
    {
        const char* name;
        // The lambdas convert to this pointer type just when their return type matches exactly,
        // which is why each casts its result to the common base class.
        ZorvaEngine::Texture* (*make)();
        int32_t elements;
    } made[] = {
        {"cube map",
         [] {
             // A cube map counts its six faces.
             return static_cast<ZorvaEngine::Texture*>(
                 Tarvik::New<ZorvaEngine::Cubemap>(16, TextureFormat::RGBA32, false));
         },
         6},
        {"volume",
         []
         {
             // A volume counts its depth of 3 as images; width and height play no part.
             return static_cast<ZorvaEngine::Texture*>(
                 Tarvik::New<ZorvaEngine::Texture3D>(8, 4, 3, TextureFormat::RGBA32, false));
         },
         3},
        {"2D array",
         []
         {
             return static_cast<ZorvaEngine::Texture*>(
                 Tarvik::New<ZorvaEngine::Texture2DArray>(8, 4, 5, TextureFormat::RGBA32, false));
         },
         5},
        {"2D array by graphics format",
         []
         {
             // The same class made through the constructor that takes a graphics format in place
             // of a texture format.
             return static_cast<ZorvaEngine::Texture*>(Tarvik::New<ZorvaEngine::Texture2DArray>(
                 8, 8, 2, GraphicsFormat(kFormatRGBA8_UNorm), TextureCreationFlags::None));
         },
         2},
    };
    for (const auto& c : made)
    {
        ZorvaEngine::Texture* texture = Kept(c.make());
        auto* native = static_cast<::Texture*>(texture->GetCachedPtr());
        ASSERT_NE(nullptr, native) << c.name;
        EXPECT_EQ(c.elements, native->GetElementCount()) << c.name;
        EXPECT_TRUE(texture->get_isReadable()) << c.name;
        EXPECT_LE(8, texture->get_width()) << c.name;
    }
    EXPECT_TRUE(Errors().empty());
    // A cube array where the device has them (the test context's OpenGL ES 3.0 has none: refused below).
    if ((GetGraphicsCaps().shaderCaps & kShaderRequireCubeArray) != 0)
    {
        auto* array = Kept(Tarvik::New<ZorvaEngine::CubemapArray>(8, 2, GraphicsFormat(kFormatRGBA8_UNorm),
                                                                  TextureCreationFlags::None));
        ASSERT_NE(nullptr, array->GetCachedPtr());
        // Two cubes of six faces each.
        EXPECT_EQ(12, static_cast<::Texture*>(array->GetCachedPtr())->GetElementCount());
    }

    // Refused by the engine: the shared creation message, or the cube array's own.
    EXPECT_EQ((std::pair<std::string, std::string>("ZorvaException",
                                                   "Failed to create texture because of invalid parameters.")),
              Raised([] { Tarvik::New<ZorvaEngine::Cubemap>(16385, TextureFormat::RGBA32, false); }));
    // Just the width, 32768, is oversized; height and depth are small, so the refusal comes from
    // the width.
    EXPECT_EQ((std::pair<std::string, std::string>("ZorvaException",
                                                   "Failed to create texture because of invalid parameters.")),
              Raised([] { Tarvik::New<ZorvaEngine::Texture3D>(1 << 15, 4, 4, TextureFormat::RGBA32, false); }));
    // Cube arrays and 2D arrays each raise with a text of their own, unlike cube maps and volumes,
    // which share the general one.
    EXPECT_EQ((std::pair<std::string, std::string>(
                  "ZorvaException", "Failed to create cubemap array texture because of invalid parameters.")),
              Raised([] { Tarvik::New<ZorvaEngine::CubemapArray>(1 << 15, 1, TextureFormat::RGBA32, false); }));
    EXPECT_EQ((std::pair<std::string, std::string>(
                  "ZorvaException", "Failed to create 2D array texture because of invalid parameters.")),
              Raised([] { Tarvik::New<ZorvaEngine::Texture2DArray>(1 << 15, 4, 2, TextureFormat::RGBA32, true); }));
}
} // namespace

namespace
{
using scripttexture::TextureScriptApiTest;

// Packs a list with a repeated and an unreadable texture, checks the rectangles returned, and then
// looks at the pixels on the device to see that they match.
TEST_F(TextureScriptApiTest, PackedTexturesDrawInTheirRectanglesAndUnreadableOnesAreLeftOut)
{
    const Color colors[2] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
    Texture2D* sources[2];
    for (int i = 0; i < 2; ++i)
    {
        sources[i] = NewTexture(4, 4);
        auto* texels = Tarvik::Array<Color>::New(16);
        for (int t = 0; t < 16; ++t)
            (*texels)[t] = colors[i];
        sources[i]->SetPixels(texels);
        sources[i]->Apply(false, false);
    }
    Texture2D* locked = NewTexture(4, 4);
    // Makes this texture unreadable, so the packer can't copy its pixels.
    locked->Apply(false, true);
    auto* list = Tarvik::Array<Texture2D*>::New(4);
    (*list)[0] = sources[0];
    (*list)[1] = locked;
    (*list)[2] = sources[0];
    (*list)[3] = sources[1];

    // Starts at a single pixel; packing gives it the size it needs, so the size is read back
    // afterwards.
    Texture2D* atlas = NewTexture(1, 1);
    Tarvik::Array<ZorvaEngine::Rect>* rects = atlas->PackTextures(list, 0, 2048);
    ASSERT_NE(nullptr, rects);
    ASSERT_EQ(4, rects->Length());
    const std::vector<std::string> errors = Errors();
    // One error for the single unreadable entry: the other three are packed without complaint.
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("Texture atlas needs textures to have Readable flag set!"));
    const auto same = [](const ZorvaEngine::Rect& a, const ZorvaEngine::Rect& b)
    { return a.get_x() == b.get_x() && a.get_y() == b.get_y() && a.get_width() == b.get_width(); };
    // The repeated texture is packed once, and both of its entries get the same rectangle.
    EXPECT_TRUE(same((*rects)[0], (*rects)[2]));
    // The unreadable entry keeps its place in the result with an empty rectangle, so the indices
    // still match those of the list.
    EXPECT_TRUE(same((*rects)[1], ZorvaEngine::Rect(0, 0, 0, 0)));
    EXPECT_FALSE(same((*rects)[0], (*rects)[3]));

    // The atlas on the device: each source's colour fills its rectangle.
    ::Texture2D* native = NativeOf(atlas);
    const int32_t width = native->GetDataWidth(), height = native->GetDataHeight();
    native->GetSettings().m_FilterMode = 0;
    native->ApplySettings();
    const std::vector<uint8_t> drawn = DrawAndReadBack(native->GetTextureID(), width, height);
    // Entry 2 repeats the rectangle of entry 0 and entry 1 is empty, so these two cover what was
    // drawn.
    for (int entry : {0, 3})
    {
        const ZorvaEngine::Rect& r = (*rects)[entry];
        const Color& expected = colors[entry == 0 ? 0 : 1];
        // The rectangles are fractions of the atlas. In one 8 pixels wide, an x of 0.5 with a
        // right edge of 1 would cover the columns 4 to 7.
        for (int y = int(r.get_y() * float(height)); y < int(r.get_yMax() * float(height)); ++y)
            for (int x = int(r.get_x() * float(width)); x < int(r.get_xMax() * float(width)); ++x)
            {
                const uint8_t* pixel = &drawn[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // An assertion that stops the test at the first wrong pixel, instead of reporting
                // a whole rectangle of them.
                ASSERT_EQ(uint8_t(expected.r * 255), pixel[0]) << entry << " at " << x << "," << y;
                ASSERT_EQ(uint8_t(expected.g * 255), pixel[1]) << entry << " at " << x << "," << y;
            }
    }

    // A null array packs nothing and answers an empty array.
    Tarvik::Array<ZorvaEngine::Rect>* none = NewTexture(1, 1)->PackTextures(nullptr, 0, 2048, true);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->Length());
}
} // namespace

namespace
{
using scripttexture::TextureScriptApiTest;

// Graphics.CopyTexture through the script class: a negative region is refused with its message and copies
// nothing; a region lands in the destination's readable pixels and on the device.
TEST_F(TextureScriptApiTest, ScriptRegionCopiesRefuseNegativeRegionsAndReachTheDevice)
{
    Texture2D* source = NewTexture(4, 4);
    Texture2D* destination = NewTexture(4, 4);
    auto* red = Tarvik::Array<Color>::New(16);
    auto* blue = Tarvik::Array<Color>::New(16);
    for (int32_t i = 0; i < 16; ++i)
    {
        (*red)[i] = Color(1, 0, 0, 1);
        (*blue)[i] = Color(0, 0, 1, 1);
    }
    source->SetPixels(red);
    // Uploads the pixels, so that both textures hold the same content in CPU memory and on the
    // device before any copy.
    source->Apply();
    destination->SetPixels(blue);
    destination->Apply();
    m_Log->Clear();
    // After the two zeros for the source come its x, y, width and height, here with the width -1;
    // the last two arguments are the destination corner.
    ZorvaEngine::Graphics::CopyTexture(source, 0, 0, 0, 0, -1, 2, destination, 0, 0, 1, 1);
    EXPECT_TRUE(Contains(Errors(), "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, "
                                   "srcY 0, srcWidth -1, srcHeight 2, dstX 1, dstY 1)"));
    auto* unchanged = destination->GetPixels();
    // The destination was pure blue, so any red would mean that part of the copy went through.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, (*unchanged)[i].r) << i;

    // Two by two from the source's corner to (1, 1).
    m_Log->Clear();
    ZorvaEngine::Graphics::CopyTexture(source, 0, 0, 0, 0, 2, 2, destination, 0, 0, 1, 1);
    EXPECT_TRUE(Errors().empty());
    // Read without another Apply: the copy itself has to update the readable pixels as well as the
    // device's texture, which the next line draws.
    auto* copied = destination->GetPixels();
    const std::vector<uint8_t> drawn = DrawAndReadBack(NativeOf(destination)->GetTextureID(), 4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // The region covers the columns 1 and 2 of the rows 1 and 2, that is the indices 5, 6,
            // 9 and 10.
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(inside ? 1.0f : 0.0f, (*copied)[y * 4 + x].r) << x << "," << y;
            const uint8_t* pixel = &drawn[size_t(y * 4 + x) * 4];
            EXPECT_EQ(inside ? 255 : 0, pixel[0]) << x << "," << y;
            // Blue is the opposite of red here, so a pixel that was merely blackened wouldn't pass
            // as untouched.
            EXPECT_EQ(inside ? 0 : 255, pixel[2]) << x << "," << y;
        }
}
} // namespace

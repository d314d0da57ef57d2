// The render texture's descriptor: setters that refuse once the surfaces exist (each with its own message,
// the value kept), the checks of values, and the stored form read back with its sanitising and the older
// format numbers of version 1.

#include "Runtime/Export/Graphics/RenderTextureBindings.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>

namespace
{
// Adds nothing to the OpenGL ES fixture; the separate type gives the setter and script tests their
// own suite name. Textures from New start at 64 x 64, and the unchanged-value rows below depend on
// that size.
class RenderTextureDescriptorTest : public RenderTextureGLESTest
{
};

// Compares raw bytes, so a field added to the descriptor later takes part without a change here.
// Padding, if there is any, is compared too, so this suits a plain struct compared with copies of
// itself.
bool SameDesc(const RenderTextureDesc& a, const RenderTextureDesc& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

struct SetterCase
{
    const char* what; // the message's words
    // A std::function rather than a plain function pointer, because the row for the whole
    // descriptor captures one.
    std::function<void(RenderTexture&)> set;
};

// One created texture goes through all the rows. That works because each row must leave the
// descriptor as it found it, so the order of the rows does not matter.
TEST_F(RenderTextureDescriptorTest, SettersAfterCreationLogTheirRefusalAndKeepTheValue)
{
    // Captured by value in its row below, so the lambda carries its own copy.
    RenderTextureDesc changed;
    changed.width = 32;
    // The first rows ask for values the texture does not hold, such as width 128 against 64 or 4
    // samples against 1. A setter that returns early on an equal value would otherwise log nothing
    // and fail the row.
    const SetterCase cases[] = {
        {"width", [](RenderTexture& t) { t.SetWidth(128); }},
        {"height", [](RenderTexture& t) { t.SetHeight(32); }},
        {"anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(4); }},
        {"volume depth", [](RenderTexture& t) { t.SetVolumeDepth(4); }},
        {"color format", [](RenderTexture& t) { t.SetColorFormat(kFormatRGBA16_SFloat); }},
        {"depth format", [](RenderTexture& t) { t.SetDepthFormat(kDepthFormatNone); }},
        {"dimension", [](RenderTexture& t) { t.SetDimension(kTexDimCube); }},
        {"mipmap mode", [](RenderTexture& t) { t.SetMipMap(true); }},
        {"mipmap generation", [](RenderTexture& t) { t.SetAutoGenerateMips(false); }},
        {"dynamic scaling", [](RenderTexture& t) { t.SetUseDynamicScale(true); }},
        {"bind as Texture2DMS", [](RenderTexture& t) { t.SetBindTextureMS(true); }},
        {"eye texture", [](RenderTexture& t) { t.SetEyeTexture(true); }},
        {"XR usage", [](RenderTexture& t) { t.SetVRUsage(1); }},
        {"allocate color with VR device", [](RenderTexture& t) { t.SetAllocateWithVRDevice(true, false); }},
        {"allocate depth with VR device", [](RenderTexture& t) { t.SetAllocateWithVRDevice(false, true); }},
        {"render texture desc", [changed](RenderTexture& t) { t.SetRenderTextureDesc(changed); }},
        // These four refuse an unchanged value too.
        {"width", [](RenderTexture& t) { t.SetWidth(64); }},
        {"height", [](RenderTexture& t) { t.SetHeight(64); }},
        {"color format", [](RenderTexture& t) { t.SetColorFormat(kFormatRGBA8_UNorm); }},
        {"mipmap mode", [](RenderTexture& t) { t.SetMipMap(false); }},
    };
    RenderTexture& texture = New();
    // The refusals depend on the surfaces existing. Without them the setters would simply take the
    // values, so a failed creation ends the test here.
    ASSERT_TRUE(texture.Create());
    for (const SetterCase& c : cases)
    {
        // A copy, not a reference: a reference into the texture would change along with it and the
        // comparison below could never fail.
        const RenderTextureDesc before = texture.GetRenderTextureDesc();
        // A fresh capture for each row, so the counts below belong to this setter alone.
        LogCapture log;
        c.set(texture);
        // The row's words fill the gap: "width" gives "Setting width of already created render
        // texture is not supported!".
        const std::string message =
            std::string("Setting ") + c.what + " of already created render texture is not supported!";
        EXPECT_EQ(1, log.Count(message)) << c.what;
        // Together with the count above this shows that the refusal is logged once and nothing
        // else is. It has to be an ASSERT because the next line reads entry 0.
        ASSERT_EQ(1u, log.Entries().size()) << c.what;
        EXPECT_EQ(texture.GetInstanceID(), log.Entries()[0].instanceID) << c.what;
        EXPECT_TRUE(SameDesc(before, texture.GetRenderTextureDesc())) << c.what;
    }
    // The descriptor comparison does not look at the texel size, so it is checked apart: the
    // refused SetWidth(128) must not leave 1/128 here.
    EXPECT_EQ(1.0f / 64.0f, texture.GetTexelSizeX());

    // Unchanged values of the other setters pass silently.
    LogCapture log;
    // These setters compare before they refuse, and each call repeats what the texture already
    // holds: one sample, 24-bit depth with stencil, generated mips on, the rest off. Changing one
    // of those defaults would make its call log.
    texture.SetAntiAliasing(1);
    texture.SetDepthFormat(kDepthFormat24Stencil);
    texture.SetAutoGenerateMips(true);
    texture.SetBindTextureMS(false);
    texture.SetAllocateWithVRDevice(false, false);
    EXPECT_TRUE(log.Entries().empty());
}

// The one setter here that is refused only in part: the flag in the descriptor keeps its value
// while the colour format moves between the linear and the sRGB twin.
TEST_F(RenderTextureDescriptorTest, SRGBAfterCreationIsRefusedButTheFormatStillTakesItsTwin)
{
    RenderTexture& texture = New();
    ASSERT_TRUE(texture.Create());
    LogCapture log;
    texture.SetSRGBReadWrite(true);
    EXPECT_EQ(1, log.Count("Setting sRGB mode of already created render texture is not supported!"));
    EXPECT_EQ(kFormatRGBA8_SRGB, texture.GetColorFormat());
    // The flag stays clear, yet the getter on the next line says true, so the getter's answer
    // cannot come from the flag alone; it agrees with the format.
    EXPECT_EQ(0u, texture.GetRenderTextureDesc().flags & kRenderTextureSRGB);
    EXPECT_TRUE(texture.GetSRGBReadWrite());
    // The way back works through the format as well, which returns to its linear twin.
    texture.SetSRGBReadWrite(false);
    EXPECT_EQ(kFormatRGBA8_UNorm, texture.GetColorFormat());
}

// The texture is never created before the rows run, so what is logged comes from the checks of the
// values and not from the refusal after creation.
TEST_F(RenderTextureDescriptorTest, InvalidValuesAreReportedAndIgnored)
{
    RenderTexture& texture = New();
    const struct
    {
        std::function<void(RenderTexture&)> set;
        const char* message;
        // Whether the log entry carries the texture's instance ID. The two format messages are
        // logged without an object, so their entries hold 0.
        bool namesTexture;
    } cases[] = {
        {[](RenderTexture& t) { t.SetAntiAliasing(0); }, "Invalid antiAliasing value (must be at least 1)", true},
        {[](RenderTexture& t) { t.SetAntiAliasing(-4); }, "Invalid antiAliasing value (must be at least 1)", true},
        {[](RenderTexture& t) { t.SetDepthFormat(3); }, "Invalid DepthBufferFormat!", false},
        {[](RenderTexture& t) { t.SetColorFormat(151); }, "Invalid format used to a RenderTexture object", false},
        {[](RenderTexture& t) { t.SetDimension(1); },
         "Setting unsupported RenderTexture dimension 1 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", true},
        {[](RenderTexture& t) { t.SetDimension(7); },
         "Setting unsupported RenderTexture dimension 7 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", true},
    };
    for (const auto& c : cases)
    {
        const RenderTextureDesc before = texture.GetRenderTextureDesc();
        LogCapture log;
        c.set(texture);
        ASSERT_EQ(1u, log.Entries().size()) << c.message;
        // The whole text is compared, including the dimension number printed into it, so rewording
        // a message means changing its row.
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ(c.namesTexture ? texture.GetInstanceID() : 0, log.Entries()[0].instanceID) << c.message;
        EXPECT_TRUE(SameDesc(before, texture.GetRenderTextureDesc())) << c.message;
    }
    // Bind-MS is for 2D and 2D-array textures only; turning it off is accepted everywhere.
    texture.SetDimension(kTexDim3D);
    LogCapture log;
    // The texture is 3D at this point, so the request is reported and the flag stays off.
    texture.SetBindTextureMS(true);
    EXPECT_EQ(1, log.Count("Invalid operation for this texture type"));
    EXPECT_FALSE(texture.GetBindTextureMS());
    texture.SetBindTextureMS(false);
    // The same request succeeds once the texture is a 2D array: the check looks at the dimension
    // held at the time of the call.
    texture.SetDimension(kTexDim2DArray);
    texture.SetBindTextureMS(true);
    EXPECT_TRUE(texture.GetBindTextureMS());
    // Still the single entry from the 3D attempt, so turning the flag off on a 3D texture and
    // turning it on for an array both passed silently.
    EXPECT_EQ(1u, log.Entries().size());
    // A shadow sampling mode only for the shadow-map format.
    texture.SetShadowSamplingMode(0);
    // The texture is not in the shadow-map format, so mode 0 is not taken and the getter keeps
    // giving 2.
    EXPECT_EQ(2, texture.GetShadowSamplingMode());
}

// Passes a descriptor through the script entry point before creation and follows what is stored as
// given and what is derived from it: the format, one flag, the texel size and the mip count.
TEST_F(RenderTextureDescriptorTest, ADescriptorIsCopiedWholeThenCheckedField)
{
    RenderTexture& texture = New();
    RenderTextureDesc desc;
    desc.width = 20;
    desc.height = 10;
    desc.antiAliasing = 2;
    desc.colorFormat = kFormatRGBA8_UNorm;
    desc.depthFormat = kDepthFormat16;
    // Generated mips are left out on purpose of this set: the texture starts with them on, so
    // their absence from the stored flags shows that the old flags are replaced and not merged.
    desc.flags = kRenderTextureMipMap | kRenderTextureSRGB | kRenderTextureKeepMSTextureOnDepth;
    desc.vrUsage = 1;
    texture.SetRenderTextureDescFromScript(desc);
    const RenderTextureDesc& stored = texture.GetRenderTextureDesc();
    EXPECT_EQ(20, stored.width);
    EXPECT_EQ(2, stored.antiAliasing);
    EXPECT_EQ(1, stored.vrUsage);
    // The sRGB request made the format its twin; the texel size and the mips follow the new size.
    EXPECT_EQ(kFormatRGBA8_SRGB, stored.colorFormat);
    // The three requested flags plus the created-from-script one, which the caller did not pass
    // and this entry point adds.
    EXPECT_EQ(kRenderTextureMipMap | kRenderTextureSRGB | kRenderTextureKeepMSTextureOnDepth |
                  kRenderTextureCreatedFromScript,
              stored.flags);
    // Texel sizes are one over the side: 1/20 = 0.05 and 1/10 = 0.1.
    EXPECT_EQ(0.05f, texture.GetTexelSizeX());
    EXPECT_EQ(0.1f, texture.GetTexelSizeY());
    // The larger side is halved, rounding down, until it reaches 1: 20, 10, 5, 2, 1 makes five
    // levels.
    EXPECT_EQ(5, texture.CountMipmaps());
}

// Loading: the stored form read back, then awakened as loaded objects are.
class RenderTextureStoredFormTest : public RenderTextureGLESTest
{
protected:
    // Writes the texture and reads it into a new one through a type tree of the given version; a stored colour
    // format other than 0 replaces the written one (older files held other numbers).
    RenderTexture& ReadBack(RenderTexture& written, uint16_t version = 3, int32_t storedColorFormat = -1)
    {
        // The tree describes the layout of the bytes written below. Both must come from the same
        // object with the same transfer flags, or the reader would look for fields in the wrong
        // places.
        TypeTree tree = transfertest::BuildTree(written, "RenderTexture", TransferFromSerializedFile);
        // The writer produces version 3. When that number rises, this check and the default
        // argument have to follow.
        EXPECT_EQ(3, tree.Nodes()[0].m_Version);
        // Only the version in the tree changes; the bytes keep the current layout. The reader sees
        // an older file by its number, which is enough to choose the older meaning of the colour
        // format.
        tree.Nodes()[0].m_Version = version;
        std::vector<uint8_t> bytes = transfertest::WriteFast(written, TransferFromSerializedFile);
        // Zero is a real number to store, as the version 1 rows do, so a negative value is what
        // means "leave the written one".
        if (storedColorFormat >= 0)
        {
            const RenderTextureDesc& d = written.GetRenderTextureDesc();
            // Five neighbouring 32-bit fields in stored order serve as the search pattern. Four
            // fields come before the colour format, hence the offset of 4 x 4 = 16 bytes below.
            const int32_t fields[5] = {d.width, d.height, d.antiAliasing, d.depthFormat, int32_t(d.colorFormat)};
            const uint8_t* begin = reinterpret_cast<const uint8_t*>(fields);
            // Searching avoids a fixed offset that would shift with any field stored earlier. It
            // takes the first match, so the values need to be distinctive enough not to occur
            // before the descriptor.
            auto at = std::search(bytes.begin(), bytes.end(), begin, begin + sizeof(fields));
            EXPECT_NE(bytes.end(), at);
            // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
            // value, so this test keeps the copy from writing at the end of the buffer.
            if (at != bytes.end())
                std::memcpy(&*(at + 16), &storedColorFormat, 4);
        }
        RenderTexture& read = New();
        transfertest::ReadTolerant(read, "RenderTexture", bytes, tree, TransferFromSerializedFile);
        // Reading fills the fields and the awake call finishes the load, so the callers compare
        // the state after both steps.
        read.AwakeFromLoad(kDidLoadFromDisk);
        return read;
    }
};

TEST_F(RenderTextureStoredFormTest, LoadingSanitisesSizeSamplesAndCubes)
{
    // A cube takes its width for both sides (256 x 128 becomes 256 x 256), samples are held to 1
    // through 32, and sides of 0 or less become 1. The other rows show that valid values pass
    // untouched.
    const struct
    {
        int32_t width, height, samples, dimension;
        int32_t wantWidth, wantHeight, wantSamples;
    } cases[] = {
        {256, 128, 1, kTexDimCube, 256, 256, 1}, {256, 128, 1, kTexDim2D, 256, 128, 1},
        {64, 64, 64, kTexDim2D, 64, 64, 32},     {64, 64, 0, kTexDim2D, 64, 64, 1},
        {0, -3, 8, kTexDim2D, 1, 1, 8},
    };
    for (const auto& c : cases)
    {
        RenderTexture& written = New();
        // Starting from the texture's own descriptor leaves every field outside the row at its
        // usual value.
        RenderTextureDesc desc = written.GetRenderTextureDesc();
        desc.width = c.width;
        desc.height = c.height;
        desc.antiAliasing = c.samples;
        desc.dimension = c.dimension;
        {
            LogCapture quiet; // samples of 0 are reported by the setter the descriptor passes through
            written.SetRenderTextureDesc(desc);
        }
        // The bad sample count must have been stored as given. If the setter had corrected it, the
        // load would have nothing to sanitise and the row would prove nothing.
        ASSERT_EQ(c.samples, written.GetAntiAliasing());
        RenderTexture& read = ReadBack(written);
        EXPECT_EQ(c.wantWidth, read.GetWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(c.wantHeight, read.GetHeight()) << c.width << "x" << c.height;
        EXPECT_EQ(c.wantSamples, read.GetAntiAliasing()) << c.samples;
        EXPECT_EQ(c.dimension, read.GetDimension());
    }
    // A depth format never keeps mips; the flags come back from their own fields.
    RenderTexture& depth = New(32, 32);
    depth.SetColorFormat(kFormatDepthAuto);
    // Mips are on when the texture is written, so their absence after loading comes from the depth
    // format.
    depth.SetMipMap(true);
    // This flag and the next are set away from their defaults, in opposite directions, so a field
    // that was lost or swapped on the way would show.
    depth.SetAutoGenerateMips(false);
    depth.SetUseDynamicScale(true);
    RenderTexture& read = ReadBack(depth);
    EXPECT_EQ(kFormatDepthAuto, read.GetColorFormat());
    EXPECT_FALSE(read.GetMipMap());
    EXPECT_FALSE(read.GetAutoGenerateMips());
    EXPECT_TRUE(read.GetUseDynamicScale());
    EXPECT_EQ(kTexWrapClamp, read.GetSettings().m_WrapU);
}

TEST_F(RenderTextureStoredFormTest, ColourFormatsFollowTheColourSpaceAndVersionOneNumbers)
{
    // With the sRGB flag set, colour space 1 loads the sRGB twin and colour space 0 the linear
    // one; without the flag the linear twin is loaded either way it was stored. The 16-bit float
    // format comes back unchanged even with the flag set.
    const struct
    {
        uint16_t version;
        uint32_t stored;
        bool sRGB;
        int32_t colorSpace;
        uint32_t loaded;
    } cases[] = {
        // Version 1 stored render-texture format numbers: 0 is 8-bit RGBA.
        {1, 0, true, 1, kFormatRGBA8_SRGB},
        {1, 0, true, 0, kFormatRGBA8_UNorm},
        {1, 0, false, 1, kFormatRGBA8_UNorm},
        {3, kFormatRGBA8_UNorm, true, 1, kFormatRGBA8_SRGB},
        {3, kFormatRGBA8_SRGB, true, 0, kFormatRGBA8_UNorm},
        {3, kFormatRGBA8_SRGB, false, 1, kFormatRGBA8_UNorm},
        {3, kFormatRGBA16_SFloat, true, 1, kFormatRGBA16_SFloat},
    };
    for (const auto& c : cases)
    {
        // Declared first in the row, so that both writing and loading run under the row's colour
        // space.
        ColorSpaceScope space(c.colorSpace);
        RenderTexture& written = New();
        RenderTextureDesc desc = written.GetRenderTextureDesc();
        desc.colorFormat = c.stored;
        // The flag is set or cleared outright, so the row does not depend on how a new texture
        // starts.
        desc.flags = c.sRGB ? (desc.flags | kRenderTextureSRGB) : (desc.flags & ~uint32_t(kRenderTextureSRGB));
        written.SetRenderTextureDesc(desc);
        // The row's number is put into the bytes even for version 3, because a descriptor with the
        // sRGB flag may already have changed the format to its twin before it was written.
        RenderTexture& read = ReadBack(written, c.version, int32_t(c.stored));
        EXPECT_EQ(c.loaded, read.GetColorFormat()) << "version " << c.version << " format " << c.stored << " sRGB "
                                                   << c.sRGB << " colour space " << c.colorSpace;
        // The flag keeps its stored value even where the format went the other way, as with sRGB
        // true in colour space 0.
        EXPECT_EQ(c.sRGB, (read.GetRenderTextureDesc().flags & kRenderTextureSRGB) != 0);
    }
}

// The textures are never created here, so the figures are estimates from the settings and not
// sizes of real surfaces.
TEST_F(RenderTextureStoredFormTest, TheMemoryEstimateCountsSlicesMipsDepthAndSamples)
{
    // Each pixel costs 4 bytes of colour plus 4 for 24-bit depth with stencil or 2 for 16-bit
    // depth, times samples and slices: 4 x 64 x 64 x 6 = 98304. Mips add a third: 3 x 16 x 16 x 4
    // = 3072, plus 1024, gives 4096.
    const struct
    {
        int32_t width, height, dimension, depth, samples, depthFormat;
        bool mips;
        size_t bytes;
    } cases[] = {
        {64, 64, kTexDim2D, 1, 1, kDepthFormatNone, false, 64 * 64 * 4},
        {64, 64, kTexDim2D, 1, 1, kDepthFormat24Stencil, false, 64 * 64 * 8},
        {64, 64, kTexDim2D, 1, 4, kDepthFormat16, false, 4 * 64 * 64 * 6},
        {64, 64, kTexDimCube, 1, 1, kDepthFormatNone, false, 6 * 64 * 64 * 4},
        {16, 16, kTexDim3D, 5, 1, kDepthFormatNone, false, 5 * 16 * 16 * 4},
        {16, 16, kTexDim2DArray, 3, 1, kDepthFormatNone, true, 3 * 16 * 16 * 4 + (3 * 16 * 16 * 4) / 3},
    };
    for (const auto& c : cases)
    {
        RenderTexture& texture = New(c.width, c.height);
        texture.SetDimension(c.dimension);
        texture.SetVolumeDepth(c.depth);
        texture.SetAntiAliasing(c.samples);
        texture.SetDepthFormat(c.depthFormat);
        texture.SetMipMap(c.mips);
        EXPECT_EQ(c.bytes, texture.GetRuntimeMemorySize()) << c.dimension << " " << c.samples;
        // Six faces for a cube and one image for a 2D texture; 3D textures and arrays count their
        // volume depth.
        EXPECT_EQ(c.dimension == kTexDimCube ? 6 : c.dimension == kTexDim2D ? 1 : c.depth, texture.GetImageCount());
    }
}
// The script calls: a render texture made for a script object, its size, formats and depth bits, and the
// descriptor passed whole.
TEST_F(RenderTextureDescriptorTest, ScriptCallsReachTheTextureBehindTheScriptObject)
{
    scriptingtest::StartScriptDomain("RenderTextureCalls");
    // The wrapper starts without a native object; the create call below makes one and ties it to
    // the wrapper.
    ScriptingObjectPtr wrapper = scriptingtest::NewWrapper(nullptr);
    RenderTexture_CUSTOM_Internal_Create(wrapper);
    // The cached pointer is untyped, so it goes back to Object first and only then, with a checked
    // cast, to the render texture.
    RenderTexture* texture = dynamic_cast<RenderTexture*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper)));
    ASSERT_NE(nullptr, texture);
    // Not made by New, so it is handed to the fixture's list by hand for TearDown to destroy.
    m_Textures.push_back(texture);
    EXPECT_EQ(texture, RenderTexture::GetFirstListed()) << "woken as made by code";
    EXPECT_EQ(kRenderTextureGenerateMips | kRenderTextureAllowVerticalFlip | kRenderTextureCreatedFromScript,
              texture->GetRenderTextureDesc().flags);

    RenderTexture_CUSTOM_set_width(wrapper, 48);
    RenderTexture_CUSTOM_set_height(wrapper, 24);
    EXPECT_EQ(48, RenderTexture_CUSTOM_get_width(wrapper));
    EXPECT_EQ(24, RenderTexture_CUSTOM_get_height(wrapper));
    EXPECT_EQ(1.0f / 24.0f, texture->GetTexelSizeY());
    RenderTexture_CUSTOM_set_graphicsFormat(wrapper, kFormatRGBA8_UNorm);
    RenderTexture_CUSTOM_SetSRGBReadWrite(wrapper, true);
    EXPECT_EQ(kFormatRGBA8_SRGB, texture->GetColorFormat());

    // Zero bits or fewer mean no depth buffer, 1 to 16 give the 16-bit format and anything above
    // gives 24 bits with stencil. The rows 16 and 17 sit on either side of that step.
    const struct
    {
        int32_t bits, format;
    } depths[] = {{-8, kDepthFormatNone}, {0, kDepthFormatNone},       {1, kDepthFormat16},
                  {16, kDepthFormat16},   {17, kDepthFormat24Stencil}, {32, kDepthFormat24Stencil}};
    for (const auto& d : depths)
    {
        RenderTexture_CUSTOM_set_depth(wrapper, d.bits);
        EXPECT_EQ(d.format, texture->GetDepthFormat()) << d.bits;
    }

    RenderTextureDesc desc;
    RenderTexture_CUSTOM_GetDescriptor_Injected(wrapper, &desc);
    EXPECT_TRUE(SameDesc(texture->GetRenderTextureDesc(), desc));
    desc.width = 20;
    desc.antiAliasing = 2;
    // Cleared so that the check after the call can show the flag being put back whatever the
    // script passes.
    desc.flags &= ~uint32_t(kRenderTextureCreatedFromScript);
    RenderTexture_CUSTOM_SetRenderTextureDescriptor_Injected(wrapper, &desc);
    EXPECT_EQ(20, texture->GetWidth());
    EXPECT_EQ(2, texture->GetAntiAliasing());
    EXPECT_NE(0u, texture->GetRenderTextureDesc().flags & kRenderTextureCreatedFromScript);

    // Once made, the script's setters are refused like the engine's.
    ASSERT_TRUE(texture->Create());
    LogCapture log;
    RenderTexture_CUSTOM_set_width(wrapper, 64);
    // The format is still 24 bits with stencil from the last row of the table, so 16 bits asks for
    // a real change and is refused under the name of the depth format.
    RenderTexture_CUSTOM_set_depth(wrapper, 16);
    EXPECT_EQ(1, log.Count("Setting width of already created render texture is not supported!"));
    EXPECT_EQ(1, log.Count("Setting depth format of already created render texture is not supported!"));
    EXPECT_EQ(20, RenderTexture_CUSTOM_get_width(wrapper));
}
} // namespace

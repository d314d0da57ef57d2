// 2D texture arrays on the OpenGL ES device: the creation checks against the device and their messages, the
// one-block layout, mip rebuilding, the stored form, and a slice sampled on Mesa reading its own colour.

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace shadertest;

class Texture2DArrayGLESTest : public ShaderDrawGLESTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        ShaderDrawGLESTest::TearDown();
    }
    Texture2DArray* New()
    {
        Texture2DArray* array = CreateObjectFromCode<Texture2DArray>();
        m_Objects.push_back(array);
        return array;
    }
    std::vector<Object*> m_Objects;
};

TEST_F(Texture2DArrayGLESTest, CreationChecksSizesAndFormatAgainstTheDevice)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_NE(0u, caps.shaderCaps & kShaderRequire2DArray);
    const uint32_t rgba = kFormatRGBA8_UNorm;
    struct Case
    {
        int32_t width, height, depth;
        uint32_t format;
        bool mips;
        const char* message;
        int32_t mipCount;
    };
    const std::string width = "Texture2DArray has out of range width (got 0 max supported " +
                              std::to_string(caps.maxTextureSize) + ")";
    const std::string height = "Texture2DArray has out of range height (got -2 max supported " +
                               std::to_string(caps.maxTextureSize) + ")";
    const std::string depth = "Texture2DArray has out of range depth (got 0 max supported " +
                              std::to_string(caps.maxTextureArraySlices) + ")";
    const Case cases[] = {
        {0, 4, 1, rgba, false, width.c_str(), 0},
        {4, -2, 1, rgba, false, height.c_str(), 0},
        {4, 4, 0, rgba, false, depth.c_str(), 0},
        {4, 4, 1, 151, false, "Invalid texture format (151) for Texture2DArray", 0},
        {16384, 16384, 2, rgba, false, "Texture2DArray is too large; only support up to 2GB sizes", 0},
        {1, 1, 1, rgba, false, nullptr, 1},
        {256, 64, 2, rgba, true, nullptr, 9},
        {caps.maxTextureSize, 1, 1, kFormatR8_UNorm, false, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Texture2DArray* array = New();
        const bool made = array->InitTexture(c.width, c.height, c.depth, c.format, c.mips);
        EXPECT_EQ(c.message == nullptr, made) << c.width << "x" << c.height << "x" << c.depth;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message)) << c.message;
            EXPECT_EQ(nullptr, array->GetPixelData());
            continue;
        }
        EXPECT_EQ(c.mipCount, array->CountMipmaps());
        EXPECT_EQ(uint64_t(array->GetSliceSize()) * uint64_t(c.depth), array->GetDataSize());
        // New pixels are all 0xFF until written.
        const uint8_t* pixels = array->GetPixelData();
        EXPECT_TRUE(std::all_of(pixels, pixels + array->GetDataSize(), [](uint8_t b) { return b == 0xFF; }));
        EXPECT_FLOAT_EQ(1.0f / float(c.height), array->GetTexelSizeY());
    }
}

TEST_F(Texture2DArrayGLESTest, MipsRebuildPerSliceExceptForCompressedFormats)
{
    Texture2DArray* array = New();
    ASSERT_TRUE(array->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, true));
    const uint32_t slice = array->GetSliceSize();
    // Slice 0 black, slice 1 white at level 0: level 1 follows each.
    std::memset(array->GetPixelData(), 0, 64);
    std::memset(array->GetPixelData() + slice, 255, 64);
    array->RebuildMipMaps();
    EXPECT_EQ(0, array->GetPixelData()[64]);
    EXPECT_EQ(255, array->GetPixelData()[slice + 64]);

    Texture2DArray* compressed = New();
    ASSERT_TRUE(compressed->InitTexture(8, 8, 1, kFormatRGBA_DXT5_UNorm, true));
    std::vector<uint8_t> before(compressed->GetPixelData(), compressed->GetPixelData() + compressed->GetDataSize());
    LogCapture log;
    compressed->RebuildMipMaps();
    EXPECT_EQ(1, log.Count("Rebuilding mipmaps of compressed 2DArray textures is not supported"));
    EXPECT_EQ(before, std::vector<uint8_t>(compressed->GetPixelData(),
                                           compressed->GetPixelData() + compressed->GetDataSize()));
}

TEST_F(Texture2DArrayGLESTest, TheStoredFormComesBackAndAnEmptyOneIsNeverUploaded)
{
    Texture2DArray* array = New();
    ASSERT_TRUE(array->InitTexture(4, 2, 3, kFormatRGBA8_UNorm, false));
    for (uint32_t i = 0; i < array->GetDataSize(); ++i)
        array->GetPixelData()[i] = uint8_t(i);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*array, bytes);

    Texture2DArray* loaded = New();
    MemoryCacheReader cache(bytes);
    ASSERT_EQ(bytes.size(), ReadObjectFast(*loaded, cache, 0, bytes.size()));
    EXPECT_EQ(4, loaded->GetDataWidth());
    EXPECT_EQ(2, loaded->GetDataHeight());
    EXPECT_EQ(3, loaded->GetDepth());
    EXPECT_EQ(array->GetSliceSize(), loaded->GetSliceSize());
    ASSERT_EQ(array->GetDataSize(), loaded->GetDataSize());
    EXPECT_EQ(0, std::memcmp(array->GetPixelData(), loaded->GetPixelData(), array->GetDataSize()));
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(loaded->IsUploaded());

    // Stored with no data: slice size 0, nothing to upload.
    Texture2DArray* empty = New();
    dynamic_array<uint8_t> none(kMemTempAlloc);
    WriteObjectToArray(*empty, none);
    Texture2DArray* read = New();
    MemoryCacheReader emptyCache(none);
    ASSERT_EQ(none.size(), ReadObjectFast(*read, emptyCache, 0, none.size()));
    EXPECT_EQ(0u, read->GetSliceSize());
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(read->IsUploaded());
}

TEST_F(Texture2DArrayGLESTest, EachSliceSamplesAsItsOwnColour)
{
    Texture2DArray* array = New();
    ASSERT_TRUE(array->InitTexture(2, 2, 3, kFormatRGBA8_UNorm, false));
    const uint8_t colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int slice = 0; slice < 3; ++slice)
        for (int texel = 0; texel < 4; ++texel)
            std::memcpy(array->GetPixelData() + slice * array->GetSliceSize() + texel * 4, colours[slice], 4);
    array->GetSettings().m_FilterMode = 0;
    array->Apply(false);
    ASSERT_TRUE(array->IsUploaded());

    ShaderSourceFolder sources;
    for (int slice = 0; slice < 3; ++slice)
    {
        const std::string glsl = std::string("#ifdef VERTEX\n"
                                             "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                                             "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * "
                                             "in_POSITION0); }\n"
                                             "#endif\n"
                                             "#ifdef FRAGMENT\n"
                                             "uniform highp sampler2DArray _Slices;\n"
                                             "ZORVA_FRAGMENT_OUTPUT\n"
                                             "void main() { ZORVA_FRAG_COLOR = texture(_Slices, vec3(0.5, 0.5, ") +
                                 std::to_string(slice) + ".0)); }\n#endif\n";
        sources.Glsl("slice.glsl", glsl);
        Shader* shader = LoadBuilt(sources.Build("shader Test/Slice\nproperty _Slices texture grey 5\nsubshader\n"
                                                 "pass\ncull 0\nztest 8\nzwrite 0\nvariant slice.glsl\n"));
        m_Objects.push_back(shader);
        ShaderPropertySheet* sheet = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
        sheet->SetTextureWithID(GetPropertyID("_Slices"), array->GetTextureID(), kTexDim2DArray, 0);
        UseMaterial(sheet);
        DrawWith(*shader->GetShaderImpl()->GetActiveSubShader().GetPass(0), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        const Pixel pixel = Capture();
        EXPECT_EQ((Pixel{colours[slice][0], colours[slice][1], colours[slice][2], 255}), pixel) << "slice " << slice;
    }
}
} // namespace

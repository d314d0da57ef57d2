// The shader asset's stored form: the platform blob it keeps, the fast passes and the refused copy.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstring>
#include <memory>

namespace
{
using namespace shadertest;

// A fixture whose real device (a recording one) runs the given renderer.
class ShaderAssetTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Sources.Glsl("solid.glsl", SolidGlsl("1.0, 1.0, 1.0, 1.0"));
    }
    void TearDown() override
    {
        SetRealGfxDevice(m_PreviousReal);
        m_Device.reset();
        EngineTest::TearDown();
    }
    void UseRenderer(GfxDeviceRenderer renderer)
    {
        if (m_Device == nullptr)
            m_PreviousReal = GetUncheckedRealGfxDevice();
        m_Device.reset(new RecordingGfxDevice(renderer));
        SetRealGfxDevice(m_Device.get());
    }
    // A shader's stored bytes whose blob table holds one entry per platform, entry i decompressing to
    // WriteShaderPlatformBlob({{i + 1}}) (so the entries can be told apart).
    std::vector<uint8_t> StoredWithPlatforms(const std::vector<uint32_t>& platforms, bool emptySecond = false)
    {
        BuiltShader built = m_Sources.Build("shader Blobbed\nsubshader\npass\n");
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blobs;
        for (size_t i = 0; i < platforms.size(); ++i)
            blobs.emplace_back(platforms[i], WriteShaderPlatformBlob({{uint8_t(i + 1), 7, 7, 7}}));
        built.blobs = CompressShaderPlatformBlobs(blobs);
        if (emptySecond)
            built.blobs.decompressedLengths[1] = 0;
        const std::vector<uint8_t> bytes = StoredBytes(built);
        DeleteObjectAndUnregister(built.shader);
        return bytes;
    }
    // The first byte of the first entry of the shader's blob; 0 without one.
    static uint8_t EntryMark(const Shader& shader)
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        return shader.GetSubProgramBlob(0, data, size) && size > 0 ? data[0] : 0;
    }

    ShaderSourceFolder m_Sources;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(ShaderAssetTest, PlatformChoiceTakesTheDevicesEntryOrTheFirst)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        uint8_t entry;
        int missingMessages;
    };
    // Platforms (14, 5): Metal is entry 0, OpenGL ES 2 (platform 5) entry 1; OpenGL ES 3 (platform 9) is
    // missing and takes entry 0 with the error; the null device takes entry 0 silently.
    const Case cases[] = {{kGfxRendererMetal, 1, 0},
                          {kGfxRendererOpenGLES20, 2, 0},
                          {kGfxRendererOpenGLES3x, 1, 1},
                          {kGfxRendererNull, 1, 0}};
    const std::vector<uint8_t> bytes = StoredWithPlatforms({14, 5});
    for (const Case& c : cases)
    {
        UseRenderer(c.renderer);
        LogCapture log;
        Shader* shader = LoadShader(bytes, false);
        EXPECT_EQ(c.entry, EntryMark(*shader)) << c.renderer;
        EXPECT_EQ(c.missingMessages, log.Count("Desired shader compiler platform 9 is not available in shader blob"))
            << c.renderer;
        EXPECT_EQ(c.missingMessages, log.Count("Desired shader compiler platform")) << c.renderer;
        DeleteObjectAndUnregister(shader);
    }
}

TEST_F(ShaderAssetTest, EntriesOfLengthZeroOrOutsideTheBlobLeaveNoBlob)
{
    UseRenderer(kGfxRendererOpenGLES20);
    Shader* shader = LoadShader(StoredWithPlatforms({14, 5}, true), false);
    EXPECT_TRUE(shader->GetDecompressedBlob().empty());
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    uint32_t size = 1;
    EXPECT_FALSE(shader->GetSubProgramBlob(0, data, size));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, size);
    DeleteObjectAndUnregister(shader);

    // The four lists disagree in length: the shortest bounds the entries, so entry 1 is not read.
    BuiltShader built = m_Sources.Build("shader Short\nsubshader\npass\n");
    built.blobs = CompressShaderPlatformBlobs(
        {{14, WriteShaderPlatformBlob({{1}})}, {5, WriteShaderPlatformBlob({{2}})}});
    built.blobs.offsets.pop_back();
    shader = LoadBuilt(built);
    EXPECT_TRUE(shader->GetDecompressedBlob().empty());
    DeleteObjectAndUnregister(shader);

    // A compressed range reaching past the blob decompresses nothing.
    built = m_Sources.Build("shader Past\nsubshader\npass\n");
    built.blobs = CompressShaderPlatformBlobs({{5, WriteShaderPlatformBlob({{3}})}});
    built.blobs.compressedLengths[0] += 1;
    shader = LoadShader(StoredBytes(built), false);
    DeleteObjectAndUnregister(built.shader);
    EXPECT_TRUE(shader->GetDecompressedBlob().empty());
    DeleteObjectAndUnregister(shader);

    // Bytes that do not decompress to the stated length are dropped, not read as an entry table.
    built = m_Sources.Build("shader Corrupt\nsubshader\npass\n");
    built.blobs = CompressShaderPlatformBlobs({{5, WriteShaderPlatformBlob({{4, 4, 4, 4, 4, 4, 4, 4}})}});
    built.blobs.decompressedLengths[0] += 8;
    shader = LoadShader(StoredBytes(built), false);
    DeleteObjectAndUnregister(built.shader);
    EXPECT_TRUE(shader->GetDecompressedBlob().empty());
    DeleteObjectAndUnregister(shader);
}

TEST_F(ShaderAssetTest, BlobEntriesReachingPastTheBlobAreRefused)
{
    UseRenderer(kGfxRendererOpenGLES3x);
    // Entry 0 lies inside; entry 1 claims 100 bytes at offset 20 of a 28-byte blob; entry 2 is not listed.
    std::vector<uint8_t> blob = WriteShaderPlatformBlob({{9, 9, 9, 9}, {8, 8, 8, 8}});
    const uint32_t tooLong = 100;
    std::memcpy(blob.data() + 16, &tooLong, 4);
    BuiltShader built = m_Sources.Build("shader Entries\nsubshader\npass\n");
    built.blobs = CompressShaderPlatformBlobs({{9, blob}});
    Shader* shader = LoadShader(StoredBytes(built), false);
    DeleteObjectAndUnregister(built.shader);
    ASSERT_EQ(blob.size(), shader->GetDecompressedBlob().size());
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(shader->GetSubProgramBlob(0, data, size));
    EXPECT_EQ(4u, size);
    EXPECT_EQ(9, data[0]);
    for (uint32_t index : {1u, 2u})
    {
        EXPECT_FALSE(shader->GetSubProgramBlob(index, data, size)) << index;
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(0u, size);
    }
    DeleteObjectAndUnregister(shader);

    // A variant whose entry reaches past the blob is reported as missing its binary data, not read.
    built = m_Sources.Build("shader Overlong\nsubshader\npass\nvariant solid.glsl\n");
    std::vector<uint8_t> overlong = WriteShaderPlatformBlob({{1, 2, 3, 4}});
    std::memcpy(overlong.data() + 8, &tooLong, 4);
    built.blobs = CompressShaderPlatformBlobs({{9, overlong}});
    LogCapture log;
    shader = LoadShader(StoredBytes(built));
    DeleteObjectAndUnregister(built.shader);
    // The vertex and the fragment program each report it.
    EXPECT_EQ(2, log.Count("Failed to find expected binary shader data in 'Overlong'."));
    EXPECT_EQ(0, log.Count("Failed to load GpuProgram from binary shader data"));
    DeleteObjectAndUnregister(shader);
}

TEST_F(ShaderAssetTest, FastPassesKeepTheBlobWithoutPlatformsWriteBakedAndNoPrograms)
{
    UseRenderer(kGfxRendererOpenGLES3x);
    Shader* shader = LoadShader(StoredWithPlatforms({9}), false);
    ASSERT_EQ(1, EntryMark(*shader));
    // Read again from bytes whose platform list is empty: the blob stays as it was.
    BuiltShader plain = m_Sources.Build("shader Plain\nsubshader\npass\n");
    plain.shader->SetBaked(false);
    const std::vector<uint8_t> written = transfertest::WriteFast(*plain.shader);
    transfertest::ReadFast(*shader, written);
    EXPECT_EQ(1, EntryMark(*shader));
    EXPECT_TRUE(shader->IsBaked());
    // The written blob section is five zero counts, followed by the empty dependency and texture lists and
    // the baked byte, written as 1 although the shader is not baked.
    ASSERT_GE(written.size(), 32u);
    const uint8_t tail[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(tail, written.data() + written.size() - 32, 32));
    DeleteObjectAndUnregister(plain.shader);
    DeleteObjectAndUnregister(shader);
}

TEST_F(ShaderAssetTest, CopyingAParsedShaderLogsOnceAndTheCopyUsesTheErrorShader)
{
    BuiltShader built = m_Sources.Build("shader Cloned\nsubshader\npass\ncull 0\nvariant solid.glsl\n");
    Shader* shader = LoadBuilt(built);
    ASSERT_EQ(nullptr, shader->GetParsedForm());
    LogCapture log;
    const std::vector<uint8_t> first = transfertest::WriteFast(*shader);
    const std::vector<uint8_t> second = transfertest::WriteFast(*shader);
    EXPECT_EQ(1, log.Count("Trying to clone shader (Cloned) at runtime.\nAs we unload shader source data after "
                           "loading it, we cannot create a copy, so error shader will be used instead."));
    EXPECT_EQ(first, second);
    Shader* copy = LoadShader(first);
    EXPECT_FALSE(copy->IsSupported());
    EXPECT_EQ(Shader::GetErrorShaderImpl(), copy->GetShaderImpl());
    // The copy's parsed form was empty: it has no name of its own either.
    EXPECT_NE(std::string::npos, log.Console().find("WARNING: Shader Unsupported: '' - Setting to default shader.\n"));
    DeleteObjectAndUnregister(copy);
    DeleteObjectAndUnregister(shader);
}

// Stored name tables with a name twice keep the first index, in both readers.
struct StoredNameTable
{
    std::multimap<core::string, int32_t> m_NameIndices;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndices, "m_NameIndices");
    }
};

TEST_F(ShaderAssetTest, NameTablesKeepTheFirstIndexOfANameAndPassesOfOtherKindsAreCarried)
{
    StoredNameTable stored;
    stored.m_NameIndices.emplace(core::string("_MainTex"), 0);
    stored.m_NameIndices.emplace(core::string("_MainTex"), 5);
    const std::vector<uint8_t> names = transfertest::WriteFast(stored);
    SerializedPass tolerant;
    tolerant.m_NameIndices[core::string("_Old")] = 3;
    transfertest::ReadTolerant(tolerant, "SerializedPass", names, transfertest::BuildTree(stored, "SerializedPass"));
    ASSERT_EQ(1u, tolerant.m_NameIndices.size());
    EXPECT_EQ(0, tolerant.m_NameIndices[core::string("_MainTex")]);

    // The fast reader: the same table in front of the rest of a pass of kind 3.
    SerializedPass kind3;
    kind3.m_Type = 3;
    kind3.m_UseName = "Kept/Name";
    std::vector<uint8_t> bytes = transfertest::WriteFast(kind3);
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    bytes.insert(bytes.begin(), names.begin(), names.end());
    SerializedPass fast;
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(fast, bytes));
    ASSERT_EQ(1u, fast.m_NameIndices.size());
    EXPECT_EQ(0, fast.m_NameIndices[core::string("_MainTex")]);
    EXPECT_EQ(3, fast.m_Type);
    EXPECT_EQ(core::string("Kept/Name"), fast.m_UseName);

    // The builder skips it: the sub-shader keeps its normal pass only.
    BuiltShader built = m_Sources.Build("shader Kinds\nsubshader\npass Normal\nvariant solid.glsl\npass Other\n");
    built.shader->GetParsedForm()->m_SubShaders[0].m_Passes[1].m_Type = 3;
    Shader* shader = LoadBuilt(built);
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_EQ(1, shader->GetShaderImpl()->GetSubShader(0).GetPassCount());
    EXPECT_EQ(core::string("Normal"), shader->GetShaderImpl()->GetSubShader(0).GetPass(0)->GetName());
    DeleteObjectAndUnregister(shader);
}

TEST_F(ShaderAssetTest, NameIsTheParsedNameUntilParsedThenTheCopiedOne)
{
    BuiltShader built = m_Sources.Build("shader Parsed/Name\nsubshader\npass\n");
    Shader& shader = *built.shader;
    shader.SetName("Own");
    EXPECT_STREQ("Parsed/Name", shader.GetName());
    shader.GetParsedForm()->m_Name.clear();
    EXPECT_STREQ("Own", shader.GetName());
    DeleteObjectAndUnregister(built.shader);
}
} // namespace

// Metal GPU programs from their blobs: the header layouts, blobs that do not hold what their header says, the
// compile options and remap defines, one function per remap key, the tessellation settings of vertex programs,
// and failures that leave a program unsupported.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

namespace
{
// Creates GPU programs from blobs built in memory and checks what they take from the header, the
// shader text and the compiled library. Creating a program already compiles its function without
// remapping; GetFunction compiles further ones by remap key and keeps those that succeed. Blobs
// that cannot be read give a program without source, while compile and lookup failures give an
// unsupported one. Compiled texts are seen through the call recorder, which must be active before
// the library is created.
constexpr const char* kPatchSource = R"(
#include <metal_stdlib>
using namespace metal;
struct ControlPoint
{
    float3 position [[attribute(0)]];
    float2 uv [[attribute(1)]];
};
struct PatchIn
{
    patch_control_point<ControlPoint> points;
    float4 color [[attribute(2)]];
};
[[patch(triangle, 3)]] vertex float4 patchVertex(PatchIn in [[stage_in]])
{
    return float4(0.0);
}
kernel void patchKernel(device float* factors [[buffer(0)]], uint index [[thread_position_in_grid]])
{
    factors[index] = 1.0;
}
)";

// The first bytes of each library text the layer was asked to compile.
std::vector<std::string> CompiledTexts()
{
    std::vector<std::string> texts;
    // Only finds calls made while a recording with this selector is active. The recorder keeps the
    // first 64 characters of a text, so callers compare with prefixes of that length.
    for (const MTLRecordedCall& call : MTLRecorder::CallsTo("newLibraryWithSource:options:error:"))
        texts.push_back(call.arguments[0].text);
    return texts;
}

TEST_F(MetalDrawTest, BlobHeadersAreReadByTheirLayoutAndVersion)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        uint32_t nameOffset, version, kernelBase;
        int32_t maxFactor;
    };
    std::vector<uint8_t> legacy;
    {
        // Word 0 is the source offset; the name starts at 4.
        const std::string name = "drawFragment";
        // For this name of 12 characters that is 4 + 12 + 1 = 17; the 1 is the terminating zero.
        const uint32_t sourceOffset = 4 + uint32_t(name.size()) + 1;
        legacy.resize(4);
        std::memcpy(legacy.data(), &sourceOffset, 4);
        legacy.insert(legacy.end(), name.begin(), name.end());
        legacy.push_back(0);
        // Appended without a terminator, so the source runs to the end of the blob.
        legacy.insert(legacy.end(), kMetalDrawFragmentSource,
                      kMetalDrawFragmentSource + std::strlen(kMetalDrawFragmentSource));
    }
    // The name follows the header directly, so its offset shows the header's size: 32 bytes in
    // version 1, and 36 in version 2, which adds the kernel base at 32. The legacy layout has
    // neither version nor tessellation values, and they read as 0.
    const std::vector<Case> cases = {
        {"legacy", legacy, 4, 0, 0, 0},
        {"version 1 has no kernel base", MakeMetalProgramBlob("drawFragment", kMetalDrawFragmentSource, 1, 6, 4, 0), 32,
         1, 0, 6},
        {"version 2 reads it at 32", MakeMetalProgramBlob("drawFragment", kMetalDrawFragmentSource, 2, 6, 4, 9), 36, 2,
         9, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GpuProgramMetal* program = static_cast<GpuProgramMetal*>(MakeProgram(kGpuProgramMetalFS, c.blob));
        ASSERT_NE(nullptr, program);
        EXPECT_TRUE(program->IsSupported());
        // Holds for the legacy blob too, whose first word is an offset: the program fills in the
        // header it did not find.
        EXPECT_EQ(kMetalProgramMagic, program->headerMagic);
        EXPECT_EQ(c.nameOffset, program->entryNameOffset);
        EXPECT_EQ(c.version, program->formatVersion);
        EXPECT_EQ(c.kernelBase, program->patchKernelBufferBase);
        EXPECT_EQ(c.maxFactor, program->maxTessellationFactor);
        EXPECT_EQ("drawFragment", std::string(program->GetEntryName().c_str()));
        EXPECT_EQ(std::string(kMetalDrawFragmentSource), std::string(program->GetSource().c_str()));
    }
}

TEST_F(MetalDrawTest, ABlobThatDoesNotHoldItsHeaderNameOrSourceGivesAProgramWithoutSource)
{
    // A version 2 blob, the starting point that each broken one changes in a single respect.
    const std::vector<uint8_t> good = MakeMetalProgramBlob("drawFragment", kMetalDrawFragmentSource);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
    };
    std::vector<uint8_t> nameOutside = good;
    const uint32_t far = uint32_t(good.size()) + 100;
    // Word 4 is the offset of the name and word 12, changed below, that of the source. Both are
    // pointed 100 bytes past the end.
    std::memcpy(nameOutside.data() + 4, &far, 4);
    std::vector<uint8_t> sourceOutside = good;
    std::memcpy(sourceOutside.data() + 12, &far, 4);
    // Keeps the 36 bytes of the header and five characters of the name, so the name begins inside
    // the blob but has no terminating zero.
    std::vector<uint8_t> unterminated(good.begin(), good.begin() + 36 + 5);
    const uint32_t atEnd = uint32_t(unterminated.size());
    // The source offset is moved to the end, 41, so that it is not out of range and the
    // unterminated name is the only thing wrong.
    std::memcpy(unterminated.data() + 12, &atEnd, 4);
    // 33 bytes would be enough for a version 1 header but not for the 36 of version 2; 20 bytes
    // are too few for either.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"shorter than the version 2 header", std::vector<uint8_t>(good.begin(), good.begin() + 33)},
        {"shorter than any header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"name outside", nameOutside},
        {"source outside", sourceOutside},
        {"name without its end", unterminated},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made directly and not through the fixture, so the test deletes it itself. Even an
        // unreadable blob gives an object, not null.
        GpuProgramMetal* program = CreateGpuProgramMetal(kGpuProgramMetalFS, c.blob.data(), c.blob.size());
        EXPECT_FALSE(program->HasSource());
        EXPECT_EQ(nullptr, program->GetFunction(kMetalNoRemapKey));
        delete program;
    }
    // The vertex type with an empty blob is the placeholder without code.
    GpuProgram* dummy = MakeProgram(kGpuProgramMetalVS, {});
    EXPECT_NE(nullptr, dynamic_cast<GpuProgramDummyMetal*>(dummy));
    // A program type of another graphics API gives null, even with a good blob.
    EXPECT_EQ(nullptr, MakeProgram(kGpuProgramGLES3, good));
}

TEST_F(MetalDrawTest, FastMathAndRemapDefinesFollowTheTextAndTheKey)
{
    const std::string plain = kMetalDrawFragmentSource;
    // To the compiler this line is an ordinary comment; the library code looks for it in the text
    // and turns fast math off.
    const std::string commented = "// ZORVA_DISABLE_FASTMATH\n" + plain;
    StrongRef<MTLLibrary> fast =
        StrongRef<MTLLibrary>::Adopt(CreateMetalLibrary(plain.c_str(), plain.size(), kMetalNoRemapKey));
    StrongRef<MTLLibrary> precise =
        StrongRef<MTLLibrary>::Adopt(CreateMetalLibrary(commented.c_str(), commented.size(), kMetalNoRemapKey));
    ASSERT_TRUE(fast && precise);
    EXPECT_TRUE(fast->FastMathEnabled());
    EXPECT_FALSE(precise->FastMathEnabled());

    struct Case
    {
        uint64_t key;
        const char* prefix; // of the text compiled; null: the source unchanged
    };
    const Case cases[] = {
        {kMetalNoRemapKey, nullptr},
        {0x1111111111111111ull, "#define XLT_REMAP_I {1,1,1,1,1,1,1,1}\n#define XLT_REMAP_O {1,1,1"},
        {0x0123456776543210ull, "#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {7,6,5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A recording per case, so each one sees just its own compile.
        MetalRecording recording(MTLRecorder::Selectors({"newLibraryWithSource:options:error:"}));
        StrongRef<MTLLibrary> library =
            StrongRef<MTLLibrary>::Adopt(CreateMetalLibrary(plain.c_str(), plain.size(), c.key));
        ASSERT_TRUE(library);
        const std::vector<std::string> texts = CompiledTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(c.prefix != nullptr ? std::string(c.prefix) : plain.substr(0, 64), texts[0]);
    }
}

TEST_F(MetalDrawTest, AFragmentProgramCompilesOncePerRemapKey)
{
    GpuProgramMetal* program = MakeFragmentProgram();
    // The one compile was done when the program was created, for the key without remapping.
    ASSERT_EQ(1u, program->GetCompileCount());
    // The lower half ends in 7, 6 instead of 6, 7, so the key swaps the last two outputs and needs
    // a function of its own.
    const uint64_t other = 0x0123456701234576ull;
    MTLFunction* first = program->GetFunction(kMetalNoRemapKey);
    MTLFunction* second = program->GetFunction(other);
    EXPECT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // The repeated request returns the same function, and the count below stays at 2.
    EXPECT_EQ(second, program->GetFunction(other));
    EXPECT_EQ(2u, program->GetCompileCount());
    EXPECT_EQ(2u, program->GetCachedFunctionCount());
}

TEST_F(MetalDrawTest, AVertexFunctionWithPatchesTakesItsTessellationSettings)
{
    struct Case
    {
        uint32_t maxFactor, perGroup;
        int32_t expectedFactor;
        uint32_t expectedPerGroup;
    };
    // Zero means not given and becomes 64 for the factor and 10 for the patches per group. A
    // factor of 15 is raised to 16; 64 and 4 are kept.
    const Case cases[] = {{0, 0, 64, 10}, {15, 0, 16, 10}, {64, 4, 64, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxFactor);
        GpuProgramMetal* program = static_cast<GpuProgramMetal*>(MakeProgram(
            kGpuProgramMetalVS, MakeMetalProgramBlob("patchVertex", kPatchSource, 2, c.maxFactor, c.perGroup)));
        ASSERT_TRUE(program->IsSupported());
        // Patch type and control point count come from the patch attribute of the compiled
        // function, not from the blob.
        EXPECT_EQ(uint64_t(MTLPatchTypeTriangle), program->patchType);
        EXPECT_EQ(3, program->patchControlPointCount);
        EXPECT_EQ(c.expectedPerGroup, program->patchesPerThreadgroup);
        EXPECT_EQ(c.expectedFactor, program->maxTessellationFactor);
        // The blob names only the vertex function; the kernel is found in the same library.
        EXPECT_NE(nullptr, program->GetPatchKernel());
        EXPECT_EQ(1u, program->tessellationFactorStepFunction);
    }
    // Without tessellation support the settings stay as the blob gave them.
    MTLDeviceFacts facts;
    facts.featureSets = {0, 1, 2, 3, 4, 5, 6};
    // Starts a device with these facts. The program is made after that, because the settings are
    // worked out while it is created.
    Start(facts);
    GpuProgramMetal* program = static_cast<GpuProgramMetal*>(
        MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("patchVertex", kPatchSource, 2, 15, 0)));
    EXPECT_EQ(0u, program->patchType);
    // The same 15 became 16 above, so the adjustment is part of the tessellation set-up that is
    // skipped here.
    EXPECT_EQ(15, program->maxTessellationFactor);
}

TEST_F(MetalDrawTest, AMissingEntryPointIsReportedOnEveryRequestAndACompileFailureLeavesTheProgramUnsupported)
{
    LogCapture capture;
    GpuProgramMetal* missing = static_cast<GpuProgramMetal*>(
        MakeProgram(kGpuProgramMetalFS, MakeMetalProgramBlob("noSuchFunction", kMetalDrawFragmentSource)));
    // Creation already asks for the function once, which accounts for the first of the two
    // messages.
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_EQ(nullptr, missing->GetFunction(kMetalNoRemapKey));
    const std::string message = "Metal: Failed to get shader entry point 'noSuchFunction'\n";
    const std::string console = capture.Console();
    size_t count = 0;
    // Counts the message by searching on from just after the start of the last match.
    for (size_t at = console.find(message); at != std::string::npos; at = console.find(message, at + 1))
        ++count;
    EXPECT_EQ(2u, count);
    // A failed lookup is not stored, so each request tries again and reports again; a stored null
    // would have ended the messages after the first.
    EXPECT_EQ(0u, missing->GetCachedFunctionCount());

    // The directive stops the compile, so the failure comes from the library and not from a
    // missing function name.
    const std::string broken = std::string("#error broken\n") + kMetalDrawFragmentSource;
    GpuProgramMetal* failing =
        static_cast<GpuProgramMetal*>(MakeProgram(kGpuProgramMetalFS, MakeMetalProgramBlob("drawFragment", broken)));
    EXPECT_FALSE(failing->IsSupported());
    // The error and then the text, line by line.
    EXPECT_NE(std::string::npos, capture.Console().find("#error broken"));
}
} // namespace

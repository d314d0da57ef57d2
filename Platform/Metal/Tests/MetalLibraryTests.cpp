/*
 * Checks how shader source becomes functions and how pipelines take those functions. The first
 * tests call MTLParseLibrarySource directly and read the declarations it lists: stage, patch kind,
 * stage inputs, arguments with their sizes. Later ones go through a device, so source passes from
 * newLibraryWithSource to newFunctionWithName and on to pipeline creation, where an error object
 * carries the reason for a refusal. The expectations are tied to the shader texts, here and in the
 * test environment header, so a change of a struct, an attribute number or the function order
 * there must be followed here.
 */
#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

namespace
{
// The text gathers what a parser can trip on: a comment that reads like a function, attribute
// numbers with gaps (0, 3, 5), a struct nested as an array, and the patch attribute on the line
// before its function. The sizes and positions expected below are worked out from it.
constexpr const char* kTessellationSource = R"(
#include <metal_stdlib>
using namespace metal;
// A comment naming vertex float4 fake(int) is no function.
struct ControlPoint
{
    float3 position [[attribute(0)]];
    half2 uv [[attribute(3)]];
    packed_float3 normal [[attribute(5)]];
};
struct Patch
{
    float4 factors;
    float3x3 frame;
    ControlPoint points[2];
};
[[patch(quad, 4)]]
vertex float4 patchVertex(patch_control_point<ControlPoint> points [[stage_in]],
                          constant Patch& patch [[buffer(2)]], device float4* feedback [[buffer(3)]],
                          texture2d<float, access::write> written [[texture(1)]], sampler linear [[sampler(0)]])
{
    return float4(0.0);
}
kernel void patchKernel(const device float* input [[buffer(0)]], device atomic_uint& counter [[buffer(1)]])
{
}
)";

// The result points into the vector passed in, so it holds while that vector lives and is not
// changed. An unknown name gives null, which the callers assert on before reading.
const MTLFunctionDeclaration* FindFunction(const std::vector<MTLFunctionDeclaration>& functions, const char* name)
{
    for (const MTLFunctionDeclaration& function : functions)
        if (function.name == name)
            return &function;
    return nullptr;
}

TEST(MetalLibrary, SourcesListTheirFunctionsWithStageInputsPatchesAndArguments)
{
    std::vector<MTLFunctionDeclaration> functions;
    std::string error;
    ASSERT_TRUE(MTLParseLibrarySource(kTessellationSource, functions, error)) << error;
    // The two are patchVertex and patchKernel; the function named in the source's comment must not
    // make a third.
    ASSERT_EQ(2u, functions.size());

    const MTLFunctionDeclaration* vertex = FindFunction(functions, "patchVertex");
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(MTLFunctionTypeVertex, vertex->functionType);
    EXPECT_EQ(MTLPatchTypeQuad, vertex->patchType);
    EXPECT_EQ(4u, vertex->patchControlPointCount);
    EXPECT_TRUE(vertex->hasStageInput);
    ASSERT_EQ(3u, vertex->stageInputs.size());
    EXPECT_EQ("position", vertex->stageInputs[0].name);
    EXPECT_EQ(0u, vertex->stageInputs[0].attributeIndex);
    EXPECT_EQ(MTLDataTypeFloat3, vertex->stageInputs[0].type);
    EXPECT_EQ(3u, vertex->stageInputs[1].attributeIndex);
    EXPECT_EQ(MTLDataTypeHalf2, vertex->stageInputs[1].type);
    EXPECT_EQ(MTLDataTypeFloat3, vertex->stageInputs[2].type);

    // The stage_in parameter is not counted among the arguments, which leaves patch, feedback,
    // written and linear in the order they are declared.
    ASSERT_EQ(4u, vertex->arguments.size());
    // float4 (16) + float3x3 (48) + two control points of float3 (16), half2 (4) and packed_float3 (12).
    EXPECT_EQ(MTLArgumentDeclaration::kBuffer, vertex->arguments[0].kind);
    EXPECT_EQ(2u, vertex->arguments[0].index);
    // A control point takes 16 + 4 + 12 = 32 bytes, already a multiple of its 16-byte alignment,
    // so two take 64 and the sum is 128.
    EXPECT_EQ(16u + 48u + 2 * 32u, vertex->arguments[0].dataSize);
    EXPECT_FALSE(vertex->arguments[0].writable);
    EXPECT_EQ(0u, vertex->arguments[1].dataSize); // a pointer reaches to the end of its buffer
    EXPECT_TRUE(vertex->arguments[1].writable);
    EXPECT_EQ(MTLArgumentDeclaration::kTexture, vertex->arguments[2].kind);
    EXPECT_TRUE(vertex->arguments[2].writable);
    EXPECT_EQ(MTLArgumentDeclaration::kSampler, vertex->arguments[3].kind);

    const MTLFunctionDeclaration* kernel = FindFunction(functions, "patchKernel");
    ASSERT_NE(nullptr, kernel);
    EXPECT_EQ(MTLFunctionTypeKernel, kernel->functionType);
    ASSERT_EQ(2u, kernel->arguments.size());
    EXPECT_FALSE(kernel->arguments[0].writable); // const device
    EXPECT_TRUE(kernel->arguments[1].writable);
    // An atomic_uint reference has a known size, 4 bytes, unlike the feedback pointer above, whose
    // size is given as 0.
    EXPECT_EQ(4u, kernel->arguments[1].dataSize);
}

TEST(MetalLibrary, CutAndHostileTextsAreReadWithinTheirBounds)
{
    // Every prefix of a text, as a cut shader blob would hand it over.
    for (const std::string& text : {std::string(kTessellationSource), std::string(kMetalLayerTestSource)})
        for (size_t length = 0; length <= text.size(); ++length)
        {
            // A cut text is no error: the parser returns true for the empty string, for a cut
            // inside a word or bracket, and for the whole text, as the loop runs up to and
            // including the full length.
            std::vector<MTLFunctionDeclaration> functions;
            std::string error;
            EXPECT_TRUE(MTLParseLibrarySource(text.substr(0, length), functions, error)) << length;
        }
    // Structures that hold many of the one before, thirty deep, and one that holds itself: sizes are worked out
    // once each, and what has no size reaches to the end of its buffer.
    std::string nested = "struct S0 { float4 a[1000000]; };\n";
    // Without keeping the sizes already found, S29 would mean about 50 to the 29th visits of S0,
    // and its size would pass what 64 bits hold.
    for (int level = 1; level < 30; ++level)
    {
        nested += "struct S" + std::to_string(level) + " {";
        for (int member = 0; member < 50; ++member)
            nested += " S" + std::to_string(level - 1) + " m" + std::to_string(member) + ";";
        nested += " };\n";
    }
    nested += "struct Self { Self inner; float x; };\n";
    nested += "kernel void k(constant S29& deep [[buffer(0)]], constant Self& self [[buffer(1)]], "
              "constant S1& shallow [[buffer(2)]]) {}\n";
    std::vector<MTLFunctionDeclaration> functions;
    std::string error;
    ASSERT_TRUE(MTLParseLibrarySource(nested, functions, error));
    ASSERT_EQ(1u, functions.size());
    ASSERT_EQ(3u, functions[0].arguments.size());
    // Zero stands for no usable size, both for S29, whose total overflows, and for Self, whose
    // total cannot be found.
    EXPECT_EQ(0u, functions[0].arguments[0].dataSize);
    EXPECT_EQ(0u, functions[0].arguments[1].dataSize);
    // S1 is 50 times S0, and S0 is 1,000,000 times 16 bytes: 800,000,000, which still fits 32
    // unsigned bits and so keeps its real size.
    EXPECT_EQ(50u * 16000000u, functions[0].arguments[2].dataSize);
}

TEST(MetalLibrary, LibrariesKeepTheirOptionsAndAnErrorLineFailsTheCompile)
{
    MetalTestDevice env;
    MTLCompileOptions* options = Autorelease(MTLCompileOptions::Allocate());
    // Fast math is on by default in Metal, so false shows that the library took the option from
    // this object.
    options->setFastMathEnabled(false);
    NSError* error = nullptr;
    MTLLibrary* library = Autorelease(env.device()->newLibraryWithSource(kMetalLayerTestSource, options, &error));
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(nullptr, error);
    EXPECT_FALSE(library->FastMathEnabled());
    EXPECT_EQ((std::vector<std::string>{"testVertex", "testFragment", "testKernel"}), library->functionNames());
    MTLFunction* fragment = Autorelease(library->newFunctionWithName("testFragment"));
    ASSERT_NE(nullptr, fragment);
    EXPECT_EQ(MTLFunctionTypeFragment, fragment->functionType());
    EXPECT_EQ(nullptr, library->newFunctionWithName("missing"));

    const std::string broken = std::string(kMetalLayerTestSource) + "\n  #error the blob's text is cut\n";
    EXPECT_EQ(nullptr, env.device()->newLibraryWithSource(broken, nullptr, &error));
    ASSERT_NE(nullptr, error);
    EXPECT_NE(std::string::npos, error->localizedDescription().find("the blob's text is cut"));
    EXPECT_EQ(3, error->code());
    // A line merely mentioning the word compiles.
    EXPECT_NE(nullptr,
              Autorelease(env.device()->newLibraryWithSource("// #error\n#define ERROR 1\n", nullptr, &error)));
}

TEST(MetalLibrary, APipelineNeedsEveryStageInputInItsVertexDescriptor)
{
    MetalLayerEnv env;
    NSError* error = nullptr;
    MTLRenderPipelineDescriptor* descriptor = Autorelease(MTLRenderPipelineDescriptor::Allocate());
    descriptor->setVertexFunction(env.Function("testVertex"));
    descriptor->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(nullptr, env.device()->newRenderPipelineStateWithDescriptor(descriptor, &error));
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("Vertex function has input attributes but no vertex descriptor was set", error->localizedDescription());

    MTLVertexDescriptor* vertices = MTLVertexDescriptor::vertexDescriptor();
    // Attribute 1 is described and attribute 0 is not: a descriptor alone is not enough, the index
    // the function reads must be in it.
    vertices->attributes()->objectAtIndexedSubscript(1)->setFormat(MTLVertexFormatFloat4);
    descriptor->setVertexDescriptor(vertices);
    EXPECT_EQ(nullptr, env.device()->newRenderPipelineStateWithDescriptor(descriptor, &error));
    EXPECT_EQ("Vertex attribute position(0) is missing from the vertex descriptor", error->localizedDescription());

    // The pipeline keeps a copy: changing the descriptor afterwards changes nothing.
    vertices->attributes()->objectAtIndexedSubscript(0)->setFormat(MTLVertexFormatFloat4);
    // Set again after the change, so the result does not hang on whether the setter copied the
    // earlier state.
    descriptor->setVertexDescriptor(vertices);
    MTLRenderPipelineState* state = Autorelease(env.device()->newRenderPipelineStateWithDescriptor(descriptor, &error));
    ASSERT_NE(nullptr, state);
    descriptor->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, state->ColorFormat(0));

    // A function of the wrong stage is refused in both directions: a fragment function as the
    // vertex stage, and a vertex function as a kernel.
    descriptor->setVertexFunction(env.Function("testFragment"));
    EXPECT_EQ(nullptr, env.device()->newRenderPipelineStateWithDescriptor(descriptor, &error));
    EXPECT_EQ(nullptr, env.device()->newComputePipelineStateWithFunction(env.Function("testVertex"), &error));
    EXPECT_EQ("Function testVertex is not a kernel", error->localizedDescription());
}
} // namespace

namespace
{
// The stage input mixes both kinds of data: control points with attributes 0 and 3 inside
// patch_control_point, and attribute 4 directly in PatchIn, read once for the patch.
constexpr const char* kPatchDataSource = R"(
#include <metal_stdlib>
using namespace metal;
struct ControlPoint
{
    float3 position [[attribute(0)]];
    half2 uv [[attribute(3)]];
};
struct PatchIn
{
    patch_control_point<ControlPoint> points;
    float4 color [[attribute(4)]];
};
[[patch(triangle, 3)]]
vertex float4 patchDataVertex(PatchIn in [[stage_in]])
{
    return float4(0.0);
}
)";

// Functions answer their inputs as Metal does: vertex attributes for plain vertex functions, stage-input
// attributes (split into per-control-point and per-patch data) for post-tessellation ones, and the patch kind.
TEST(MetalLibrary, FunctionsAnswerTheirAttributesAndPatchesFromTheirDeclarations)
{
    MetalTestDevice env;
    NSError* error = nullptr;
    MTLLibrary* plain = Autorelease(env.device()->newLibraryWithSource(kMetalLayerTestSource, nullptr, &error));
    MTLLibrary* patches = Autorelease(env.device()->newLibraryWithSource(kPatchDataSource, nullptr, &error));
    ASSERT_TRUE(plain != nullptr && patches != nullptr);
    MTLFunction* vertex = Autorelease(plain->newFunctionWithName("testVertex"));
    MTLFunction* fragment = Autorelease(plain->newFunctionWithName("testFragment"));
    MTLFunction* patch = Autorelease(patches->newFunctionWithName("patchDataVertex"));
    const std::vector<MTLVertexAttribute> inputs = vertex->vertexAttributes();
    ASSERT_EQ(1u, inputs.size());
    EXPECT_EQ(0u, inputs[0].attributeIndex());
    EXPECT_EQ(MTLDataTypeFloat4, inputs[0].attributeType());
    EXPECT_TRUE(vertex->stageInputAttributes().empty());
    EXPECT_EQ(MTLPatchTypeNone, vertex->patchType());
    EXPECT_TRUE(fragment->vertexAttributes().empty());

    // A post-tessellation function leaves the plain list empty and answers through
    // stageInputAttributes, the reverse of testVertex above.
    EXPECT_TRUE(patch->vertexAttributes().empty());
    EXPECT_EQ(MTLPatchTypeTriangle, patch->patchType());
    EXPECT_EQ(3, patch->patchControlPointCount());
    struct Expected
    {
        NSUInteger index;
        MTLDataType type;
        bool controlPoint;
    };
    // Per-patch data comes first, though PatchIn declares its control points before the colour;
    // the control-point attributes follow in declared order.
    const Expected expected[] = {
        {4, MTLDataTypeFloat4, false}, {0, MTLDataTypeFloat3, true}, {3, MTLDataTypeHalf2, true}};
    const std::vector<MTLAttribute> stage = patch->stageInputAttributes();
    ASSERT_EQ(3u, stage.size());
    for (size_t i = 0; i < stage.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].index, stage[i].attributeIndex());
        EXPECT_EQ(expected[i].type, stage[i].attributeType());
        EXPECT_EQ(expected[i].controlPoint, stage[i].isPatchControlPointData());
        EXPECT_EQ(!expected[i].controlPoint, stage[i].isPatchData());
    }
}
} // namespace

/*
 * Checks how GPU programs are created per renderer and how a parameter layout turns property
 * sheets into a stream of 32-bit words. Creation tests swap in a recording device and edit the
 * shared caps, both undone when the scope ends. Layout tests add parameters, call MakeReady, and
 * only then read the sorted lists or prepare values. The expected streams are spelled out word by
 * word: value records closed by 0xFFFF for the loose values and again for each constant buffer,
 * then textures, buffers and constant buffer bindings.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Publishes a recording device of a renderer as the real device while it lives.
class RealDeviceScope
{
public:
    // The previous device and the caps are saved before the body publishes the new device, so the
    // destructor can put both back. A test may therefore edit the caps freely inside the scope.
    explicit RealDeviceScope(GfxDeviceRenderer renderer)
        : m_Device(renderer), m_Previous(GetUncheckedRealGfxDevice()), m_SavedCaps(GetGraphicsCaps())
    {
        SetRealGfxDevice(&m_Device);
    }
    ~RealDeviceScope()
    {
        // The body of a destructor runs before the members are destroyed, so the global pointer
        // stops referring to m_Device while that object still exists.
        SetRealGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
    }

private:
    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous;
    GraphicsCaps m_SavedCaps;
};

std::vector<uint32_t> Words(const dynamic_array<uint8_t>& stream)
{
    // Whole words only: up to three trailing bytes would be dropped. The copy avoids reading the
    // byte buffer through a uint32_t pointer.
    std::vector<uint32_t> words(stream.size() / 4);
    std::memcpy(words.data(), stream.data(), words.size() * 4);
    return words;
}
} // namespace

TEST(GpuProgramCreation, TypesByRendererAndCapabilities)
{
    RealDeviceScope scope(kGfxRendererOpenGLES3x);
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // Only types 4 and 3 are listed as supported, in that order. That is why 3 and 4 are accepted
    // in the table, while 2, 5 and 8 are refused.
    gles.programTypeCount = 2;
    gles.programTypes[0] = 4;
    gles.programTypes[1] = 3;
    const struct
    {
        int32_t type;
        // Zero means usable and 1 means not usable, the reverse of a boolean. Types 0 and 26 pass
        // this check and still yield no program, so usable alone does not promise creation.
        int32_t usable;
        bool warns;
    } cases[] = {
        {2, 1, false}, {3, 0, false}, {4, 0, false}, {5, 1, false},  {8, 1, false},  {13, 1, true},
        {0, 0, true},  {26, 0, true}, {1, 1, false}, {16, 1, false}, {23, 1, false}, {25, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.usable, CheckGpuProgramUsable(c.type));
        // A listed type gives a GLSL program; without source (and without a context) it is not supported.
        GpuProgramCreationParameters parameters;
        // Made anew for each row, and after the usability check, so the count below covers the
        // creation call of this type alone.
        LogCapture log;
        GpuProgram* program = GetRealGfxDevice().CreateGpuProgram(c.type, nullptr, 0, parameters);
        // A zero result is not enough, since types 0 and 26 have it too; the range 2 to 8 leaves
        // just the listed types 3 and 4.
        const bool listed = c.type >= 2 && c.type <= 8 && c.usable == 0;
        EXPECT_EQ(listed, program != nullptr);
        if (program != nullptr)
        {
            EXPECT_FALSE(program->IsSupported());
            EXPECT_EQ(6, program->GetBackendType());
            // The program goes back to the device that made it, while that device is still
            // published by the scope.
            GetRealGfxDevice().DestroyGpuProgram(program);
        }
        EXPECT_EQ(c.warns ? 1 : 0,
                  log.Count("GpuProgram creation error: shader program type is unrecognised. You might have a "
                            "precompiled shader asset from an old Zorva version."));
    }
}

TEST(GpuProgramCreation, NullRendererFindsEveryTypeUsableAndCreatesNone)
{
    RealDeviceScope scope(kGfxRendererNull);
    LogCapture log;
    // The range runs from 0 to 29 and so takes in types that the previous test found unlisted or
    // unrecognised. Here the renderer decides, not the type.
    for (int32_t type = 0; type < 30; ++type)
    {
        EXPECT_EQ(0, CheckGpuProgramUsable(type)) << type;
        GpuProgramCreationParameters parameters;
        EXPECT_EQ(nullptr, CreateGpuProgram(type, nullptr, 0, parameters)) << type;
    }
}

TEST(GpuProgramParameters, EmptyLayoutWritesTheFiveEndWords)
{
    GpuProgramParameters parameters;
    parameters.MakeReady();
    // Five words of four bytes. Even an empty layout needs them, because a reader of the stream
    // relies on the end marks and zero counts to know that each section is empty.
    EXPECT_EQ(20u, parameters.GetValuesSize());
    dynamic_array<uint8_t> stream;
    parameters.PrepareValues(nullptr, nullptr, stream, 0, nullptr, nullptr);
    // In order: the end of the values, a texture count of 0, the end mark of the buffer list, and
    // two more zeros, the last being the count of constant buffer bindings.
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF, 0, 0xFFFFFFFF, 0, 0}), Words(stream));
    // Emptied so that the comparison below sees just the words of the sheet variant, which must
    // match those of PrepareValues.
    stream.clear();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    parameters.PrepareValuesFromSheet(*sheet, stream);
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF, 0, 0xFFFFFFFF, 0, 0}), Words(stream));
    sheet->Release();
}

// A per-renderer sheet overrides only what it holds: the values it lacks are left out of the stream, so the
// device keeps the material's.
TEST(GpuProgramParameters, ValuesFromASheetAreOnlyThoseItHolds)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_Color", 0, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    parameters.AddVectorParam("_RendererColor", 1, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    parameters.MakeReady();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float white[4] = {1, 1, 1, 1};
    sheet->SetVector(GetPropertyID("_RendererColor"), white);
    dynamic_array<uint8_t> stream;
    parameters.PrepareValuesFromSheet(*sheet, stream);
    sheet->Release();
    // A record names its value by position in the sorted list, and MakeReady may reorder what was
    // added, so the position is looked up by name. The loop has no bound and relies on the name
    // being in the layout.
    uint32_t position = 0;
    while (parameters.GetValues()[position].name != GetPropertyID("_RendererColor"))
        ++position;
    // The bit pattern of 1.0f as an IEEE 754 single.
    const uint32_t one = 0x3F800000u;
    // The header holds the element count in the upper 16 bits and the position in the lower 16. A
    // parameter added with array size 0 counts as one element. Four floats follow, and _Color
    // leaves no trace because the sheet lacks it.
    EXPECT_EQ((std::vector<uint32_t>{(1u << 16) | position, one, one, one, one, 0xFFFF, 0, 0xFFFFFFFF, 0, 0}),
              Words(stream));
}

TEST(GpuProgramParameters, ArraysTakeWhatThePropertyHoldsAndZeroTheRest)
{
    ShaderPropertySheet* local = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    const float five[5] = {1, 2, 3, 4, 5};
    // Five values against a parameter of size 3: the last two must be dropped. _One is the
    // opposite case, a single value for three elements, where the other two become 0.
    local->SetArrayProperty(GetPropertyID("_Five"), kShaderPropFloat, five, 5);
    global->SetFloat(GetPropertyID("_One"), 7.0f);
    const float color[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    local->SetVector(GetPropertyID("_Tint"), color);

    GpuProgramParameters parameters;
    // Added out of group order: the layout sorts scalars, then vectors, then matrices.
    parameters.AddVectorParam("_Tint", 7, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    parameters.AddVectorParam("_Five", 3, 3, kShaderParamFloat, 1, -1, -1, nullptr);
    parameters.AddVectorParam("_One", 5, 3, kShaderParamFloat, 1, -1, -1, nullptr);
    parameters.MakeReady();
    EXPECT_EQ(2u, parameters.GetScalarCount());
    EXPECT_EQ(1u, parameters.GetVectorCount());

    dynamic_array<uint8_t> stream;
    ValueDependencies dependencies;
    // Starts as true so that the false expected at the end proves that PrepareValues wrote it.
    bool usesDefaultTexture = true;
    // The 100 is the byte position at which the caller will place this stream. It shifts the
    // recorded dependency offsets but not the words themselves.
    parameters.PrepareValues(local, global, stream, 100, &dependencies, &usesDefaultTexture);
    const std::vector<uint32_t> words = Words(stream);
    const ValueParameter* values = parameters.GetValues().data();
    std::vector<float> floats(words.size());
    // The same bytes seen as floats, so index n means the same word in both vectors: headers are
    // read from words and values from floats.
    std::memcpy(floats.data(), words.data(), words.size() * 4);
    size_t at = 0;
    // The two scalars share a group and their order within it is not assumed, so each record is
    // recognised by name. A record is one header and three floats, which is why the cursor moves
    // by 4.
    for (uint32_t position = 0; position < 2; ++position)
    {
        EXPECT_EQ((3u << 16) | position, words[at]);
        if (values[position].name == GetPropertyID("_Five"))
            EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(&floats[at + 1], &floats[at + 4]));
        else
        {
            EXPECT_EQ((std::vector<float>{7, 0, 0}), std::vector<float>(&floats[at + 1], &floats[at + 4]));
            // From the global sheet: recorded for later refreshes.
            ASSERT_EQ(1u, dependencies.groups[0].size());
            // Points at the first float after the header, in bytes from the caller's base. If _One
            // comes first the offset is 100 + 4 * 1 = 104, if second 100 + 4 * 5 = 120.
            EXPECT_EQ(100u + 4 * uint32_t(at + 1), dependencies.groups[0][0].streamOffset);
            // One element came from the sheet and three belong to the parameter, so a later
            // refresh has both numbers and can zero the rest again.
            EXPECT_EQ(1, dependencies.groups[0][0].sourceCount);
            EXPECT_EQ(3, dependencies.groups[0][0].parameterCount);
        }
        at += 4;
    }
    // The vector follows both scalar records, at word 8, though it was added first. Its header and
    // four floats put the end word at 13.
    EXPECT_EQ((1u << 16) | 2u, words[at]);
    EXPECT_EQ(0, std::memcmp(color, &floats[at + 1], 16));
    EXPECT_EQ(0xFFFFu, words[at + 5]);
    // The sum of parameter elements over the recorded scalars. _Five adds nothing because it came
    // from the local sheet.
    EXPECT_EQ(3, dependencies.elementTotals[0]);
    EXPECT_FALSE(usesDefaultTexture);
    // GetValuesSize is an upper bound for sizing the stream, not always its exact length.
    EXPECT_LE(stream.size(), size_t(parameters.GetValuesSize()));
    local->Release();
    global->Release();
}

TEST(GpuProgramParameters, BuiltinMatricesAndConstantBuffers)
{
    GpuProgramParameters parameters;
    dynamic_array<int32_t> names;
    const int32_t cb = parameters.AddConstantBuffer("PerCamera", 200, 1);
    // The size is rounded up to a multiple of 16: 200 becomes 13 * 16 = 208. The binding further
    // down uses the rounded size.
    EXPECT_EQ(208, parameters.GetConstantBuffers()[0].size);
    parameters.AddMatrixParam("zorva_ObjectToWorld", 0, 0, kShaderParamFloat, 4, 4, -1, -1, &names);
    parameters.AddMatrixParam("zorva_MatrixVP", 64, 0, kShaderParamFloat, 4, 4, cb, -1, &names);
    parameters.AddVectorParam("_Plain", 128, 0, kShaderParamFloat, 4, cb, -1, &names);
    // Indices outside the lists (from damaged shader data) add nothing.
    parameters.AddVectorParam("_Lost", 0, 0, kShaderParamFloat, 4, 5, -1, &names);
    parameters.AddVectorParam("_LostMember", 0, 0, kShaderParamFloat, 4, cb, 3, &names);
    // No constant buffer 9 exists, so there is no struct index to hand back and the result is -1.
    EXPECT_EQ(-1, parameters.AddStructParam("_S", 9, 0, 16, 1));
    const int32_t instancing = parameters.AddConstantBuffer("ZorvaInstancing_PerDraw", 64, 2);
    parameters.MakeReady();

    EXPECT_EQ(0, parameters.GetBuiltinMatrix(kBuiltinObjectToWorld).index);
    EXPECT_EQ(-1, parameters.GetBuiltinMatrix(kBuiltinObjectToWorld).bufferIndex);
    EXPECT_EQ(64, parameters.GetBuiltinMatrix(kBuiltinMatrixVP).index);
    EXPECT_EQ(cb, parameters.GetBuiltinMatrix(kBuiltinMatrixVP).bufferIndex);
    // A built-in matrix that the layout never received keeps the index -1, which tells it apart
    // from a real index of 0 such as that of object-to-world.
    EXPECT_EQ(-1, parameters.GetBuiltinMatrix(kBuiltinProjection).index);
    EXPECT_TRUE(parameters.GetValues().empty()); // object-to-world only in its slot
    const ConstantBuffer& buffer = parameters.GetConstantBuffers()[size_t(cb)];
    // The view-projection is held twice, in its built-in slot and among the buffer's values,
    // unlike object-to-world. The two rejected parameters are absent here.
    ASSERT_EQ(2u, buffer.values.size());
    EXPECT_EQ(1u, buffer.vectorCount);
    EXPECT_EQ(1u, buffer.matrixCount);
    // The matrix was added before _Plain but comes second, because vectors are sorted ahead of
    // matrices inside a buffer as well.
    EXPECT_EQ(GetPropertyID("zorva_MatrixVP"), buffer.values[1].name);
    EXPECT_EQ(kConstantBufferInstancing, parameters.GetConstantBuffers()[size_t(instancing)].kind);
    // Tagged built-in ids (the view-projection) are not the variant's properties; plain ones are.
    EXPECT_EQ((std::vector<int32_t>{GetPropertyID("zorva_ObjectToWorld"), GetPropertyID("_Plain")}),
              std::vector<int32_t>(names.begin(), names.end()));

    // A buffer bound whole writes only its end word and a binding record; the instancing buffer its end word.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    // The limit is set just around the call that binds 208 bytes and is put back before the stream
    // is prepared.
    caps.maxConstantBufferSize = 65536;
    sheet->SetConstantBuffer(GetPropertyID("PerCamera"), 77, 0, 208);
    caps = saved;
    dynamic_array<uint8_t> stream;
    parameters.PrepareValues(sheet, nullptr, stream, 0, nullptr, nullptr);
    // Three end words: loose values, PerCamera and the instancing buffer. No textures and no
    // buffers follow, then a zero and a binding count of 1. The record is the buffer's position 0,
    // the id 77, the offset 0 and the size 208.
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFFFFFF, 0, 1, 0, 77, 0, 208}), Words(stream));
    sheet->Release();
}

TEST(GpuProgramParameters, SheetStreamsBindOnlyTexturesOfTheRightDimension)
{
    GpuProgramParameters parameters;
    parameters.AddTextureParam("_MainTex", 0, -1, 0, kTexDim2D, nullptr);
    parameters.AddTextureParam("_Cube", 1, -1, 0, kTexDim2D, nullptr);
    parameters.AddTextureParam("_Missing", 2, -1, 0, kTexDimAny, nullptr);
    parameters.AddBufferParam("_Data", 4, nullptr);
    parameters.MakeReady();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetTextureWithID(GetPropertyID("_MainTex"), 21, kTexDim2D, 0);
    // A cube texture for a parameter declared as 2D. With a sheet alone it is left out, just like
    // _Missing, instead of being bound with the wrong dimension.
    sheet->SetTextureWithID(GetPropertyID("_Cube"), 22, kTexDimCube, 0);
    sheet->SetBuffer(GetPropertyID("_Data"), 5);

    dynamic_array<uint8_t> stream;
    parameters.PrepareValuesFromSheet(*sheet, stream);
    // One texture record of four words: index 0, 0xFFFFFFFF for the sampler added as -1, the
    // dimension and the id 21. The pair 0, 5 is the buffer entry, closed by 0xFFFFFFFF.
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF, 1, 0, 0xFFFFFFFF, kTexDim2D, 21, 0, 5, 0xFFFFFFFF, 0, 0}), Words(stream));

    // Both sheets and the default: the missing texture marks the stream.
    stream.clear();
    bool usesDefault = false;
    ValueDependencies dependencies;
    // The sheet now takes the global place with no local one, so what it supplies is also recorded
    // as a dependency.
    parameters.PrepareValues(nullptr, sheet, stream, 0, &dependencies, &usesDefault);
    EXPECT_TRUE(usesDefault);
    EXPECT_EQ(2u, dependencies.textures.size());
    EXPECT_EQ(1u, dependencies.buffers.size());
    RecordingGfxDevice device;
    const uint8_t* after = ApplyTextureBindings(stream.data() + 4, device, 1);
    // Reading starts after the end word of the values. The returned pointer has passed the count
    // and three records of 16 bytes, so here every declared texture has a record, including the
    // two that the sheet stream left out.
    EXPECT_EQ(stream.data() + 4 + 4 + 3 * 16, after);
    // The three bindings reach the device as one batch, not as a call per texture.
    EXPECT_EQ(1u, device.CountCalls(kGfxOpSetTextures));
    sheet->Release();
}

/*
 * Builds and draws the textures that show GI data for debugging, along with wireframes of terrain
 * UVs and bounds. A runtime view starts as a job naming a system and a type:
 * PrepareEnlightenRuntimeTexture finds the system in the scene mapping, works out the size and
 * makes a blank texture, then one of the two fill functions writes the texels and
 * CreateEnlightenRuntimeTexture uploads them or cleans up. A terrain split into chunks gets one
 * view covering all its chunk systems. The drawing functions share three cached debug materials,
 * which set their properties again before each pass and live until ReleaseGIDebugMaterials.
 */
#include "Runtime/GI/GIHelpers.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenInputLighting.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace gi_helpers
{
// Texture format numbers held as plain integers, because they are compared with and passed to
// calls that take integers. The copies below rely on their texel sizes: 4 bytes for the 32-bit
// formats and 8 for half-float RGBA.
constexpr int32_t kFormatRGBA32 = 4;
constexpr int32_t kFormatARGB32 = 5;
constexpr int32_t kFormatRGBAHalf = 17;
constexpr int32_t kFormatRGB9e5 = 22;


// What BuildSystemTexture needs to know about one type of view; Describe fills it.
struct TextureTypeInfo
{
    // Added straight after the size in the texture's name, which is why each one starts with a
    // space.
    const char* suffix;
    int32_t format;
    int32_t colorSpace;
    int32_t lightmapFormat;
    // True for nearest filtering, so that single texels stay distinct when the view is enlarged;
    // false for bilinear.
    bool point;
    int32_t flags;
};

// Both the choice of the irradiance view's format and the way the overlay decodes it ask this one
// question, so the two cannot disagree.
bool DeviceSamplesRGB9e5()
{
    return ChooseEnlightenIrradianceTextureFormat() == kFormatRGB9e5;
}

// Fills info even when it returns false: an unknown type gets a plain RGBA32 description, so the
// caller may carry on with it.
bool Describe(int32_t type, TextureTypeInfo& info)
{
    switch (type)
    {
    case kGITextureCharting: info = {" Charting", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureAlbedo: info = {" Albedo", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureEmissive: info = {" Emissive fp16", kFormatRGBAHalf, 0, 0, true, 0}; return true;
    case kGITextureIrradiance:
        // The one type whose format depends on the device. Both choices take 4 bytes a texel,
        // which CopyOutputRectangle counts on.
        info = DeviceSamplesRGB9e5() ? TextureTypeInfo{" Irradiance RGB9e5", kFormatRGB9e5, 0, 0, false, 0}
                                     : TextureTypeInfo{" Irradiance RGBM", kFormatRGBA32, 0, 9, false, 0};
        return true;
    case kGITextureDirectionality: info = {" Realtime Directionality", kFormatRGBA32, 0, 0, false, 0}; return true;
    case kGITextureBaked: info = {" Baked", kFormatRGBA32, 1, 2, false, 32}; return true;
    case kGITextureBakedDirectionality: info = {" Baked Dir", kFormatRGBA32, 1, 0, false, 32}; return true;
    case kGITextureInputWorkspace: info = {" Input Workspace", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedAlbedo: info = {" Baked Albedo", kFormatARGB32, 1, 0, true, 0}; return true;
    case kGITextureBakedEmissive: info = {" Baked Emissive fp16", kFormatRGBAHalf, 0, 0, true, 0}; return true;
    case kGITextureBakedCharting: info = {" Baked Charting", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedTexelValidity: info = {" Baked Texel Validity", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedUVOverlap: info = {" Baked UV Overlap", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedLightmapCulling:
        info = {" Baked Lightmap Culling", kFormatRGBA32, 1, 0, true, 0};
        return true;
    default: info = {"", kFormatRGBA32, 1, 0, false, 0}; return false;
    }
}

// Rows of `rowBytes` from `source` (rows `sourceStride` apart) into the texture's pixels, packed.
bool CopyRows(Texture2D& texture, const uint8_t* source, size_t sourceStride, size_t rowBytes, int32_t rows)
{
    // The size is checked against the image before the first row is written, so false means that
    // nothing was changed.
    ImageReference image;
    if (!texture.GetWritableImageData(image) || size_t(image.GetRowBytes()) < rowBytes || image.GetHeight() < rows)
        return false;
    // Rows are copied one at a time because either side may have a stride longer than rowBytes.
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(image.GetRowPtr(y), source + size_t(y) * sourceStride, rowBytes);
    return true;
}
// Debug materials, made once from their shaders and kept; made again when the shader found by that name changed.
Material* DebugMaterial(PPtr<Material>& cache, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    // The shader is looked up on each call, which is how a changed shader is noticed.
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(cache.GetInstanceID()));
    // The last test matters when no shader is found: a material without a shader would otherwise
    // match, null being equal to null.
    if (material != nullptr && material->GetShader() == shader && shader != nullptr)
        return material;
    if (material != nullptr)
        DestroyObjectHighLevel(material);
    // Cleared before the shader is tested, so a missing shader leaves an empty cache instead of a
    // reference to the destroyed material. The next call tries again.
    cache = PPtr<Material>();
    if (shader == nullptr)
        return nullptr;
    material = Material::CreateMaterial(shader, kHideAndDontSave);
    cache = PPtr<Material>(material);
    return material;
}
// The overlay's border and the bounds wireframe share this material, so each sets _Color just
// before its own pass.
PPtr<Material> s_ColorMaterial;
PPtr<Material> s_TextureUVMaterial;
PPtr<Material> s_UV1sMaterial;

// The views of baked data read the static lightmap coordinates; the others the realtime ones.
bool ReadsStaticUVs(int32_t type)
{
    // The range relies on the numbering of the types: a new one placed between 8 and the culling
    // view is taken to use static coordinates.
    return type == kGITextureBaked || type == kGITextureBakedDirectionality ||
           (type >= 8 && type <= kGITextureBakedLightmapCulling);
}

// Draws the unit square, which fills the viewport only under the 0 to 1 orthographic projection
// that DrawTextureOverlay sets. A channel mask of 0 is raised to 1, since SetPass reports failure
// with a negative value and 0 still draws.
void DrawQuad(GfxDevice& device, int32_t channels)
{
    device.ImmediateBegin(kDynamicVBOQuads, uint32_t(channels > 0 ? channels : 1));
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
} // namespace gi_helpers
} // namespace

// Returns a zeroed and uploaded texture that the caller must destroy, or null. Each failure after
// the object exists destroys it here.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type, const MemLabelId* label)
{
    using namespace gi_helpers;
    TextureTypeInfo info;
    // An unknown type is reported but does not stop the build: the texture is made from the
    // default description.
    if (!Describe(type, info))
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad,
                                                         label != nullptr ? *label : kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kHideAndDontSave);
    // With a label the pixels are not the texture's own block but one made under that label.
    const int32_t flags = info.flags | (label != nullptr ? int32_t(Texture2D::kExternalTexture) : 0);
    if (width <= 0 || height <= 0 || !texture->InitTexture(width, height, info.format, flags))
    {
        DestroyObjectHighLevel(texture);
        return nullptr;
    }
    // A 64 by 32 albedo view is named "Zorva GI (64x32) Albedo".
    texture->SetName(Format("Zorva GI (%dx%d)%s", width, height, info.suffix).c_str());
    texture->SetUsageMode(info.lightmapFormat);
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetColorSpace(info.colorSpace);
    texture->SetFilterMode(info.point ? kTexFilterNearest : kTexFilterBilinear);
    texture->SetIsReadable(true);
    if (label != nullptr)
    {
        const TextureFormat format = TextureFormat(info.format);
        SharedTextureData* block =
            SharedTextureData::Create(*label, width, height, format, GetTextureLevelSize(width, height, format), 1, 1,
                                      SharedTextureData::kAllocate);
        // Our own reference to the block is released whether or not the texture accepted it. On
        // success the texture is what keeps the block; on refusal nothing does, and the texture is
        // destroyed as well.
        const bool set = block != nullptr && texture->SetSharedTextureData(block);
        if (block != nullptr)
            block->Release();
        if (!set)
        {
            DestroyObjectHighLevel(texture);
            return nullptr;
        }
    }
    // Cleared by stride times height, which covers any padding at the row ends. Texels that a
    // later fill leaves alone therefore read as zero.
    ImageReference image;
    if (texture->GetWritableImageData(image))
        std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    texture->UploadTexture();
    return texture;
}

// Finds a nearly square size with room for each point. The added row makes up for the division
// rounding down: 10 points give a width of 3 and a height of 10 / 3 + 1 = 4, so 12 texels. A
// perfect square gets a spare row too: 9 points also give 3 by 4.
bool GetInputWorkspaceTextureSize(int32_t pointCount, int32_t& width, int32_t& height)
{
    if (pointCount < 1)
        return false;
    width = std::max(1, int32_t(std::sqrt(double(pointCount))));
    height = int32_t(pointCount / width + 1);
    return true;
}

// Width and height come in as the size of one chunk and go out as the size of the whole terrain's
// view.
void GetChunkedSystemTextureSize(int32_t type, int32_t chunksX, int32_t chunksY, int32_t& width, int32_t& height)
{
    // Neighbouring chunks share their edge texels in these two outputs, so each chunk after the
    // first adds one less than its size. Two chunks of 33 make 65 here, but 66 for the other
    // types.
    if (type == kGITextureIrradiance || type == kGITextureDirectionality)
    {
        width = chunksX * (width - 1) + 1;
        height = chunksY * (height - 1) + 1;
        return;
    }
    width *= chunksX;
    height *= chunksY;
}

// Gives the size of a single system's view, before any enlargement for terrain chunks. Width and
// height are meaningful only when it returns true.
bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type, int32_t& width,
                          int32_t& height)
{
    const RadiosityData* data = manager.GetDataStore().FindSystem(systemHash);
    if (data == nullptr || data->systemCore == nullptr)
        return false;
    switch (type)
    {
    case kGITextureAlbedo:
    case kGITextureEmissive:
        // The size the data was made at: a damaged core gets none, and its data is no larger than a byte.
        if ((type == kGITextureAlbedo ? data->albedoTextureData : data->emissiveTextureData) == nullptr)
            return false;
        return data->GetAlbedoTextureSize(width, height) && width > 0 && height > 0;
    case kGITextureCharting:
    case kGITextureIrradiance:
    case kGITextureDirectionality:
    {
        // Only a core whose output map holds its output size's texels: the size then is no larger than its file.
        Enlighten::RadSystemView view;
        if (!Enlighten::GetRadSystemView(data->systemCore, view))
            return false;
        width = view.width;
        height = view.height;
        return true;
    }
    // This size follows from the number of points alone, so two chunks of one terrain may well get
    // different sizes.
    case kGITextureInputWorkspace:
        return data->inputWorkspace != nullptr &&
               GetInputWorkspaceTextureSize(Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace), width,
                                            height);
    // The baked types end up here, so a runtime job for one of them stops with
    // kGITextureJobNoSize.
    default:
        return false;
    }
}

namespace
{
namespace gi_helpers
{
// Views beyond this edge come only from a damaged mapping.
constexpr int64_t kMaxViewEdge = 16384;

// The result points into the scene's lightmap settings and is fetched anew by each step, not kept
// in the job.
const EnlightenSceneMapping* GetMapping()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Compares the hash of the radiosity data, not inputSystemHash, which is the one the terrain
// lookups take. If two systems share their data, the first in the list wins.
const EnlightenSystemInformation* FindMappedSystem(const EnlightenSceneMapping& mapping, const Hash128& dataHash)
{
    for (const EnlightenSystemInformation& info : mapping.GetSystems())
        if (info.radiositySystemHash == dataHash)
            return &info;
    return nullptr;
}

// The terrain whose first chunk system is this one: its chunk systems are the mapping's systems from `first` on.
struct ChunkLayout
{
    int32_t first = -1;
    int32_t chunksX = 0;
    int32_t chunksY = 0;
};
// The layout is written only when this returns true. False is the normal answer for a system that
// does not start a terrain.
bool FindChunkLayout(const EnlightenSceneMapping& mapping, const EnlightenSystemInformation& system,
                     ChunkLayout& layout)
{
    const TerrainChunksLookup chunks = mapping.FindTerrainChunksBySystemHash(system.inputSystemHash);
    if (!chunks.found)
        return false;
    layout.first = chunks.firstSystemId;
    layout.chunksX = chunks.numChunksInX;
    layout.chunksY = chunks.numChunksInY;
    return true;
}

// The system's rectangle of its atlas output, texel for texel, into the view of the same format.
bool CopyOutputRectangle(const EnlightenSystemInformation& system, Texture2D& output, Texture2D& view)
{
    // The view's size decides how much is read, so the rectangle has to lie wholly inside the
    // atlas. An offset of 1000 with a width of 32 ends at 1032 and is refused for an atlas 1024
    // wide. The sums are made in 64 bits so that a huge offset cannot wrap round and pass.
    ImageReference atlas;
    const int32_t width = view.GetDataWidth(), height = view.GetDataHeight();
    if (output.GetTextureFormat() != uint32_t(view.GetTextureFormat()) || !output.GetWritableImageData(atlas) ||
        system.atlasOffsetX < 0 || system.atlasOffsetY < 0 || int64_t(system.atlasOffsetX) + width > atlas.GetWidth() ||
        int64_t(system.atlasOffsetY) + height > atlas.GetHeight())
        return false;
    // The source starts at the rectangle's first texel but advances by the atlas's full stride,
    // which moves it to the same column one row on.
    return CopyRows(view, atlas.GetRowPtr(system.atlasOffsetY) + size_t(system.atlasOffsetX) * 4,
                    size_t(atlas.GetRowBytes()), size_t(width) * 4, height);
}

uint8_t ToByte(float value)
{
    const float clamped = std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : 0.0f;
    return uint8_t(std::lround(clamped * 255.0f));
}

// 32-bit colours into the view: texel for texel in an 8-bit view; a half-float view takes each channel / 255.
bool SetViewPixels32(Texture2D& texture, const ColorRGBA32* colours)
{
    // The colours must be packed, with exactly the texture's width times its height of them.
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const size_t texels = size_t(width) * size_t(height);
    if (int32_t(texture.GetTextureFormat()) == kFormatRGBA32)
        return CopyRows(texture, reinterpret_cast<const uint8_t*>(colours), size_t(width) * 4, size_t(width) * 4,
                        height);
    if (int32_t(texture.GetTextureFormat()) != kFormatRGBAHalf)
        return false;
    dynamic_array<uint16_t> halves(kMemTempAlloc);
    halves.resize_uninitialized(texels * 4);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(colours);
    // Four halves per texel, hence rows of width times 8 bytes below. A byte of 255 becomes 1.0
    // and 51 becomes 0.2.
    for (size_t i = 0; i < texels * 4; ++i)
        halves[i] = FloatToHalf(float(bytes[i]) / 255.0f);
    return CopyRows(texture, reinterpret_cast<const uint8_t*>(halves.data()), size_t(width) * 8, size_t(width) * 8,
                    height);
}

// The system's current input lighting, copied by the kit's worker into a buffer of our own and read point by point.
bool FillInputSamples(EnlightenRuntimeManager& manager, const Hash128& system, ColorRGBA32* texels, size_t count)
{
    const Enlighten::InputWorkspace* workspace = nullptr;
    if (!manager.GetInputWorkspace(system, workspace))
        return false;
    const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(workspace);
    const uint32_t size = Enlighten::CalcInputLightingBufferSize(workspace);
    // The update manager is asked for, and so possibly created, only when there is at least one
    // point, all points fit in texels and the kit gives a buffer size.
    HLRTManager* kit = points >= 1 && size_t(points) <= count && size != 0 ? manager.GetOrCreateUpdateManager()
                                                                          : nullptr;
    if (kit == nullptr)
        return false;
    void* memory = GEO_ALIGNED_MALLOC(size, 16, "inputBuffer");
    // The buffer lives inside memory, so freeing memory ends both, and buffer must not be used
    // after that.
    Enlighten::InputLightingBuffer* buffer = Enlighten::CreateInputLightingBuffer(workspace, memory);
    if (buffer == nullptr)
    {
        GEO_ALIGNED_FREE(memory, "inputBuffer");
        return false;
    }
    Enlighten::CopyInputLightingBufferInfo info;
    info.m_SystemId = manager.GetSystemGuid(system);
    info.m_Buffer = buffer;
    Enlighten::IssueCommand(kit->GetWorker(), Enlighten::CopyInputLightingBufferCommand(info));
    // The command is only handed to the worker above. The wait has to come before the loop reads
    // the buffer and before memory is freed, because the worker writes into it.
    kit->FlushAndWait();
    // Texels past the last point stay transparent black. With 10 points in a 3 by 4 view, the
    // final two texels do.
    std::memset(static_cast<void*>(texels), 0, count * sizeof(ColorRGBA32));
    bool read = true;
    for (int32_t i = 0; i < points && read; ++i)
    {
        Enlighten::InputWorkspaceDebugPoint point;
        Enlighten::InputWorkspaceLitDebugPoint lit;
        // The first point that cannot be read ends the loop. The texels before it stay written,
        // but the function returns false and the result is not to be shown.
        read = Enlighten::GetInputWorkspaceDebugPoint(workspace, i, point) &&
               Enlighten::GetInputWorkspaceLitDebugPoint(workspace, i, buffer, lit);
        // The alpha of 255 tells a real point, even a black one, from the cleared texels after the
        // last point.
        if (read)
            texels[i] = ColorRGBA32(ToByte(lit.m_Colour[0]), ToByte(lit.m_Colour[1]), ToByte(lit.m_Colour[2]), 255);
    }
    GEO_ALIGNED_FREE(memory, "inputBuffer");
    return read;
}
} // namespace gi_helpers
} // namespace

// The first step of a job: it sets job.texture, and for the two atlas outputs job.outputTexture as
// well. The fill functions depend on both. The return value says which step failed.
int32_t PrepareEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job)
{
    using namespace gi_helpers;
    const EnlightenSceneMapping* mapping = GetMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? FindMappedSystem(*mapping, job.system) : nullptr;
    if (system == nullptr)
        return kGITextureJobNotMapped;
    int32_t width = 0, height = 0;
    if (!GetSystemTextureSize(manager, job.system, job.type, width, height))
        return kGITextureJobNoSize;
    // These two views are copied from an output texture the manager already has, so without one
    // there is no point in building a view.
    if (job.type == kGITextureIrradiance || job.type == kGITextureDirectionality)
    {
        job.outputTexture = manager.GetSystemTexture(job.system, job.type == kGITextureIrradiance ? 0 : 1);
        if (job.outputTexture == nullptr)
            return kGITextureJobNoOutput;
    }
    ChunkLayout chunks;
    if (FindChunkLayout(*mapping, *system, chunks))
    {
        // The limit is tested in 64 bits before the real multiplication, which is done in 32. With
        // 256 texels a chunk, 64 chunks reach 16384 and pass, while 65 are refused. The counts of
        // at least 1 also protect the divisions in FillSystemTexture32.
        if (chunks.chunksX < 1 || chunks.chunksY < 1 || int64_t(chunks.chunksX) * width > kMaxViewEdge ||
            int64_t(chunks.chunksY) * height > kMaxViewEdge)
            return kGITextureJobNoSize;
        GetChunkedSystemTextureSize(job.type, chunks.chunksX, chunks.chunksY, width, height);
    }
    job.texture = BuildSystemTexture(width, height, job.type);
    return job.texture != nullptr ? kGITextureJobDone : kGITextureJobNoTexture;
}

// Writes one system's texels packed from the start of the array; count is the room available in
// texels, not bytes.
bool FillSystemTexels32(EnlightenRuntimeManager& manager, const Hash128& system, int32_t type, ColorRGBA32* texels,
                        size_t count)
{
    using namespace gi_helpers;
    if (type == kGITextureInputWorkspace)
        return FillInputSamples(manager, system, texels, count);
    // The remaining types have no texels to offer here; FillSystemTexture32 turns the false into
    // kGITextureJobNoData.
    if (type != kGITextureAlbedo && type != kGITextureEmissive)
        return false;
    const RadiosityData* data = manager.GetDataStore().FindSystem(system);
    int32_t width = 0, height = 0;
    // GetSystemTextureSize also refuses a system whose albedo or emissive data is null, so the
    // pointers are used below without another test.
    if (data == nullptr || !GetSystemTextureSize(manager, system, type, width, height) ||
        size_t(width) * size_t(height) > count)
        return false;
    const size_t texelCount = size_t(width) * size_t(height);
    if (type == kGITextureAlbedo)
    {
        // Albedo is stored at 4 bytes a texel already, in the same layout as the array, so it
        // needs no conversion.
        std::memcpy(static_cast<void*>(texels), data->albedoTextureData, texelCount * 4);
        return true;
    }
    // Emission is half-float RGBA: shown at 8 bits a channel, clamped.
    const uint16_t* halves = reinterpret_cast<const uint16_t*>(data->emissiveTextureData);
    for (size_t i = 0; i < texelCount; ++i)
        texels[i] = ColorRGBA32(ToByte(HalfToFloat(halves[i * 4])), ToByte(HalfToFloat(halves[i * 4 + 1])),
                                ToByte(HalfToFloat(halves[i * 4 + 2])), ToByte(HalfToFloat(halves[i * 4 + 3])));
    return true;
}

// Needs a job that PrepareEnlightenRuntimeTexture has completed. The system is looked up again,
// because the job holds only its hash. The texture is written but not uploaded.
int32_t FillSystemTexture32(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job)
{
    using namespace gi_helpers;
    if (job.texture == nullptr)
        return kGITextureJobNoTexture;
    const EnlightenSceneMapping* mapping = GetMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? FindMappedSystem(*mapping, job.system) : nullptr;
    if (system == nullptr)
        return kGITextureJobNotMapped;
    Texture2D& texture = *job.texture;
    // For a terrain the view already has the size of all chunks together, so the rectangle read
    // from the first chunk's atlas offset spans them all.
    if (job.type == kGITextureIrradiance || job.type == kGITextureDirectionality)
        return job.outputTexture != nullptr && CopyOutputRectangle(*system, *job.outputTexture, texture)
                   ? kGITextureJobDone
                   : kGITextureJobNoOutput;

    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    dynamic_array<ColorRGBA32> colours(kMemTempAlloc);
    // Starts as transparent black, so whatever no chunk or point writes shows as empty.
    colours.resize_initialized(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
    ChunkLayout chunks;
    if (FindChunkLayout(*mapping, *system, chunks))
    {
        // Each chunk system's view goes into its tile, placed by the chunk's rectangle in the terrain's UV space.
        const int32_t chunkWidth = width / chunks.chunksX, chunkHeight = height / chunks.chunksY;
        const dynamic_array<EnlightenSystemInformation>& systems = mapping->GetSystems();
        // All chunks belong to one terrain, so the first system's renderer gives the instance ID
        // for each lookup in the loop.
        const EnlightenRendererInformation* terrain = mapping->GetSystemFirstRenderer(chunks.first);
        dynamic_array<ColorRGBA32> scratch(kMemTempAlloc);
        // One tile's worth of texels, reused for each chunk. It can stay unset because a fill
        // either covers the whole tile or, for input points, clears it first.
        scratch.resize_uninitialized(size_t(chunkWidth) * size_t(chunkHeight));
        for (int64_t j = 0; j < int64_t(chunks.chunksX) * chunks.chunksY; ++j)
        {
            // The chunk systems stand next to each other in the mapping, so chunk j is simply
            // system first + j. The index is tested against the list before it is used.
            const int64_t index = chunks.first + j;
            Vector4f rectangle;
            int32_t w = 0, h = 0;
            // The scale is tested as not greater than zero, which catches NaN too, because both
            // components are divided by further down.
            if (terrain == nullptr || index >= int64_t(systems.size()) ||
                !mapping->GetTerrainChunkUVTransform(terrain->renderer.GetInstanceID(),
                                                     systems[size_t(index)].inputSystemHash, rectangle) ||
                !(rectangle.x > 0.0f) || !(rectangle.y > 0.0f))
                return kGITextureJobNoData;
            const Hash128& chunk = systems[size_t(index)].radiositySystemHash;
            // A chunk of another size than the first would not fit its tile.
            if (job.type != kGITextureInputWorkspace &&
                (!GetSystemTextureSize(manager, chunk, job.type, w, h) || w != chunkWidth || h != chunkHeight))
                return kGITextureJobNoData;
            if (!FillSystemTexels32(manager, chunk, job.type, scratch.data(), scratch.size()))
                return kGITextureJobNoData;
            // The rectangle holds the scale in x and y and the offset in z and w, so offset over
            // scale is the tile number: a scale of 0.25 and an offset of 0.5 give column 2.
            // Rounding to the nearest absorbs small float errors that truncation would turn into
            // the wrong tile.
            const long column = std::lround(rectangle.z / rectangle.x), row = std::lround(rectangle.w / rectangle.y);
            if (column < 0 || column >= chunks.chunksX || row < 0 || row >= chunks.chunksY)
                return kGITextureJobNoData;
            // Copies the tile row by row, as the view is wider than one tile. With tiles of 32 by
            // 32 in a view 128 wide, column 2 of row 1 starts at texel 32 x 128 + 64 = 4160.
            for (int32_t y = 0; y < chunkHeight; ++y)
                std::memcpy(static_cast<void*>(&colours[size_t(row * chunkHeight + y) * size_t(width) +
                                                        size_t(column * chunkWidth)]),
                            &scratch[size_t(y) * size_t(chunkWidth)], size_t(chunkWidth) * sizeof(ColorRGBA32));
        }
    }
    else if (!FillSystemTexels32(manager, job.system, job.type, colours.data(), colours.size()))
        return kGITextureJobNoData;
    return SetViewPixels32(texture, colours.data()) ? kGITextureJobDone : kGITextureJobNoTexture;
}

// Fills the irradiance and emissive views without going through 8-bit colours, so values above 1
// survive. Other types get kGITextureJobNoData.
int32_t FillSystemTextureFloat(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job)
{
    using namespace gi_helpers;
    if (job.texture == nullptr)
        return kGITextureJobNoTexture;
    const EnlightenSceneMapping* mapping = GetMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? FindMappedSystem(*mapping, job.system) : nullptr;
    if (system == nullptr)
        return kGITextureJobNotMapped;
    Texture2D& texture = *job.texture;
    // Both views keep their data's own format, so their texels are copied as they are.
    if (job.type == kGITextureIrradiance)
        return job.outputTexture != nullptr && CopyOutputRectangle(*system, *job.outputTexture, texture)
                   ? kGITextureJobDone
                   : kGITextureJobNoOutput;
    const RadiosityData* data = manager.GetDataStore().FindSystem(job.system);
    int32_t width = 0, height = 0;
    // Size and format have to match exactly, because the source rows are read as packed half-float
    // RGBA at 8 bytes a texel.
    if (job.type != kGITextureEmissive || data == nullptr || data->emissiveTextureData == nullptr ||
        !GetSystemTextureSize(manager, job.system, job.type, width, height) || width != texture.GetDataWidth() ||
        height != texture.GetDataHeight() || int32_t(texture.GetTextureFormat()) != kFormatRGBAHalf)
        return kGITextureJobNoData;
    return CopyRows(texture, data->emissiveTextureData, size_t(width) * 8, size_t(width) * 8, height)
               ? kGITextureJobDone
               : kGITextureJobNoTexture;
}

// Runs a whole job and returns its texture, which the caller then owns, or null. The job should
// come in with a null texture: one already set would be destroyed if the preparation failed early.
Texture2D* CreateEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, EnlightenRuntimeTextureJob& job)
{
    int32_t result = PrepareEnlightenRuntimeTexture(manager, job);
    // The path matters for bright emission: a value of 3.0 stays 3.0 through the float fill, but
    // the 32-bit fill clamps it to 1.0 before widening it to half floats again.
    if (result == kGITextureJobDone)
        result = (job.type == kGITextureEmissive || job.type == kGITextureIrradiance) &&
                         manager.IsIrradianceFormatRGB9e5()
                     ? FillSystemTextureFloat(manager, job)
                     : FillSystemTexture32(manager, job);
    if (result != kGITextureJobDone)
    {
        // The texture may exist although the fill failed. The job's pointer is cleared after it is
        // destroyed, so the job cannot lead to a dead object.
        if (job.texture != nullptr)
            DestroyObjectHighLevel(job.texture);
        job.texture = nullptr;
        return nullptr;
    }
    // The upload when the texture was built carried only zeros; this one sends the filled texels.
    job.texture->UploadTexture();
    return job.texture;
}

// Fits the texture into a scaled share of the screen and keeps its proportions. A 512 by 256
// texture on a 1920 by 1080 screen at scale 0.25 has limits of 477 and 267; the width limit allows
// a height of 477 x 256 / 512 = 238, which is below 267, and the width becomes 238 / 0.5 = 476.
void ComputeTextureOverlaySize(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight,
                               float scale, int32_t& width, int32_t& height)
{
    // A scale of 0 or less means the texture's own size, however large. The same test keeps the
    // divisions below away from zero.
    if (scale <= 0.0f || textureWidth <= 0 || textureHeight <= 0)
    {
        width = textureWidth;
        height = textureHeight;
        return;
    }
    const int32_t widthLimit = int32_t((float(screenWidth - 10) + 0.5f) * scale);
    const int32_t heightLimit = int32_t((float(screenHeight - 10) + 0.5f) * scale);
    // The product is made in 64 bits, since a wide limit times a tall texture may not fit in 32.
    height = std::min(int32_t(int64_t(widthLimit) * textureHeight / textureWidth), heightLimit);
    const float aspect = float(textureHeight) / float(textureWidth);
    // Derived from the final height and not from the width limit, so the proportions also hold
    // when the height limit was the smaller one.
    width = int32_t(float(height) / aspect);
}

// Takes the scale in the first two values and the offset in the last two. Both drawing functions
// here call it before the SetPass of the material that is to use it.
void SetLightmapSTBuiltins(const float scaleOffset[4])
{
    BuiltinParamsScope scope(GetGfxDevice());
    const Vector4f value(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]);
    scope.SetVectorParam(66, value);
    scope.SetVectorParam(67, value);
}

void DrawTextureOverlay(Texture2D* texture, Object* selected, int32_t type, float scale)
{
    using namespace gi_helpers;
    if (texture == nullptr || !HasGfxDevice())
        return;
    // Both materials are fetched before any device state is touched, so returning here leaves
    // nothing to restore.
    Material* border = DebugMaterial(s_ColorMaterial, "Unlit/Color");
    Material* view = DebugMaterial(s_TextureUVMaterial, "Hidden/GIDebug/TextureUV");
    if (border == nullptr || view == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ScreenManager* screen = GetScreenManagerPtr();
    const RectInt viewport = device.GetViewport();
    // Without a screen manager the current viewport stands in for the screen.
    const int32_t screenWidth = screen != nullptr ? screen->GetWidth() : viewport.width;
    const int32_t screenHeight = screen != nullptr ? screen->GetHeight() : viewport.height;
    int32_t width = 0, height = 0;
    ComputeTextureOverlaySize(screenWidth, screenHeight, texture->GetDataWidth(), texture->GetDataHeight(), scale,
                              width, height);
    // The matrices are saved along with the viewport above; all four are put back at the end, also
    // when a pass could not be set.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    static const int32_t kColor = GetPropertyID("_Color");
    // White marks a scaled overlay, and orange one shown at the texture's own size.
    border->SetColor(kColor, scale > 0.0f ? ColorRGBAf(1, 1, 1, 1)
                                          : ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f));
    // The border is a filled quad one pixel larger on each side than the view. It has to be drawn
    // first: the view at (5, 5) then covers all but a one-pixel frame.
    device.SetViewport(RectInt(4, 4, width + 2, height + 2));
    const int32_t borderChannels = border->SetPass(0);
    if (borderChannels >= 0)
        DrawQuad(device, borderChannels);

    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kDecode = GetPropertyID("_Decode_HDR");
    static const int32_t kToLinear = GetPropertyID("_ConvertToLinearSpace");
    static const int32_t kExposure = GetPropertyID("_Exposure");
    static const int32_t kStaticUV1 = GetPropertyID("_StaticUV1");
    const float identity[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // A scale of 1 and an offset of 0 show the whole texture, whatever scale and offset an earlier
    // draw left behind.
    SetLightmapSTBuiltins(identity);
    view->SetTexture(kMainTex, texture);
    view->SetFloat(kExposure, 0.0f);
    // Irradiance needs decoding only when it was stored as RGBM, which BuildSystemTexture chose by
    // this same device test.
    const bool rgbm = type == kGITextureIrradiance && !DeviceSamplesRGB9e5();
    view->SetColor(kDecode, ColorRGBAf(rgbm ? 5.0f : -1.0f, 1.0f, 0.0f, 0.0f));
    const bool hdr = type == kGITextureEmissive || type == kGITextureIrradiance;
    // Only the two high-range views ask for the conversion, and only while the active colour space
    // is 0.
    view->SetFloat(kToLinear, hdr && GetActiveColorSpace() == 0 ? 1.0f : 0.0f);
    view->SetFloat(kStaticUV1, ReadsStaticUVs(type) ? 1.0f : 0.0f);
    device.SetViewport(RectInt(5, 5, width, height));
    const int32_t viewChannels = view->SetPass(0);
    if (viewChannels >= 0)
    {
        DrawQuad(device, viewChannels);
        ITerrainManager* terrains = GetITerrainManager();
        Terrain* terrain = terrains != nullptr && selected != nullptr ? terrains->ToTerrain(selected) : nullptr;
        // Drawn before the state is restored, because the UV wireframe relies on the view's
        // viewport and matrices to line up with the texture. It is left out at the texture's own
        // size.
        if (scale > 0.0f && terrain != nullptr)
            DrawUV1sAsPositions(type, terrain, true);
    }

    device.SetViewport(viewport);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Draws the terrain's quad mesh as a wireframe placed by its lightmap coordinates. It sets no
// viewport or matrices, so the caller must have set those of the view it should lie over.
void DrawUV1sAsPositions(int32_t type, Terrain* terrain, bool secondColour)
{
    using namespace gi_helpers;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrain == nullptr || terrains == nullptr || !HasGfxDevice())
        return;
    Mesh* mesh = terrains->GetTerrainQuadMesh(terrain);
    Material* material = DebugMaterial(s_UV1sMaterial, "Hidden/GIDebug/UV1sAsPositions");
    if (mesh == nullptr || material == nullptr)
        return;
    const bool staticSet = ReadsStaticUVs(type);
    // Index 0 is the static lightmap's scale and offset, index 1 the realtime one's.
    Vector4f st = terrain->GetRendererLightmapScaleOffset(staticSet ? 0 : 1);
    if (!staticSet)
    {
        const LightmapSettings* settings = GetLightmapSettings();
        const EnlightenRendererInformation* record =
            settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(terrain->GetInstanceID())
                                : nullptr;
        // The realtime coordinates are adjusted by the terrain's record in the scene mapping;
        // without a record the terrain's own values stand.
        if (record != nullptr)
            st = EnlightenSceneMapping::GetRealtimeLightmapST(&st, *record);
    }
    static const int32_t kColor = GetPropertyID("_Color");
    static const int32_t kStaticUV1 = GetPropertyID("_StaticUV1");
    material->SetColor(kColor, secondColour ? ColorRGBAf(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f)
                                            : ColorRGBAf(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f,
                                                         95.0f / 255.0f));
    material->SetFloat(kStaticUV1, staticSet ? 1.0f : 0.0f);
    const float scaleOffset[4] = {st.x, st.y, st.z, st.w};
    SetLightmapSTBuiltins(scaleOffset);
    const int32_t channels = material->SetPass(0);
    // Tested before wireframe mode is switched on, so this return does not leave it on.
    if (channels < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    DrawUtil::DrawMeshRaw(uint32_t(channels), *mesh, 0);
    // Wireframe is switched off outright, not put back to an earlier state, so code that had it on
    // must set it again.
    device.SetWireframe(false);
}

// Each reference is cleared even when its material is already gone. A later draw simply makes the
// materials anew through DebugMaterial.
void ReleaseGIDebugMaterials()
{
    using namespace gi_helpers;
    for (PPtr<Material>* cache : {&s_ColorMaterial, &s_TextureUVMaterial, &s_UV1sMaterial})
    {
        if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(cache->GetInstanceID())))
            DestroyObjectHighLevel(material);
        *cache = PPtr<Material>();
    }
}

void DrawBoundsWireframe(const Vector3f& centre, const Vector3f& extents)
{
    using namespace gi_helpers;
    Material* material = HasGfxDevice() ? DebugMaterial(s_ColorMaterial, "Unlit/Color") : nullptr;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The corners are computed in world space, so the world matrix must not move them. The view
    // and projection stay as the caller set them.
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const int32_t kColor = GetPropertyID("_Color");
    material->SetColor(kColor, ColorRGBAf(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f));
    const int32_t channels = material->SetPass(0);
    if (channels >= 0)
    {
        // The box is drawn one per cent larger than asked, so an extent of 10 becomes 10.1 and the
        // lines lie just outside the bounds.
        const Vector3f e = extents * 1.01f;
        Vector3f corners[8];
        // Each bit of the index picks a side: 1 for x, 2 for y, 4 for z. Corner 5 is thus +x, -y,
        // +z. The edge table depends on this numbering, and the two corners of an edge differ in
        // exactly one bit.
        for (int i = 0; i < 8; ++i)
            corners[i] = centre + Vector3f(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
        // The bottom face, the top face and the four uprights.
        const int edges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7}, {7, 6}, {6, 2},
                                  {0, 2}, {1, 3}, {5, 7}, {4, 6}};
        // Each pair of vertices makes one line, so the 12 edges send 24 vertices.
        device.ImmediateBegin(kDynamicVBOLines, uint32_t(channels > 0 ? channels : 1));
        for (const auto& edge : edges)
            for (int end = 0; end < 2; ++end)
            {
                const Vector3f& p = corners[edge[end]];
                device.ImmediateVertex(p.x, p.y, p.z);
            }
        device.ImmediateEnd();
    }
    // Restored outside the test, so a pass that could not be set still leaves the caller's matrix
    // in place.
    device.SetWorldMatrix(savedWorld);
}

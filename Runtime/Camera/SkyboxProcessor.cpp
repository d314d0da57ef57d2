/*
 * Produces the environment cube by one of three routes that ProcessSkybox picks from the ambient
 * mode: three flat colours, one flat colour, or the skybox material rendered face by face. The
 * rendered route opens a device frame if none is running, borrows a temporary target, then draws,
 * reads back and converts one face at a time. ConvertSkyboxFace also serves the three-colour
 * route, so texel layout and colour conversion live in one place. Saved state, target and frame
 * are given back in the reverse of the order they were taken.
 */
#include "Runtime/Camera/SkyboxProcessor.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SavedRenderState.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
namespace skybox_processor
{
// Texture formats of the read-back face: four bytes or four floats, alpha first.
constexpr TextureFormat kFaceBytes = 5;
constexpr TextureFormat kFaceFloats = 6;
// Render-texture formats of the target: four bytes, four half floats.
constexpr uint32_t kTargetBytes = 0;
constexpr uint32_t kTargetHalves = 2;

// The face colours of the three-colour ambient: equator around, sky up (+Y), ground down (-Y).
const ColorRGBAf& TrilightFaceColor(const RenderSettings& settings, int32_t face)
{
    if (face == 2)
        return settings.GetAmbientSkyColor();
    if (face == 3)
        return settings.GetAmbientGroundColor();
    return settings.GetAmbientEquatorColor();
}

// A plain power curve with exponent 1 / 2.2, used for the byte format; float faces go through
// LinearToGammaSpace instead. 0 and 1 come back exactly, and 0.5 becomes about 0.73.
float ShortLinearToGamma(float value)
{
    if (value == 0.0f || value == 1.0f)
        return value;
    return std::pow(value, 0.45454547f);
}

// A material without a shader, an implementation or a sub-shader counts as not six-sided, so the
// caller draws the sphere. The count is tested first because GetActiveSubShader needs a sub-shader
// to return.
bool HasSixSidedPasses(Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    return impl != nullptr && impl->GetSubShaderCount() != 0 && impl->GetActiveSubShader().GetPassCount() == 6;
}

// Rows as the face's camera sees them, top first, whatever row order the device reads back.
bool ReadBackRowsBottomUp(GfxDevice& device)
{
    // Metal targets keep their first row at the top; the others read back from the bottom row.
    return device.GetRenderer() != kGfxRendererMetal;
}

// The frame the skybox renders in, opened when none was, and closed again at the end when this opened it.
class SkyboxFrame
{
public:
    explicit SkyboxFrame(GfxDevice& device) : m_Device(device), m_Began(!device.GetFrameStats().IsInsideFrame())
    {
        if (m_Began)
            m_Device.BeginFrame();
    }
    ~SkyboxFrame()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    SkyboxFrame(const SkyboxFrame&) = delete;
    SkyboxFrame& operator=(const SkyboxFrame&) = delete;

    // A frame that was already running counts as open. One that this object asked for is checked
    // on the device, since BeginFrame may not have opened it.
    bool IsOpen() const { return !m_Began || m_Device.IsInsideFrame(); }

private:
    GfxDevice& m_Device;
    bool m_Began;
};

// A half-float target where the device renders into one, else an 8-bit one; the image format read back into it.
RenderTexture* GetSkyboxTarget(int32_t resolution, TextureFormat& imageFormat)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // Format support does not settle the choice: if the pool gives no half-float target, the 8-bit
    // one is tried as well. The result can still be null, and a target that is not null has to go
    // back to the pool. imageFormat is set along with the target, because the half floats are read
    // back as full floats.
    if (GetGraphicsCaps().IsFormatSupported(kFormatRGBA16_SFloat, kUsageRender, kFormatSupportExact))
    {
        const uint32_t format = RenderTextureFormatToGraphicsFormatReadWrite(kTargetHalves, kRTReadWriteDefault);
        if (RenderTexture* target = pool.GetTempBuffer(resolution, resolution, kDepthFormat16, format, 0, 1, 0))
        {
            imageFormat = kFaceFloats;
            return target;
        }
    }
    const uint32_t format = RenderTextureFormatToGraphicsFormatReadWrite(kTargetBytes, kRTReadWriteDefault);
    RenderTexture* target = pool.GetTempBuffer(resolution, resolution, kDepthFormat16, format, 0, 1, 0);
    imageFormat = kFaceBytes;
    return target;
}

bool RenderSkyboxFaces(const RenderSettings& settings, Material& skybox, int32_t resolution,
                       dynamic_array<ColorRGBAf>& output)
{
    GfxDevice& device = GetGfxDevice();
    // Declared first so that it is destroyed last: the state is restored and the target released
    // before the frame closes. Both early returns below leave before any render state is saved or
    // changed.
    SkyboxFrame frame(device);
    if (!frame.IsOpen())
        return false;
    TextureFormat imageFormat = kFaceBytes;
    RenderTexture* target = GetSkyboxTarget(resolution, imageFormat);
    if (target == nullptr)
        return false;
    SavedRenderState saved;
    saved.Save(device);
    Image image(resolution, resolution, imageFormat, kMemTempAlloc);
    RenderTexture::SetActive(target, 0, -1, 0);
    // The back-face mode is kept by hand next to the saved state and put back on both paths, also
    // when the sun cannot be read.
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(true);

    bool rendered = false;
    Vector3f sun;
    if (!GetSkyboxSunDirection(settings, sun))
    {
        const Light* light = settings.GetSun(~0u);
        ErrorStringObject("Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.",
                          light != nullptr && light->GetGameObjectPtr() != nullptr
                              ? light->GetGameObjectPtr()->GetInstanceID()
                              : kInstanceIDNone);
    }
    else
    {
        Matrix4x4f projection;
        // 90 degrees at aspect 1 makes each view cover exactly one cube face, so neighbouring
        // faces meet without gap or overlap. The views below hold a rotation only, which keeps the
        // eye at the centre of the unit sky sphere, between the planes at 0.1 and 10.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        device.SetWorldMatrix(Matrix4x4f::identity);

        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.SetVector(kBuiltinVectorMainLightColor, 0.0f, 0.0f, 0.0f, 0.0f);
        values.SetVector(kBuiltinVectorWorldSpaceLightPos0, sun.x, sun.y, sun.z, 0.0f);
        values.dirty = 1;

        // Tells ConvertSkyboxFace what the read-back numbers hold. An sRGB target stores gamma
        // values, and so does a project in gamma space; otherwise the numbers are linear.
        const bool gamma = IsSRGBFormat(target->GetColorFormat()) || GetActiveColorSpace() == 0;
        const bool flip = ReadBackRowsBottomUp(device);
        const bool sixSided = HasSixSidedPasses(skybox);
        ShaderPassContext& context = GetCameraRenderPassContext();
        const RectInt region(0, 0, resolution, resolution);
        for (int32_t face = 0; face < 6; ++face)
        {
            const CubeFaceRotation& rotation = GetCubeFaceRotation(face);
            Matrix4x4f view = Matrix4x4f::identity;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    view.Get(row, column) = rotation.rows[row][column];
            device.SetViewMatrix(view);
            device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            // The passes are not in face order: face 0 (+X) draws pass 2, and face 4 (+Z) draws
            // pass 0.
            if (sixSided)
                RenderSkyboxFace(skybox, kSixSidedSkyboxFacePasses[face], context);
            else
                RenderSkyboxSphere(skybox, context);
            // One image serves the six faces, so each has to be converted before the next
            // read-back overwrites it.
            device.ReadbackImage(image, region, 0, 0);
            if (flip)
                image.FlipVertically();
            ConvertSkyboxFace(output, settings.GetAmbientIntensity(), image, face, gamma);
        }
        rendered = true;
    }

    device.SetUserBackfaceMode(savedBackface);
    saved.Restore(device);
    GetRenderBufferManager().ReleaseTempBuffer(target);
    return rendered;
}
} // namespace skybox_processor
} // namespace

bool GetSkyboxSunDirection(const RenderSettings& settings, Vector3f& direction)
{
    direction = Vector3f(0, 0, -1);
    const Light* sun = settings.GetSun(~0u);
    Transform* transform =
        sun != nullptr && sun->GetGameObjectPtr() != nullptr ? sun->GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return true;
    // The rotation is read through the hierarchy, which a transform gets at its first awake.
    if (!transform->HasHierarchy())
        return false;
    direction = transform->TransformDirection(direction);
    return true;
}

bool FillCubemapWithColor(const ColorRGBAf& color, int32_t resolution, dynamic_array<ColorRGBAf>& output)
{
    // Computed in size_t because 6 x res x res no longer fits a signed 32-bit integer from a
    // resolution of 18919 on. A negative resolution counts as 0 and empties the output.
    const size_t count = 6 * size_t(resolution > 0 ? resolution : 0) * size_t(resolution > 0 ? resolution : 0);
    const ColorRGBAf linear(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                            color.a);
    output.resize_uninitialized(count);
    for (ColorRGBAf& texel : output)
        texel = linear;
    return true;
}

// The intensity is applied to gamma values: linear input is encoded first, scaled, then decoded.
// The effect on the linear result is therefore not proportional; on a pure 2.2 power curve an
// intensity of 2 raises it about 4.6 times. The output must already have room for six faces, as
// this function does not resize it and returns silently when it is too small.
void ConvertSkyboxFace(dynamic_array<ColorRGBAf>& output, float intensity, const ImageReference& image, int32_t face,
                       bool gamma)
{
    using namespace skybox_processor;
    const TextureFormat format = image.GetFormat();
    if ((format != kFaceBytes && format != kFaceFloats) || image.GetImageData() == nullptr)
        return;
    const size_t resolution = size_t(image.GetWidth());
    if (face < 0 || face >= 6 || size_t(image.GetHeight()) < resolution || output.size() < 6 * resolution * resolution)
        return;
    // Faces lie one after another. At resolution 4, face 3 starts at 3 x 16 = 48, and its texel
    // (1, 2) is at 48 + 2 x 4 + 1 = 57.
    ColorRGBAf* out = output.data() + size_t(face) * resolution * resolution;
    for (size_t y = 0; y < resolution; ++y)
    {
        const uint8_t* row = image.GetRowPtr(int32_t(y));
        for (size_t x = 0; x < resolution; ++x)
        {
            float rgb[3];
            if (format == kFaceFloats)
            {
                float texel[4];
                std::memcpy(texel, row + 16 * x, sizeof(texel));
                for (int c = 0; c < 3; ++c)
                    rgb[c] = texel[c + 1];
                if (!gamma)
                    for (float& c : rgb)
                        c = LinearToGammaSpace(c);
            }
            else
            {
                const uint8_t* texel = row + 4 * x;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = float(texel[c + 1]) / 255.0f;
                if (!gamma)
                    for (float& c : rgb)
                        c = ShortLinearToGamma(c);
            }
            out[y * resolution + x] =
                ColorRGBAf(GammaToLinearSpace(intensity * rgb[0]), GammaToLinearSpace(intensity * rgb[1]),
                           GammaToLinearSpace(intensity * rgb[2]), 1.0f);
        }
    }
}

// The ambient mode is looked at before the device, so the two colour routes work without graphics;
// the rendered skybox alone needs a device.
bool ProcessSkybox(int32_t resolution, dynamic_array<ColorRGBAf>* output)
{
    using namespace skybox_processor;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (output == nullptr || settings == nullptr || resolution < 0)
        return false;
    const int32_t mode = settings->GetAmbientMode();
    if (mode == RenderSettings::kAmbientTrilight)
    {
        output->resize_uninitialized(6 * size_t(resolution) * size_t(resolution));
        Image image(resolution, resolution, kFaceBytes, kMemTempAlloc);
        for (int32_t face = 0; face < 6; ++face)
        {
            image.ClearImage(TrilightFaceColor(*settings, face).ToRGBA32());
            // The colour passes through an 8-bit image and is rounded to steps of 1/255 on the
            // way. It is taken as a gamma value with intensity 1, so the settings' ambient
            // intensity plays no part in this route.
            ConvertSkyboxFace(*output, 1.0f, image, face, true);
        }
        return true;
    }
    Material* skybox = mode == RenderSettings::kAmbientSkybox ? settings->GetSkyboxMaterial() : nullptr;
    if (skybox == nullptr)
        return FillCubemapWithColor(settings->GetAmbientSkyColor(), resolution, *output);
    if (!HasGfxDevice())
        return false;
    // Rendered into a buffer of its own first: a failed render leaves the output as it was.
    dynamic_array<ColorRGBAf> faces(kMemTempAlloc);
    faces.resize_uninitialized(6 * size_t(resolution) * size_t(resolution));
    if (!RenderSkyboxFaces(*settings, *skybox, resolution, faces))
        return false;
    output->assign(faces.begin(), faces.end());
    return true;
}

/*
 * Stands in for a headset between the engine and a test: it answers the engine's questions about
 * eye textures, views and projections from plain fields, and logs the engine's render calls for
 * the test to inspect. Construction makes the eye textures and installs the device; destruction
 * puts the previous device back, so nested devices must go in reverse order. Within a frame,
 * beginning an eye marks it as drawn, and the hand-over uses those marks to choose which eye
 * textures to resolve into, then clears them. The pixel readers therefore see a multisampled frame
 * only after its hand-over.
 */
#include "Tests/Support/TestXRDevice.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

TestXRDevice::TestXRDevice(int32_t eyeWidth, int32_t eyeHeight, bool arrayTexture)
    : m_Width(eyeWidth), m_Height(eyeHeight), m_Array(arrayTexture), m_Previous(GetIVRDevice())
{
    for (int32_t eye = 0; eye < (arrayTexture ? 1 : 2); ++eye)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetName(eye == 0 ? "XR Eye Left" : "XR Eye Right");
        texture->SetWidth(eyeWidth);
        texture->SetHeight(eyeHeight);
        m_EyeTextures[eye] = texture;
    }
    // Both slots share one texture here, which is why the destructor compares them before
    // destroying the second.
    if (arrayTexture)
        m_EyeTextures[1] = m_EyeTextures[0];
    SetIVRDevice(this);
}

TestXRDevice::~TestXRDevice()
{
    // Uninstalled before its textures go, so the engine can't fetch a destroyed texture through
    // this device.
    SetIVRDevice(m_Previous);
    DestroyObjectHighLevel(m_EyeTextures[0]);
    if (m_EyeTextures[1] != m_EyeTextures[0])
        DestroyObjectHighLevel(m_EyeTextures[1]);
}

std::vector<int32_t> TestXRDevice::EyesBegun() const
{
    std::vector<int32_t> eyes;
    for (const Call& call : calls)
        if (call.kind == "BeginEye")
            eyes.push_back(call.eye);
    return eyes;
}

int32_t TestXRDevice::Count(const std::string& kind) const
{
    return int32_t(std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.kind == kind; }));
}

// The pixel stays all zero when the eye texture can't be made active.
std::array<uint8_t, 4> TestXRDevice::EyePixel(int32_t eye, int32_t x, int32_t y) const
{
    std::array<uint8_t, 4> pixel = {};
    if (RenderTexture::SetActive(const_cast<TestXRDevice*>(this)->GetEyeTexture(eye)))
        GetGfxDevice().CaptureScreenshot(RectInt(x, y, 1, 1), pixel.data());
    return pixel;
}

// Red 100 at x = 2 and 50 at x = 5 give (200 + 250) / 150 = 3. A failed read gives -1 too, like a
// row without red. The width must be at least 1, as the first pixel's address is taken.
float TestXRDevice::RedCentroid(int32_t eye, int32_t row) const
{
    std::vector<std::array<uint8_t, 4>> pixels(static_cast<size_t>(m_Width));
    if (!RenderTexture::SetActive(const_cast<TestXRDevice*>(this)->GetEyeTexture(eye)) ||
        !GetGfxDevice().CaptureScreenshot(RectInt(0, row, m_Width, 1), pixels[0].data()))
        return -1.0f;
    float weight = 0, sum = 0;
    for (int32_t x = 0; x < m_Width; ++x)
    {
        weight += float(pixels[size_t(x)][0]);
        sum += float(pixels[size_t(x)][0]) * float(x);
    }
    return weight > 0 ? sum / weight : -1.0f;
}

intptr_t TestXRDevice::OnEyeSurfaceCreated(void*, RenderSurfaceBase*, bool*, void*)
{
    // Takes none of the surfaces: the back end makes their storage.
    calls.push_back({"EyeSurfaceCreated", -1, 0});
    return 0;
}

RenderTextureDesc TestXRDevice::GetEyeTextureDescriptor()
{
    RenderTextureDesc desc;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.flags &= ~uint32_t(kRenderTextureGenerateMips);
    desc.dimension = m_Array ? kTexDim2DArray : kTexDim2D;
    desc.volumeDepth = m_Array ? 2 : 1;
    // Two textures, one per eye.
    desc.vrUsage = m_Array ? 2 : 1;
    if (eyeColorFormat != 0)
        desc.colorFormat = eyeColorFormat;
    return desc;
}

void TestXRDevice::SetRenderViewportScaleSupported(bool supported)
{
    calls.push_back({"ViewportScaleSupported", -1, supported ? 1u : 0u});
}

int32_t TestXRDevice::GetEyeTextureDimension()
{
    return m_Array ? kTexDim2DArray : kTexDim2D;
}

RenderTexture* TestXRDevice::GetEyeTexture(int32_t eye)
{
    // With one further view, eye 2 is accepted and gets slot 0's texture, while eye 3 gets null.
    if (!eyeTexturesPresent || eye < 0 || eye > 1 + furtherViews)
        return nullptr;
    return m_EyeTextures[eye > 1 ? 0 : eye];
}

float TestXRDevice::GetEyeAspectRatio(const Rectf*, int32_t, int32_t)
{
    return float(m_Width) / float(m_Height);
}

Matrix4x4f TestXRDevice::GetEyeViewMatrix(Camera* camera, int32_t eye)
{
    // From the camera's transform, as a head pose would be, never from the camera's (explicit) view.
    Matrix4x4f view;
    // The z flip turns the transform's forward +z into the view space's -z.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    if (GameObject* go = camera != nullptr ? camera->GetGameObjectPtr() : nullptr)
        if (Transform* transform = go->GetTransformPtr())
            MultiplyMatrices4x4InPlace(view, transform->GetWorldToLocalMatrixNoScale());
    // Further views keep the unshifted centre view.
    if (eye != 0 && eye != 1)
        return view;
    // The left eye sits half the separation to the camera's left: the world moves right in its view.
    Matrix4x4f offset;
    // A separation of 0.2 shifts the left view by +0.1 and the right by -0.1.
    offset.SetTranslate(Vector3f(eye == 0 ? separation * 0.5f : -separation * 0.5f, 0, 0));
    MultiplyMatrices4x4InPlace(offset, view);
    return offset;
}

// The eye doesn't change the result: both share one symmetric projection, so parallax comes from
// the view matrices alone.
Matrix4x4f TestXRDevice::GetEyeProjectionMatrix(Camera* camera, int32_t eye)
{
    Matrix4x4f projection;
    if (camera != nullptr)
        projection.SetPerspective(camera->GetFieldOfView(), GetEyeAspectRatio(nullptr, eye, renderingMode),
                                  camera->GetNear(), camera->GetFar());
    return projection;
}

void TestXRDevice::BeginCameraRender(Camera*, bool singleCullingPass)
{
    calls.push_back({"CombinedCulling", singleCullingPass ? 1 : 0, 0});
}

void TestXRDevice::BeginEyeRender(Camera*, int32_t eye, int32_t stereoMode)
{
    // A single-pass render draws both eyes at once.
    const uint32_t eyes = eye == 0 || eye == 1 ? (stereoMode != 0 ? 3u : 1u << eye) : 0u;
    // In multi-pass, eye 1 records mask 2; a further view records 0 and so marks no eye as drawn.
    calls.push_back({"BeginEye", eye, eyes});
    m_EyesDrawn |= eyes;
}

void TestXRDevice::EndEyeRender(Camera*, int32_t eye)
{
    calls.push_back({"EndEye", eye, 0});
}

void TestXRDevice::AddStereoCamera(Camera*)
{
    calls.push_back({"AddCamera", -1, 0});
}

void TestXRDevice::RemoveStereoCamera(Camera*)
{
    calls.push_back({"RemoveCamera", -1, 0});
}

void TestXRDevice::ResolveIntoEyeTextures(const StereoRenderTexture* target, bool resolve)
{
    calls.push_back({"HandOver", -1, resolve ? 1u : 0u});
    // A multisampled target is resolved into the eye textures here, as a headset's compositor does; only the eyes
    // drawn since the last hand-over, whose intermediates hold this frame.
    const uint32_t drawn = m_EyesDrawn;
    // Cleared ahead of the early return, so a hand-over without a resolve also uses up the marks
    // and they can't leak into the next one.
    m_EyesDrawn = 0;
    if (!resolve || target == nullptr || target->IsEmpty() || !eyeTexturesPresent)
        return;
    // The array case has one texture for both eyes and ignores the marks; otherwise a lone eye 1
    // (mask 2) would fail the test for bit 0. With two textures, mask 2 resolves the right eye
    // only.
    for (int32_t eye = 0; eye < (m_Array ? 1 : 2); ++eye)
        if ((drawn & (1u << eye)) != 0 || m_Array)
            if (RenderTexture* source = target->GetTexture(eye);
                source != nullptr && source != m_EyeTextures[eye] && m_EyeTextures[eye]->Create())
            {
                // Bound first: leaving a multisampled target resolves it into its own texture, not the eye's.
                RenderTexture::SetActive(source);
                source->ResolveAntiAliasedSurface(*m_EyeTextures[eye]);
            }
}

void TestXRDevice::CheckEyeTextureAntiAliasing(Camera*)
{
    calls.push_back({"CheckCamera", -1, 0});
}

// Tests must look for this call under the kind "Output".
void TestXRDevice::MirrorToGameView()
{
    calls.push_back({"Output", -1, 0});
}

// The camera kind on Mesa: frames a scripted provider reports, the engine textures wrapped around its native
// textures on a material (made, re-pointed, remade, dropped), matrices reaching the camera and the material,
// the parameters it is sent, and the script event of a received frame.

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Tests/XRScriptListeners.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/TestScreenManager.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <gtest/gtest.h>

#include <GLES3/gl32.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xrscripttest
{
// The script listener's record: each camera event adds "Camera". It outlives a single test, so
// SetUp clears it.
std::vector<std::string>& Seen();
}

namespace
{
// A provider that answers with the frame the test prepared and records what it was sent.
struct ScriptedCamera
{
    // Zeroed, so an unprepared frame announces no textures and sets no flags.
    XRCameraFrame next = {};
    int32_t answer = kXRSuccess;
    // Copies of the parameters, because the tests read them after the provider call has returned.
    std::vector<XRCameraFrameParams> sent;

    // The data pointer is the userData that Provider() sets to this object. The frame is filled
    // only on success, so a failing answer leaves the caller's frame untouched.
    static int32_t GetFrame(XRSubsystemHandle, void* data, const XRCameraFrameParams* params, XRCameraFrame* frame)
    {
        ScriptedCamera& self = *static_cast<ScriptedCamera*>(data);
        self.sent.push_back(*params);
        if (self.answer == kXRSuccess)
            std::memcpy(static_cast<void*>(frame), &self.next, sizeof(XRCameraFrame));
        return self.answer;
    }
    // Does nothing, but must exist: SetCameraProvider refuses a provider whose third function is
    // null.
    static int32_t Third(XRSubsystemHandle, void*) { return kXRSuccess; }
    // The second function is left null on purpose, which registration accepts. The provider points
    // at this object, which must therefore outlive the subsystem's use of it.
    XRCameraProvider Provider() { return {this, &GetFrame, nullptr, &Third}; }
};

// Runs a real subsystem against the base class's GLES device, a scripted provider and a script
// object that listens for its event. Tests alter m_Provider.next, call UpdateFrame and compare the
// subsystem, device, material and listener with it.
class XRCameraTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "XR Camera Tests", std::vector<const char*>{XRScriptingClasses::kAssembly});
        // Kept so that TearDown can put it back; m_Screen is a member and must not stay installed
        // once the fixture is gone.
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 640;
        m_Screen.height = 480;
        SetScreenManager(&m_Screen);
        m_Subsystem = ZORVA_NEW(XRCameraSubsystem, kMemVR)();
        // The script object the event goes to, as the script side's SetHandle would bind it.
        m_Subsystem->scriptHandle.AcquireStrong(ScriptingObjectNew(XRScriptingClasses::Get().xrCameraSubsystem));
        xrscripttest::ListenToCamera(m_Subsystem->scriptHandle.Resolve());
        ASSERT_EQ(kXRSuccess, m_Subsystem->SetCameraProvider(m_Provider.Provider()));
        xrscripttest::Seen().clear();
    }
    void TearDown() override
    {
        // The subsystem goes first, while the device, the script domain and the native textures it
        // wraps still exist.
        m_Subsystem->Shutdown();
        ZORVA_DELETE(m_Subsystem, kMemVR);
        // The native textures belong to the test, which deletes them once no wrapper uses them and
        // before the base class takes the device down.
        for (uint32_t name : m_GLTextures)
            m_Device->GetApi().DeleteTexture(name);
        SetScreenManager(m_PreviousScreen);
        m_Scripts.reset();
        // Cleaned after the script scope has closed, so a later test does not get classes looked
        // up in this one; the check avoids touching a table that was not built.
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        MeshDrawGLESTest::TearDown();
    }

    // A GL texture of that size filled with one colour.
    void* NewNativeTexture(int32_t width, int32_t height, uint8_t red, uint8_t green)
    {
        ApiGLES& api = m_Device->GetApi();
        const uint32_t name = api.GenTexture();
        api.BindTexture(0, name, GL_TEXTURE_2D);
        // Four zeroed bytes per texel; the loop leaves blue at 0 and makes alpha opaque.
        std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < texels.size(); i += 4)
        {
            texels[i] = red;
            texels[i + 1] = green;
            texels[i + 3] = 255;
        }
        api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        m_GLTextures.push_back(name);
        // The GL name itself travels as the pointer value and is not an address.
        // DeviceNativeTexture returns the same form, so the two compare directly.
        return reinterpret_cast<void*>(uintptr_t(name));
    }
    static void Describe(XRCameraTextureDesc& desc, void* native, uint64_t width, uint64_t height, const char* name)
    {
        desc.nativeTexture = native;
        desc.width = width;
        desc.height = height;
        desc.graphicsFormat = kFormatRGBA8_UNorm;
        // Clearing first and copying at most size - 1 bytes keeps the name terminated and leaves
        // no rest of a longer earlier name.
        std::memset(desc.propertyName, 0, sizeof(desc.propertyName));
        std::strncpy(desc.propertyName, name, sizeof(desc.propertyName) - 1);
    }
    Material& NewMaterial()
    {
        Material* material = Material::CreateMaterial(LoadPlayerDataShader("Internal-GUITexture.shader"), 0);
        m_Objects.insert(m_Objects.begin(), material);
        // The subsystem refers to the material by instance ID. Tests that skip this helper run
        // without a material.
        m_Subsystem->material = material->GetInstanceID();
        return *material;
    }
    std::vector<InstanceID> TextureIDs() const
    {
        std::vector<InstanceID> ids;
        for (const XRCameraSubsystem::TextureEntry& entry : m_Subsystem->textures)
            ids.push_back(entry.texture);
        return ids;
    }
    // Asks the device which native texture stands behind the wrapper, not what the entry recorded;
    // null when the ID leads to no Texture2D.
    void* DeviceNativeTexture(InstanceID id)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(id));
        return texture != nullptr ? m_Device->GetNativeTexturePointer(texture->GetTextureID()) : nullptr;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    ScriptedCamera m_Provider;
    XRCameraSubsystem* m_Subsystem = nullptr;
    std::vector<uint32_t> m_GLTextures;
};

TEST_F(XRCameraTest, TexturesFollowTheProvidersDescriptorsFrameByFrame)
{
    Material& material = NewMaterial();
    // Eight for the frame's descriptors and a ninth to swap in for the first one in the third
    // step.
    void* natives[9];
    for (void*& native : natives)
        native = NewNativeTexture(2, 2, 0, 255);
    // Ten announced, eight carried: every descriptor of the frame is read, the count capped.
    XRCameraFrame& frame = m_Provider.next;
    // Only "_MainTex" is a property of the shader; the others become "_Tex1", "_Tex2" and so on.
    // Describe copies the name, so the temporary string may end with the call.
    for (int i = 0; i < 8; ++i)
        Describe(frame.textures[i], natives[i], 2, 2, i == 0 ? "_MainTex" : ("_Tex" + std::to_string(i)).c_str());
    // The material's shader samples "_MainTex", which the first descriptor names.
    // A name that fills its field without a terminator.
    std::memset(frame.textures[7].propertyName, 'x', sizeof(frame.textures[7].propertyName));
    frame.textureCount = 10;

    // 'S' the entry keeps its texture, 'N' it has a new one, '0' none.
    struct Step
    {
        const char* what;
        // Changes the one shared frame, so the steps add up and their order matters: the width of
        // 20000 set in the seventh step is why the eighth still expects '0' first.
        std::function<void(XRCameraFrame&)> change;
        // One letter per expected entry, so its length is also the expected count: "SSS" means
        // three entries, all keeping their textures.
        std::string kept;
    };
    const Step steps[] = {
        {"ten announced", [](XRCameraFrame&) {}, "NNNNNNNN"},
        {"the same frame again", [](XRCameraFrame&) {}, "SSSSSSSS"},
        {"a new native texture of the same size", [&](XRCameraFrame& f) { f.textures[0].nativeTexture = natives[8]; },
         "SSSSSSSS"},
        {"a size change", [](XRCameraFrame& f) { f.textures[1].height = 4; }, "SNSSSSSS"},
        {"a format change", [](XRCameraFrame& f) { f.textures[2].graphicsFormat = kFormatRGBA8_SRGB; }, "SSNSSSSS"},
        {"three left", [](XRCameraFrame& f) { f.textureCount = 3; }, "SSS"},
        {"one the device cannot make", [](XRCameraFrame& f) { f.textures[0].width = 20000; }, "0SS"},
        {"four again", [](XRCameraFrame& f) { f.textureCount = 4; }, "0SSN"},
    };
    std::vector<InstanceID> before;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change(frame);
        m_Subsystem->UpdateFrame();
        const std::vector<InstanceID> after = TextureIDs();
        // An assertion, because the loop below indexes the expected letters by the entries found.
        ASSERT_EQ(step.kept.size(), after.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            SCOPED_TRACE(i);
            const XRCameraSubsystem::TextureEntry& entry = m_Subsystem->textures[i];
            if (step.kept[i] == '0')
            {
                EXPECT_EQ(0, after[i]);
                // Only the first descriptor names a property of the material's shader.
                if (i == 0)
                {
                    // The material must have been cleared too, or it would go on naming a wrapper
                    // that is destroyed.
                    EXPECT_EQ(nullptr, material.GetTexture(GetPropertyID("_MainTex")));
                }
                continue;
            }
            ASSERT_NE(0, after[i]);
            if (step.kept[i] == 'S')
            {
                // Holds even when the native texture changed, as in the third step: with size and
                // format unchanged the wrapper is pointed at the new texture, and its ID survives.
                EXPECT_EQ(before[i], after[i]);
            }
            else if (i < before.size())
            {
                // Compared only where the last step had an entry: in "four again" the fourth entry
                // follows a list of three, so there is no old ID to differ from.
                EXPECT_NE(before[i], after[i]);
            }
            // The device samples the provider's current texture; the material binds the wrapper by its name.
            EXPECT_EQ(frame.textures[i].nativeTexture, DeviceNativeTexture(after[i]));
            EXPECT_EQ(frame.textures[i].nativeTexture, entry.desc.nativeTexture);
            if (i == 0)
            {
                EXPECT_EQ(Object::IDToPointer(after[i]), material.GetTexture(GetPropertyID("_MainTex")));
            }
            const Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(after[i]));
            EXPECT_EQ(61u, texture->GetHideFlags());
            EXPECT_EQ(int32_t(uint32_t(frame.textures[i].height)), texture->GetDataHeight());
        }
        // The name that filled its field is cut at its last byte before anything reads it.
        if (after.size() == 8)
        {
            EXPECT_EQ(std::string(127, 'x'), m_Subsystem->textures[7].desc.propertyName);
        }
        // A replaced or dropped wrapper is gone.
        for (size_t i = 0; i < before.size(); ++i)
        {
            // Skips entries that had no texture and IDs still in use; what remains was replaced or
            // dropped in this step.
            if (before[i] != 0 && std::find(after.begin(), after.end(), before[i]) == after.end())
            {
                EXPECT_EQ(nullptr, Object::IDToPointer(before[i])) << i;
            }
        }
        before = after;
    }
}

TEST_F(XRCameraTest, AProviderWithoutItsThirdFunctionIsRefusedAndNothingChangesOrIsTold)
{
    XRCameraFrame& frame = m_Provider.next;
    Describe(frame.textures[0], NewNativeTexture(2, 2, 0, 255), 2, 2, "_MainTex");
    frame.textureCount = 1;
    frame.flags = kXRCameraFrameTimestamp | kXRCameraFrameAverageBrightness;
    frame.timestamp = 77;
    frame.averageBrightness = 0.5f;

    XRCameraProvider partial = m_Provider.Provider();
    // The rest of the provider is valid, so the refusal can only come from this missing function.
    partial.Function3 = nullptr;
    EXPECT_EQ(kXRInvalidArguments, m_Subsystem->SetCameraProvider(partial));
    // A refused provider is not stored even in part; UpdateFrame then has nobody to ask, which is
    // why nothing was sent.
    EXPECT_EQ(nullptr, m_Subsystem->provider.userData);
    m_Subsystem->UpdateFrame();
    EXPECT_TRUE(m_Provider.sent.empty());
    EXPECT_TRUE(m_Subsystem->textures.empty());
    EXPECT_EQ(0u, m_Subsystem->validFlags);
    EXPECT_EQ(0, m_Subsystem->timestamp);
    EXPECT_TRUE(xrscripttest::Seen().empty());

    // A provider's own failure keeps what the last frame gave, and tells nobody either.
    ASSERT_EQ(kXRSuccess, m_Subsystem->SetCameraProvider(m_Provider.Provider()));
    // The null second function was replaced at registration by a default that returns its
    // argument, so it can be called without a check.
    EXPECT_EQ(reinterpret_cast<void*>(&frame), m_Subsystem->provider.Function2(&frame));
    m_Subsystem->UpdateFrame();
    EXPECT_EQ(std::vector<std::string>{"Camera"}, xrscripttest::Seen());
    const InstanceID texture = m_Subsystem->textures[0].texture;
    // The frame now says timestamp 78 and no textures, but the failing provider does not deliver
    // it, so 77 and the one texture must remain.
    m_Provider.answer = kXRFailure;
    frame.timestamp = 78;
    frame.textureCount = 0;
    m_Subsystem->UpdateFrame();
    EXPECT_EQ(77, m_Subsystem->timestamp);
    EXPECT_EQ(uint32_t(kXRCameraValidTimestamp | kXRCameraValidAverageBrightness), m_Subsystem->validFlags);
    ASSERT_EQ(1u, m_Subsystem->textures.size());
    EXPECT_EQ(texture, m_Subsystem->textures[0].texture);
    // Still the single event of the successful frame; the failed one raised none.
    EXPECT_EQ(1u, xrscripttest::Seen().size());
}

TEST_F(XRCameraTest, MatricesReachTheCameraAndTheMaterialAndTheScreenIsSentAsTheProviderExpects)
{
    Material& material = NewMaterial();
    GameObject& go = NewGameObject("XR camera");
    Camera& camera = AddComponent<Camera>(go);
    camera.SetNear(0.25f);
    camera.SetFar(40.0f);
    m_Subsystem->camera = camera.GetInstanceID();
    XRCameraFrame& frame = m_Provider.next;
    for (int i = 0; i < 16; ++i)
    {
        // Each element differs, 0.5 to 8 here and -3 to 12 in the display matrix, so a transposed
        // or shifted copy would show in the byte comparisons below.
        frame.projectionMatrix[i] = float(i + 1) * 0.5f;
        frame.displayMatrix[i] = float(i) - 3.0f;
    }
    frame.flags = kXRCameraFrameProjectionMatrix | kXRCameraFrameDisplayMatrix | kXRCameraFrameAverageColorTemperature;
    frame.averageColorTemperature = 6500.0f;

    struct Case
    {
        int32_t orientation, sent;
    };
    // 1, 4 and 0 go through unchanged, while 5 and -1, just outside that range, are sent as 0.
    for (const Case& c : {Case{1, 1}, Case{4, 4}, Case{0, 0}, Case{5, 0}, Case{-1, 0}})
    {
        m_Screen.SetScreenOrientation(c.orientation);
        m_Subsystem->UpdateFrame();
        ASSERT_FALSE(m_Provider.sent.empty());
        // Refers into the vector of sent parameters, so it holds only until the next UpdateFrame
        // appends to it.
        const XRCameraFrameParams& params = m_Provider.sent.back();
        EXPECT_EQ(c.sent, params.screenOrientation) << c.orientation;
        EXPECT_EQ(0.25f, params.zNear);
        EXPECT_EQ(40.0f, params.zFar);
        EXPECT_EQ(640.0f, params.screenWidth);
        EXPECT_EQ(480.0f, params.screenHeight);
    }
    // The provider's frame flags and the subsystem's valid flags are separate sets of constants;
    // each flag sent must appear as its counterpart and no other may be set.
    EXPECT_EQ(
        uint32_t(kXRCameraValidProjectionMatrix | kXRCameraValidDisplayMatrix | kXRCameraValidAverageColorTemperature),
        m_Subsystem->validFlags);
    EXPECT_EQ(6500.0f, m_Subsystem->averageColorTemperature);
    EXPECT_EQ(0, std::memcmp(frame.projectionMatrix, camera.GetProjectionMatrix().GetPtr(), sizeof(float) * 16));
    SharedMaterialData* shared = material.AcquireSharedMaterialData();
    ASSERT_NE(nullptr, shared);
    // Copied out before the shared data acquired above is released. The matrix is stored as an
    // array property with one element.
    const dynamic_array<Matrix4x4f> display =
        shared->GetProperties().GetMatrixArray(GetPropertyID("_ZorvaDisplayTransform"));
    shared->Release();
    ASSERT_EQ(1u, display.size());
    EXPECT_EQ(0, std::memcmp(frame.displayMatrix, display[0].GetPtr(), sizeof(float) * 16));

    // Without a camera nothing is sent for the planes.
    m_Subsystem->camera = 0;
    m_Subsystem->UpdateFrame();
    EXPECT_EQ(0.0f, m_Provider.sent.back().zNear);
    EXPECT_EQ(0.0f, m_Provider.sent.back().zFar);
    DestroyGameObject(go);
}
} // namespace

/*
 * Brings up the parts of the engine that a clear or a textured quad needs and takes them down
 * again. InstalledClearShader creates the managers and puts a freshly built shader under the
 * built-in resource's instance ID; Uninstall, or the destructor, undoes this. QuadProgram hands
 * its program and a texture directly to the device: Bind sets the state, and the draw is left to
 * the caller. UploadTexture makes a texture that can be passed to Bind.
 */
#pragma once
// For the graphics-helper tests on the OpenGL ES device: the built-in clear shader installed as the
// built-in resource the engine looks it up as (built from content/player/shaders with its compiled programs),
// a program that draws the quad's texture coordinates, and a 2D texture uploaded from RGBA8 texels.

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <string>
#include <vector>

namespace graphicshelpertest
{
class InstalledClearShader
{
public:
    ~InstalledClearShader() { Uninstall(); }

    bool Install()
    {
        // A file system that already exists is used as it is and left in place by Uninstall; only
        // one created here is destroyed.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_MadeFileSystem = true;
        }
        CreateAsyncReadManager();
        CreatePersistentManager();
        // Set before the steps that can fail, so that Uninstall still takes the managers down
        // after Install returned false.
        m_Installed = true;
        InitBuiltinResources();
        const InstanceID id =
            GetBuiltinResourceStore().GetResourceInstanceID(TypeOf<Shader>(), "Internal-Clear.shader");
        BuiltShader built;
        std::string error;
        if (id == kInstanceIDNone ||
            !BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Internal-Clear.shader",
                                 DefaultShaderPlatformTargets(), built, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        // The built shader serves only to yield its stored bytes. It is deleted, and the bytes are
        // read into a new object produced under the built-in ID, since the engine finds the shader
        // by that ID.
        const std::vector<uint8_t> bytes = shadertest::StoredBytes(built);
        DeleteObjectAndUnregister(built.shader);
        Shader* shader = static_cast<Shader*>(
            Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), id, kMemBaseObject, kCreateObjectDefault));
        transfertest::ReadFast(*shader, bytes);
        shader->PostRead();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        // True only if the engine's own lookup arrives at this very object. A false from here adds
        // no test failure, so the caller has to check the result.
        return Shader::GetClearShader() == shader;
    }
    void Uninstall()
    {
        // Makes a second call harmless, for example an explicit Uninstall followed by the
        // destructor.
        if (!m_Installed)
            return;
        m_Installed = false;
        // The built-in shaders and their store go first, then the managers in the reverse of the
        // order in which Install created them.
        Shader::UnloadBuiltinShaders();
        GetBuiltinResourceStore().UnloadAll();
        DestroyPersistentManager();
        DestroyAsyncReadManager();
        if (m_MadeFileSystem)
            DestroyVirtualFileSystem();
        m_MadeFileSystem = false;
    }

private:
    bool m_Installed = false;
    bool m_MadeFileSystem = false;
};

// Samples _MainTex point-filtered at the vertices' first texture coordinate; positions 0..1 cover the target.
class QuadProgram
{
public:
    explicit QuadProgram(GfxDeviceGLES& device) : m_Device(device)
    {
        // Positions are mapped from 0..1 to clip space by x * 2 - 1: 0 becomes -1, 0.5 becomes 0
        // and 1 becomes 1.
        static const char* const kSource = "#version 300 es\n"
                                           "precision highp float;\n"
                                           "#ifdef VERTEX\n"
                                           "in vec4 in_POSITION0;\n"
                                           "in vec2 in_TEXCOORD0;\n"
                                           "out vec2 uv;\n"
                                           "void main() {\n"
                                           "  uv = in_TEXCOORD0;\n"
                                           "  gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0);\n"
                                           "}\n"
                                           "#endif\n"
                                           "#ifdef FRAGMENT\n"
                                           "uniform sampler2D _MainTex;\n"
                                           "in vec2 uv;\n"
                                           "out vec4 fragColor;\n"
                                           "void main() { fragColor = texture(_MainTex, uv); }\n"
                                           "#endif\n";
        GpuProgramCreationParameters info;
        m_Program.reset(device.CreateGpuProgram(kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(kSource),
                                                std::strlen(kSource), info));
        // Creating the program fills info, so the parameters can be taken from it only afterwards;
        // this object then owns them.
        m_Parameters.reset(info.TakeParameters());
        m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    }
    ~QuadProgram() { m_Sheet->Release(); }
    // To be checked before Bind, which uses the program and its parameters without testing them.
    bool IsValid() const { return m_Program != nullptr && m_Program->IsSupported(); }
    void Bind(TextureID texture)
    {
        m_Sheet->SetTextureWithID(GetPropertyID("_MainTex"), texture, 2, 0);
        // Emptied first, so that a repeated Bind does not append to the values of the previous
        // one.
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        // Slot 0 stays null and the single program goes into slot 1; the slots not listed are null
        // as well. The parameter and data arrays use the same positions.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device.SetShadersThreadable(programs, parameters, data);
        const GfxTextureBinding binding = {0, 0, 2, texture};
        m_Device.SetTextures(1, 1, &binding);
        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        m_Device.SetRasterState(m_Device.CreateRasterState(raster));
    }

private:
    GfxDeviceGLES& m_Device;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ShaderPropertySheet* m_Sheet = nullptr;
    // Kept as a member, so the pointer given to the device in Bind stays valid after Bind returns,
    // until the next Bind or destruction.
    dynamic_array<uint8_t> m_Stream;
};
// A point-sampled RGBA8 2D texture of the texels (rows from the bottom); the caller deletes it.
inline TextureID UploadTexture(int32_t width, int32_t height, const std::vector<uint8_t>& texels)
{
    GfxDevice& device = GetGfxDevice();
    const TextureID id = device.CreateTextureID();
    TextureUploadDesc desc;
    desc.data = texels.data();
    desc.dataSize = texels.size();
    desc.width = width;
    desc.height = height;
    desc.format = kFormatRGBA8_UNorm;
    device.UploadTexture2D(id, desc);
    device.SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
    return id;
}
} // namespace graphicshelpertest

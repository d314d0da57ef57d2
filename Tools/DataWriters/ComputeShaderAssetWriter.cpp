#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
constexpr int32_t kComputeSourceLevel = 5;
const char kKernelPragma[] = "#pragma kernel ";

struct KernelLine
{
    std::string name;
    std::vector<std::string> words;
};
} // namespace

ComputeShader* BuildComputeShaderFromFile(const std::string& path, const std::string& name, std::string& error,
                                          InstanceID id)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + path;
        return nullptr;
    }
    std::vector<KernelLine> kernels;
    std::string body;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, sizeof(kKernelPragma) - 1, kKernelPragma) != 0)
        {
            body += line;
            body += '\n';
            continue;
        }
        std::istringstream words(line.substr(sizeof(kKernelPragma) - 1));
        KernelLine kernel;
        words >> kernel.name;
        for (std::string word; words >> word;)
            kernel.words.push_back(word);
        if (!kernel.name.empty())
            kernels.push_back(kernel);
    }
    if (kernels.empty())
    {
        error = path + " names no kernel";
        return nullptr;
    }
    ComputeShader* shader = static_cast<ComputeShader*>(
        Object::Produce(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), id, kMemBaseObject, kCreateObjectDefault));
    shader->SetName(name.c_str());
    ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
    variant.targetRenderer = kGfxRendererOpenGLES3x;
    variant.targetLevel = kComputeSourceLevel;
    for (const KernelLine& line : kernels)
    {
        std::string code = "#version 310 es\n";
        for (const std::string& word : line.words)
            code += "#define " + word + " 1\n";
        code += body;
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyID(line.name.c_str());
        kernel.code.assign(reinterpret_cast<const uint8_t*>(code.data()),
                           reinterpret_cast<const uint8_t*>(code.data()) + code.size());
    }
    return shader;
}

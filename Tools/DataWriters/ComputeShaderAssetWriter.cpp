/*
 * Reads one GLSL file, separates its kernel lines from the shared body, and builds a compute
 * shader from them. The first variant stores GLSL text for each kernel; the optional Metal variant
 * is filled by AddMetalKernel, which also records bindings and constant-buffer layouts. Failures
 * put a message in error and give null, so a caller gets either a complete shader or nothing.
 */
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tools/DataWriters/MetalProgramSource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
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

// local_size_x/y/z of the GLSL code (1 where not given).
bool ReadThreadgroupSize(const std::string& code, uint32_t threads[3])
{
    static const char* kAxes[3] = {"local_size_x", "local_size_y", "local_size_z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        threads[axis] = 1;
        // Only the first occurrence in the text counts. From "local_size_x = 8" the search skips
        // blanks and the equals sign and reads 8; a name in place of digits is refused.
        const size_t at = code.find(kAxes[axis]);
        if (at == std::string::npos)
            continue;
        const size_t digits = code.find_first_not_of(" \t=", at + std::strlen(kAxes[axis]));
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(code[digits])))
            return false;
        const unsigned long value = std::strtoul(code.c_str() + digits, nullptr, 10);
        if (value == 0 || value > 1024)
            return false;
        threads[axis] = uint32_t(value);
    }
    return true;
}

// The kernel on Metal from the shader's Metal twin, its records read from computeMain. Without a twin the program
// fails to compile on the device, naming the file; a twin whose kernel cannot be read fails the build.
bool AddMetalKernel(const std::string& path, const std::string& twinText, bool hasTwin, const KernelLine& line,
                    const std::string& glsl, ComputeShaderVariant& variant, std::string& error)
{
    // The kernel joins the variant before anything is checked, so after a failure the variant
    // holds an unfinished kernel. The caller deletes the whole shader then.
    ComputeShaderKernel& kernel = variant.kernels.emplace_back();
    kernel.name = GetPropertyID(line.name.c_str());
    std::string resolvedGLSL;
    // The size is read after the conditionals are resolved, so a kernel whose word selects another
    // local size gets that one.
    if (!ResolveMetalConditionals(glsl, line.words, resolvedGLSL, error) ||
        !ReadThreadgroupSize(resolvedGLSL, kernel.threadGroupSize))
    {
        // ReadThreadgroupSize leaves no message, so an empty error stands for its failure; error
        // has to be empty on entry for this.
        error = path + " (" + line.name + "): " + (error.empty() ? "threadgroup size not read" : error);
        return false;
    }
    std::string source;
    ShaderVariantRecords records;
    // Without a twin the records stay empty and the loops below add no bindings.
    if (!hasTwin)
        source = "#error no Metal version of " + path + "\n";
    else if (!ResolveMetalConditionals(twinText, line.words, source, error) ||
             !ReflectMetalKernel(source, records, error))
    {
        error = MetalTwinOf(path) + " (" + line.name + "): " + error;
        return false;
    }
    for (const ShaderConstantBufferRecord& cb : records.constantBuffers)
    {
        // A layout here is a flat list of values, with no place for nested structures.
        if (!cb.structs.empty())
        {
            error = MetalTwinOf(path) + " (" + line.name + "): " + cb.name + " holds structures";
            return false;
        }
        const int32_t name = GetPropertyID(cb.name.c_str());
        ComputeShaderResource& binding = kernel.cbs.emplace_back();
        binding.name = name;
        binding.bindPoint = int32_t(cb.bindIndex);
        // Bind points belong to the kernel, layouts to the variant. The first kernel that uses a
        // buffer records its layout and later ones reuse it by name, so kernels have to agree on
        // it.
        bool listed = false;
        for (const ComputeShaderCB& known : variant.constantBuffers)
            listed = listed || known.name == name;
        if (listed)
            continue;
        ComputeShaderCB& layout = variant.constantBuffers.emplace_back();
        layout.name = name;
        layout.byteSize = int32_t(cb.size);
        for (const ShaderValueRecord& value : cb.values)
        {
            ComputeShaderParam& param = layout.params.emplace_back();
            param.name = GetPropertyID(value.name.c_str());
            param.type = value.type == 1 ? 1 : 0;
            param.offset = int32_t(value.offset);
            param.arraySize = int32_t(value.arraySize);
            // Anything but a matrix counts as one row.
            param.rowCount = int32_t(value.matrix ? value.rows : 1);
            param.colCount = int32_t(value.columns);
        }
    }
    for (const ShaderTextureRecord& texture : records.textures)
    {
        ComputeShaderResource& binding = kernel.textures.emplace_back();
        binding.name = GetPropertyID(texture.name.c_str());
        binding.bindPoint = int32_t(texture.index);
        binding.samplerBindPoint = texture.sampler;
        binding.texDimension = int32_t(texture.dimension);
    }
    for (const ShaderStorageBufferRecord& buffer : records.buffers)
    {
        ComputeShaderResource& binding = (buffer.writable ? kernel.outBuffers : kernel.inBuffers).emplace_back();
        binding.name = GetPropertyID(buffer.name.c_str());
        binding.bindPoint = int32_t(buffer.index);
    }
    const std::string blob = WriteMetalComputeBlob(source, kernel.threadGroupSize);
    // Copied by length, so zero bytes inside the blob are kept.
    kernel.code.assign(reinterpret_cast<const uint8_t*>(blob.data()),
                       reinterpret_cast<const uint8_t*>(blob.data()) + blob.size());
    return true;
}
} // namespace

ComputeShader* BuildComputeShaderFromFile(const std::string& path, const std::string& name, std::string& error,
                                          InstanceID id, bool withMetal)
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
        // The text has to start in the first column; an indented kernel line stays in the body as
        // ordinary source.
        if (line.compare(0, sizeof(kKernelPragma) - 1, kKernelPragma) != 0)
        {
            body += line;
            body += '\n';
            continue;
        }
        // Extraction splits on white space, so repeated blanks and a trailing carriage return do
        // no harm.
        std::istringstream words(line.substr(sizeof(kKernelPragma) - 1));
        KernelLine kernel;
        words >> kernel.name;
        for (std::string word; words >> word;)
            kernel.words.push_back(word);
        // A line that names no kernel is left out of both the list and the body.
        if (!kernel.name.empty())
            kernels.push_back(kernel);
    }
    if (kernels.empty())
    {
        error = path + " names no kernel";
        return nullptr;
    }
    // Created only once the source has been read and names a kernel, so the returns above have
    // nothing to delete.
    ComputeShader* shader = static_cast<ComputeShader*>(
        Object::Produce(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), id, kMemBaseObject, kCreateObjectDefault));
    shader->SetName(name.c_str());
    ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
    variant.targetRenderer = kGfxRendererOpenGLES3x;
    variant.targetLevel = kComputeSourceLevel;
    for (const KernelLine& line : kernels)
    {
        // GLSL ES wants the version line before everything else, so the defines follow it.
        std::string code = "#version 310 es\n";
        for (const std::string& word : line.words)
            code += "#define " + word + " 1\n";
        code += body;
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyID(line.name.c_str());
        kernel.code.assign(reinterpret_cast<const uint8_t*>(code.data()),
                           reinterpret_cast<const uint8_t*>(code.data()) + code.size());
    }
    if (!withMetal)
        return shader;
    std::ifstream twin(MetalTwinOf(path), std::ios::binary);
    std::ostringstream twinText;
    // Reading through the buffer leaves the state of twin alone, so bool(twin) below still tells
    // whether the file opened.
    twinText << twin.rdbuf();
    ComputeShaderVariant& metal = shader->GetVariants().emplace_back();
    metal.targetRenderer = kGfxRendererMetal;
    metal.resourcesResolved = true;
    for (const KernelLine& line : kernels)
        if (!AddMetalKernel(path, twinText.str(), bool(twin), line, body, metal, error))
        {
            // One failing kernel discards the GLSL variant as well.
            DeleteObjectAndUnregister(shader);
            return nullptr;
        }
    return shader;
}

/*
 * Reads a linked program through GL's queries and turns what it finds into entries of the
 * parameter layout. The build goes in a fixed order: uniform blocks, atomic counter buffers,
 * uniforms, then storage buffers, because each step uses lookup lists filled by the ones before
 * it. When an index table is asked for, the build also notes the GL uniform index behind the
 * layout's values, built-in matrices and samplers. The second public function replays that table
 * against another program: index to name in the first program, then name to location in the new
 * one. Both set sampler units on the program in use.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"

#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace
{
// Includes the terminating zero, so GL cuts a name of more than 1023 characters, and a later
// lookup by the cut name would not find the uniform.
constexpr int kNameBufferSize = 1024;

// A row of the sampler table. The dimension also picks the kind of layout entry: -1 leads to a
// buffer parameter, anything else to a texture parameter.
struct SamplerTypeGLES
{
    GLenum type;
    int32_t dimension; // -1: a buffer
    bool multisampled;
};

// Shadow and integer samplers share the dimension of the plain ones. A type without a row is
// skipped by the uniform loop before the sampler count goes up, so it takes no texture unit.
const SamplerTypeGLES kSamplerTypes[] = {
    {GL_SAMPLER_2D, kTexDim2D, false},
    {GL_SAMPLER_3D, kTexDim3D, false},
    {GL_SAMPLER_CUBE, kTexDimCube, false},
    {GL_SAMPLER_2D_SHADOW, kTexDim2D, false},
    {GL_SAMPLER_2D_ARRAY, kTexDim2DArray, false},
    {GL_SAMPLER_2D_ARRAY_SHADOW, kTexDim2DArray, false},
    {GL_SAMPLER_CUBE_SHADOW, kTexDimCube, false},
    {GL_SAMPLER_CUBE_MAP_ARRAY, kTexDimCubeArray, false},
    {GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW, kTexDimCubeArray, false},
    {GL_SAMPLER_2D_MULTISAMPLE, kTexDim2D, true},
    {GL_SAMPLER_2D_MULTISAMPLE_ARRAY, kTexDim2DArray, true},
    {GL_SAMPLER_EXTERNAL_OES, kTexDim2D, false},
    {GL_SAMPLER_BUFFER, -1, false},
    {GL_INT_SAMPLER_2D, kTexDim2D, false},
    {GL_INT_SAMPLER_3D, kTexDim3D, false},
    {GL_INT_SAMPLER_CUBE, kTexDimCube, false},
    {GL_INT_SAMPLER_2D_ARRAY, kTexDim2DArray, false},
    {GL_INT_SAMPLER_BUFFER, -1, false},
    {GL_UNSIGNED_INT_SAMPLER_2D, kTexDim2D, false},
    {GL_UNSIGNED_INT_SAMPLER_3D, kTexDim3D, false},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, kTexDimCube, false},
    {GL_UNSIGNED_INT_SAMPLER_2D_ARRAY, kTexDim2DArray, false},
    {GL_UNSIGNED_INT_SAMPLER_BUFFER, -1, false},
};

// 1 for an image, 2 for a buffer image, 0 for anything else.
int32_t ImageKind(GLenum type)
{
    switch (type)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        return 1;
    case GL_IMAGE_BUFFER:
    case GL_INT_IMAGE_BUFFER:
    case GL_UNSIGNED_INT_IMAGE_BUFFER:
        return 2;
    default:
        return 0;
    }
}

// Null for a type without a row; the caller takes that as "not a sampler" and drops the uniform.
const SamplerTypeGLES* FindSamplerType(GLenum type)
{
    for (const SamplerTypeGLES& s : kSamplerTypes)
    {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

// Value type, rows and columns of the plain GL types; false for others.
bool ValueShape(GLenum type, int32_t& valueType, int32_t& rows, int32_t& columns)
{
    struct Shape
    {
        GLenum type;
        int32_t valueType, rows, columns;
    };
    // Scalars and vectors have one row and matrices at least two, so the caller tells them apart
    // by rows == 1. On a type not listed the outputs stay as they were.
    static const Shape kShapes[] = {
        {GL_FLOAT, kShaderParamFloat, 1, 1},
        {GL_FLOAT_VEC2, kShaderParamFloat, 1, 2},
        {GL_FLOAT_VEC3, kShaderParamFloat, 1, 3},
        {GL_FLOAT_VEC4, kShaderParamFloat, 1, 4},
        {GL_INT, kShaderParamInt, 1, 1},
        {GL_INT_VEC2, kShaderParamInt, 1, 2},
        {GL_INT_VEC3, kShaderParamInt, 1, 3},
        {GL_INT_VEC4, kShaderParamInt, 1, 4},
        {GL_UNSIGNED_INT, kShaderParamUInt, 1, 1},
        {GL_UNSIGNED_INT_VEC2, kShaderParamUInt, 1, 2},
        {GL_UNSIGNED_INT_VEC3, kShaderParamUInt, 1, 3},
        {GL_UNSIGNED_INT_VEC4, kShaderParamUInt, 1, 4},
        {GL_BOOL, kShaderParamBool, 1, 1},
        {GL_BOOL_VEC2, kShaderParamBool, 1, 2},
        {GL_BOOL_VEC3, kShaderParamBool, 1, 3},
        {GL_BOOL_VEC4, kShaderParamBool, 1, 4},
        // Matrices: GL's columns then rows in the name (mat2x3: two columns of three rows).
        {GL_FLOAT_MAT2, kShaderParamFloat, 2, 2},
        {GL_FLOAT_MAT2x3, kShaderParamFloat, 3, 2},
        {GL_FLOAT_MAT2x4, kShaderParamFloat, 4, 2},
        {GL_FLOAT_MAT3x2, kShaderParamFloat, 2, 3},
        {GL_FLOAT_MAT3, kShaderParamFloat, 3, 3},
        {GL_FLOAT_MAT3x4, kShaderParamFloat, 4, 3},
        {GL_FLOAT_MAT4x2, kShaderParamFloat, 2, 4},
        {GL_FLOAT_MAT4x3, kShaderParamFloat, 3, 4},
        {GL_FLOAT_MAT4, kShaderParamFloat, 4, 4},
    };
    for (const Shape& s : kShapes)
    {
        if (s.type == type)
        {
            valueType = s.valueType;
            rows = s.rows;
            columns = s.columns;
            return true;
        }
    }
    return false;
}

// GL's matrix type of M columns and N rows.
GLenum MatrixType(int columns, int rows)
{
    // Indexed by columns - 2, then rows - 2, so both must lie in 2..4; the caller checks this
    // first. Four columns of three rows give kTypes[2][1], GL_FLOAT_MAT4x3, which ValueShape reads
    // back as rows 3, columns 4.
    static const GLenum kTypes[3][3] = {
        {GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
        {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
        {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4},
    };
    return kTypes[columns - 2][rows - 2];
}

// Decides who hands out binding points. When true, block bindings are read from the program and a
// sampler's unit equals its location; when false, blocks and samplers are numbered in the order
// they are found. Build and variant resolution must both ask this, or a variant would bind
// differently from the first program.
bool HasExplicitBindings()
{
    const int32_t level = GetGraphicsCaps().gles.level;
    return (level >= 3 && level <= 5) || (level >= 10 && level <= 13);
}

bool EndsWith(const std::string& text, const char* suffix)
{
    // The size test comes first because text.size() - n would wrap around for a text shorter than
    // the suffix.
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

int32_t UniformInt(ApiGLES& api, uint32_t program, GLuint index, GLenum pname)
{
    // Stays -1 when GL reports an error and writes nothing. GL also answers -1 for the block index
    // of a uniform outside any block, so callers can test for a negative value in both cases.
    GLint value = -1;
    api.gl.glGetActiveUniformsiv(program, 1, &index, pname, &value);
    return value;
}

// Returns an index rather than a pointer, so the result still holds after a struct is added to the
// buffer. The index is also what the value parameters take to name their struct.
int32_t FindStruct(const ConstantBuffer& cb, int32_t name)
{
    for (size_t i = 0; i < cb.structs.size(); ++i)
    {
        if (cb.structs[i].name == name)
            return int32_t(i);
    }
    return -1;
}
} // namespace

void BuildProgramParameters(ApiGLES& api, uint32_t program, GpuProgramParameters& parameters,
                            dynamic_array<int32_t>* propertyNames, UniformIndexTable* indexTable)
{
    const GLESEntryPoints& gl = api.gl;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool explicitBindings = HasExplicitBindings();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    char name[kNameBufferSize];

    // Blocks are kept at the index of their binding.
    dynamic_array<ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    // Maps GL's block index to the binding, which is the block's position in the buffers. With two
    // blocks bound to 1 and 0 it holds {1, 0}. A block that is ignored below keeps -1, and its
    // members are then dropped in the uniform loop.
    std::vector<int32_t> blockBindings;
    if (uniformBuffers)
    {
        GLint blockCount = 0;
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        buffers.clear();
        buffers.resize(size_t(blockCount));
        blockBindings.resize(size_t(blockCount), -1);
        for (GLint i = 0; i < blockCount; ++i)
        {
            // Without explicit bindings the block is bound to its own index, so the range check
            // below can only reject bindings read from the program.
            GLint binding = i;
            if (explicitBindings)
                gl.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_BINDING, &binding);
            else
                gl.glUniformBlockBinding(program, GLuint(i), GLuint(i));
            name[0] = '\0';
            gl.glGetActiveUniformBlockName(program, GLuint(i), kNameBufferSize, nullptr, name);
            // A binding beyond the block count has no entry to go to.
            if (binding < 0 || binding >= blockCount)
            {
                ErrorStringMsg("GLSL: uniform block '%s' has binding %d beyond the %d blocks of the program. "
                               "Ignoring.",
                               name, int(binding), int(blockCount));
                continue;
            }
            blockBindings[size_t(i)] = binding;
            GLint size = 0;
            gl.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            ConstantBuffer& cb = buffers[size_t(binding)];
            cb.name = GetPropertyID(name);
            // Rounds up to a multiple of 16 bytes: 20 becomes 35 & ~15 = 32, while 32 stays 32.
            cb.size = (size + 15) & ~15;
            cb.bindIndex = binding;
            // Compares the first 15 characters only, the length of the prefix, so a block name
            // that goes on after it counts as an instancing block too.
            cb.kind =
                std::strncmp(name, "ZorvaInstancing", 15) == 0 ? kConstantBufferInstancing : kConstantBufferOrdinary;
        }
    }

    // Atomic counter buffers and their counters, and storage buffers, exist with compute only.
    const bool compute = (caps.shaderCaps & kShaderRequireCompute) != 0 && gl.glGetProgramInterfaceiv != nullptr &&
                         gl.glGetProgramResourceiv != nullptr;
    // Position is GL's atomic counter buffer index, value is the binding. An entry is pushed even
    // when the query leaves -1, otherwise later positions would no longer match the index a
    // counter uniform reports.
    std::vector<int32_t> atomicBindings;
    if (compute)
    {
        GLint count = 0;
        gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            gl.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), 1, &property, 1, nullptr, &binding);
            atomicBindings.push_back(binding);
            parameters.AddAtomicCounterBinding(binding);
        }
    }
    // A counter waiting for its storage buffer: the name is the property id of that buffer, not of
    // the counter uniform, and the offset is the counter's place inside its atomic counter buffer.
    struct AtomicCounter
    {
        int32_t name;
        int32_t binding;
        int32_t offset;
    };
    std::vector<AtomicCounter> counters;

    // Layout entries keep a location or an offset but not GL's uniform index, so these maps lead
    // back to it once the layout is complete. Block members need the binding in the key as well,
    // since two blocks can have members at the same offset.
    std::map<int32_t, uint32_t> byLocation;
    std::map<std::pair<int32_t, int32_t>, uint32_t> byBlockOffset;
    int32_t samplerCount = 0;
    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint u = 0; u < uniformCount; ++u)
    {
        GLint glSize = 0;
        GLenum glType = 0;
        name[0] = '\0';
        gl.glGetActiveUniform(program, GLuint(u), kNameBufferSize, nullptr, &glSize, &glType, name);
        std::string uniformName = name;
        if (uniformName.compare(0, 3, "gl_") == 0)
            continue;

        // From here on location has two meanings: a uniform location while block is -1, a byte
        // offset once block is set. GL gives block members and atomic counters no location, so -1
        // is what sends them to the offset queries.
        int32_t location = gl.glGetUniformLocation(program, name);
        int32_t block = -1;
        if (location == -1 && uniformBuffers)
        {
            location = UniformInt(api, program, GLuint(u), GL_UNIFORM_OFFSET);
            block = UniformInt(api, program, GLuint(u), GL_UNIFORM_BLOCK_INDEX);
            const bool inBlock = block >= 0;
            // Turns GL's block index into the binding, the index used for the buffers from here
            // on.
            if (inBlock)
                block = size_t(block) < blockBindings.size() ? blockBindings[size_t(block)] : -1;
            else if (compute)
            {
                // For a uniform outside a block the variable block briefly holds an atomic counter
                // buffer index instead. That value never leaves this branch: the uniform is either
                // recorded as a counter or dropped.
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                gl.glGetProgramResourceiv(program, GL_UNIFORM, GLuint(u), 1, &property, 1, nullptr, &block);
            }
            // Drops members of ignored blocks and uniforms that have neither a location nor a
            // buffer.
            if (block < 0)
                continue;
            if (!inBlock)
            {
                // An atomic counter: "<buffer>_counter" names the storage buffer it counts for.
                const size_t length = uniformName.size();
                // The suffix has 8 characters, so a length of at least 9 leaves a name in front of
                // it: "lights_counter" has 14 and yields the first 6, "lights".
                if (glType == GL_UNSIGNED_INT_ATOMIC_COUNTER && length >= 9 && EndsWith(uniformName, "_counter") &&
                    size_t(block) < atomicBindings.size())
                    counters.push_back(AtomicCounter{GetPropertyID(uniformName.substr(0, length - 8).c_str()),
                                                     atomicBindings[size_t(block)], location});
                continue;
            }
        }
        // Noted before the struct step below makes location relative to the struct, so the key for
        // a block member is its offset from the start of the block.
        if (indexTable != nullptr && location != -1)
        {
            if (block == -1)
                byLocation[location] = uint32_t(u);
            else
                byBlockOffset[{block, location}] = uint32_t(u);
        }

        // Struct members in uniform blocks.
        int32_t structIndex = -1;
        core::string base, member, error;
        int32_t element = 0;
        // Struct arrays are accepted only inside a uniform block and only with instancing support.
        // The members are laid out from element 0; the other elements serve to count the array.
        if (ParseStructArrayParameter(name, base, member, element, error))
        {
            if (!IsInstancingSupported())
            {
                WarningStringMsg("GLSL: ignoring struct parameter '%s'.", name);
                continue;
            }
            if (block == -1)
            {
                ErrorStringMsg("GLSL: struct parameter '%s' resides outside of a uniform block.", name);
                continue;
            }
            if (!error.empty())
            {
                ErrorStringMsg("GLSL: %s. Ignoring.", error.c_str());
                continue;
            }
            ConstantBuffer& cb = buffers[size_t(block)];
            const int32_t structName = GetPropertyID(base.c_str());
            structIndex = FindStruct(cb, structName);
            // A higher element only raises the count: element 3 makes it at least 4. Its struct
            // must be known from element 0 by now, otherwise the parameter is reported and
            // skipped.
            if (element != 0)
            {
                if (structIndex < 0)
                    ErrorStringMsg("GLSL: unexpected struct parameter '%s'.", name);
                else
                    cb.structs[size_t(structIndex)].elementCount =
                        std::max(cb.structs[size_t(structIndex)].elementCount, element + 1);
                continue;
            }
            // The stride is the distance between the same member in elements 0 and 1: offsets 16
            // and 80 give 64. A member for which the program has no active "[1]" entry has no
            // measurable stride and is left out.
            const std::string second = std::string(base.c_str()) + "[1]." + member.c_str();
            const char* secondName = second.c_str();
            GLuint secondIndex = GL_INVALID_INDEX;
            gl.glGetUniformIndices(program, 1, &secondName, &secondIndex);
            if (secondIndex == GL_INVALID_INDEX)
            {
                ErrorStringMsg("GLSL: Cannot determine the struct size for '%s'.", name);
                continue;
            }
            const int32_t stride = UniformInt(api, program, secondIndex, GL_UNIFORM_OFFSET) - location;
            // The first member seen opens the struct, with its own offset as a provisional start
            // and a count of 1 that higher elements raise.
            if (structIndex < 0)
                structIndex = parameters.AddStructParam(base.c_str(), block, location, stride, 1);
            StructParameter& s = cb.structs[size_t(structIndex)];
            // GL need not list members by offset, so a later one may lie before the provisional
            // start. With the start at 32 and a new member at 16, earlier members move up by 16
            // and the start drops to 16. The shift uses the old start, so it has to run before the
            // assignment.
            if (location < s.offset)
            {
                for (StructMember& earlier : s.members)
                    earlier.index += s.offset - location;
                s.offset = location;
            }
            // Members are stored relative to the struct, under the member name alone.
            location -= s.offset;
            uniformName = member.c_str();
        }

        uint8_t matrixFlags = 0;
        int32_t arraySize = glSize;
        // A matrix passed as an array of vec4, one per column. The 13-character prefix holds the
        // rows at position 10 and the columns at 12. "hlslcc_mtx3x4Bones[0]" with a GL size of 8
        // becomes a GL_FLOAT_MAT4x3 array of 8 / 4 = 2 matrices named "Bones[0]".
        if (uniformName.compare(0, 10, "hlslcc_mtx") == 0)
        {
            if (glType != GL_FLOAT_VEC4)
            {
                ErrorString("GLSL: Invalid type in hlslcc vectorized matrix");
                continue;
            }
            const int rows = uniformName.size() > 12 ? uniformName[10] - '0' : 0;
            const int columns = uniformName.size() > 12 ? uniformName[12] - '0' : 0;
            // A name too short to hold both digits arrives here as 0 and is rejected too. This
            // check keeps the MatrixType lookup inside its table.
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4)
            {
                ErrorString("GLSL: Invalid matrix dimensions in shader!");
                continue;
            }
            glType = MatrixType(columns, rows);
            arraySize = glSize / columns;
            uniformName.erase(0, 13);
            // Even a single matrix is an array of vec4 to GL and so carries "[0]". The suffix is
            // removed here so that one matrix is not mistaken for an array below.
            if (arraySize <= 1 && EndsWith(uniformName, "[0]"))
                uniformName.resize(uniformName.size() - 3);
            matrixFlags = kValueParamVectorized;
        }

        bool endsInZero = false;
        // GL lists an array of plain values once, under its element 0, so the last three
        // characters "[0]" come off to get the property name. Names with another ending are
        // refused.
        if (IsArrayParameter(uniformName.c_str(), uniformName.size(), arraySize, endsInZero))
        {
            if (!endsInZero)
            {
                ErrorStringMsg("GLSL: unsupported array parameter '%s'", name);
                continue;
            }
            uniformName.resize(uniformName.size() - 3);
        }
        else
        {
            // The layout gets 0 for a non-array, in place of the size 1 that GL reports. A
            // depth-compare sampler loses its 11-character prefix, so "hlslcc_zcmp_ShadowMap" is
            // filed as "_ShadowMap".
            arraySize = 0;
            if (uniformName.compare(0, 11, "hlslcc_zcmp") == 0)
                uniformName.erase(0, 11);
        }

        int32_t valueType = 0, rows = 0, columns = 0;
        // Values are tried first, then images, then samplers; a uniform that fits none of them is
        // left out without a message.
        if (ValueShape(glType, valueType, rows, columns))
        {
            if (rows == 1)
                parameters.AddVectorParam(uniformName.c_str(), location, arraySize, valueType, columns, block,
                                          structIndex, propertyNames);
            else
                parameters.AddMatrixParam(uniformName.c_str(), location, arraySize, valueType, rows, columns, block,
                                          structIndex, propertyNames, uint8_t(kValueParamMatrix | matrixFlags));
            continue;
        }
        int32_t imageKind = ImageKind(glType);
        if (imageKind != 0)
        {
            // The unit of an image is read, not assigned: in OpenGL ES it is fixed by the shader's
            // binding layout and glUniform1i cannot change it.
            GLint unit = 0;
            gl.glGetUniformiv(program, location, &unit);
            // Buffer images carry an extra bit in the index, so unit 2 becomes 0x40000002; the
            // plain unit is passed next to it.
            const int32_t index = imageKind == 2 ? int32_t(uint32_t(unit) | 0x40000000u) : unit;
            parameters.AddUAVParam(uniformName.c_str(), index, unit, propertyNames);
            continue;
        }
        const SamplerTypeGLES* sampler = FindSamplerType(glType);
        if (sampler == nullptr)
            continue;
        // samplerCount also advances for buffer samplers, so textures and buffers draw from one
        // sequence of units.
        const int32_t unit = explicitBindings ? location : samplerCount;
        gl.glUniform1i(location, unit);
        // The top bit marks a buffer sampler: unit 3 is stored as 0x80000003, which is negative as
        // a signed index.
        if (sampler->dimension < 0)
            parameters.AddBufferParam(uniformName.c_str(), int32_t(uint32_t(unit) | 0x80000000u), propertyNames);
        else
            parameters.AddTextureParam(uniformName.c_str(), unit, -1, sampler->multisampled ? 1 : 0, sampler->dimension,
                                       propertyNames);
        ++samplerCount;
        // Pushed once per counted sampler, so without explicit bindings the position in the list
        // is the unit. ResolveVariantLocations depends on that.
        if (indexTable != nullptr)
            indexTable->samplers.push_back(uint32_t(u));
    }

    if (compute)
    {
        // Storage buffers in binding order, each with the counter named after it.
        struct StorageBuffer
        {
            int32_t name = -1;
            int32_t binding = 0;
            int32_t counterBinding = -1;
            int32_t counterOffset = -1;
        };
        // Indexed by binding, so unused bindings below the highest leave gaps. Bindings 0 and 2
        // give three entries, and the middle one, still with name -1, is added to the layout as
        // "<noninit>".
        std::vector<StorageBuffer> byBinding;
        GLint count = 0;
        gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            name[0] = '\0';
            gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kNameBufferSize, nullptr, name);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            gl.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), 1, &property, 1, nullptr, &binding);
            // Also bounds the list, which grows up to the highest binding, to 4096 entries.
            if (binding < 0 || binding >= 4096)
                continue;
            if (size_t(binding) >= byBinding.size())
                byBinding.resize(size_t(binding) + 1);
            StorageBuffer& buffer = byBinding[size_t(binding)];
            buffer.name = GetPropertyID(name);
            buffer.binding = binding;
            // A storage buffer without a counter ends up with offset 0 and counter binding -1, so
            // the binding tells whether there is a counter.
            buffer.counterOffset = 0;
            for (auto counter = counters.begin(); counter != counters.end(); ++counter)
            {
                if (counter->name == buffer.name)
                {
                    buffer.counterBinding = counter->binding;
                    buffer.counterOffset = counter->offset;
                    // A matched counter is taken out so that the last loop adds only the unmatched
                    // ones. Erasing invalidates the iterator, hence the immediate break.
                    counters.erase(counter);
                    break;
                }
            }
        }
        for (const StorageBuffer& buffer : byBinding)
        {
            FastPropertyName property;
            property.index = buffer.name;
            parameters.AddBufferParam(buffer.name == -1 ? "<noninit>" : property.GetName(), buffer.binding,
                                      propertyNames, buffer.counterBinding, buffer.counterOffset);
        }
        // Counters whose storage buffer is not active in the program still get an entry, with
        // buffer index -1 and only the counter's binding and offset.
        for (const AtomicCounter& counter : counters)
        {
            FastPropertyName property;
            property.index = counter.name;
            parameters.AddBufferParam(property.GetName(), -1, propertyNames, counter.binding, counter.offset);
        }
    }

    // Comes after the last parameter is added and before the index table is filled, because the
    // table is matched by position to the values of the finished layout.
    parameters.MakeReady();

    if (indexTable != nullptr)
    {
        const dynamic_array<ValueParameter>& values = parameters.GetValues();
        indexTable->values.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto found = byLocation.find(values[i].index);
            // The marker 0xFFFFFFFF stands for "no uniform found"; ResolveLocation turns it into
            // -1 without asking GL.
            indexTable->values[i] = found != byLocation.end() ? found->second : 0xFFFFFFFFu;
        }
        for (int slot = 0; slot < 6; ++slot)
        {
            const BuiltinMatrixParameter& builtin = parameters.GetBuiltinMatrix(slot);
            if (builtin.index == -1)
                continue;
            // A built-in matrix may live in a block or outside one, and its index is an offset or
            // a location accordingly, so the matching map has to be searched.
            if (builtin.bufferIndex >= 0)
            {
                const auto found = byBlockOffset.find({builtin.bufferIndex, builtin.index});
                indexTable->builtinMatrices[slot] = found != byBlockOffset.end() ? found->second : 0xFFFFFFFFu;
            }
            else
            {
                const auto found = byLocation.find(builtin.index);
                indexTable->builtinMatrices[slot] = found != byLocation.end() ? found->second : 0xFFFFFFFFu;
            }
        }
    }
}

namespace
{
// Goes by name because locations and uniform indices may differ between two linked programs. The
// index is valid in firstProgram only, so that program must still exist when a variant is
// resolved.
int32_t ResolveLocation(ApiGLES& api, uint32_t newProgram, uint32_t firstProgram, uint32_t index)
{
    if (index == 0xFFFFFFFFu)
        return -1;
    char name[kNameBufferSize] = {};
    GLint size = 0;
    GLenum type = 0;
    api.gl.glGetActiveUniform(firstProgram, index, kNameBufferSize, nullptr, &size, &type, name);
    int32_t location = api.gl.glGetUniformLocation(newProgram, name);
    // No location means the uniform is a block member or absent. A member yields its byte offset,
    // as in the build; an absent name keeps GL_INVALID_INDEX and the result stays -1.
    if (location == -1 && GetGraphicsCaps().gles.hasUniformBuffers)
    {
        const char* names[] = {name};
        GLuint newIndex = GL_INVALID_INDEX;
        api.gl.glGetUniformIndices(newProgram, 1, names, &newIndex);
        if (newIndex != GL_INVALID_INDEX)
            location = UniformInt(api, newProgram, newIndex, GL_UNIFORM_OFFSET);
    }
    return location;
}
} // namespace

void ResolveVariantLocations(ApiGLES& api, uint32_t newProgram, uint32_t firstProgram,
                             const UniformIndexTable& indexTable, const GpuProgramParameters& parameters,
                             VariantLocationsGLES& locations)
{
    const GLESEntryPoints& gl = api.gl;
    const bool explicitBindings = HasExplicitBindings();
    // Linking resets block bindings to 0 unless the shader sets them, so the numbering by index
    // from the build has to be repeated for each new program.
    if (GetGraphicsCaps().gles.hasUniformBuffers && !explicitBindings)
    {
        GLint blockCount = 0;
        gl.glGetProgramiv(newProgram, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        for (GLint i = 0; i < blockCount; ++i)
            gl.glUniformBlockBinding(newProgram, GLuint(i), GLuint(i));
    }
    // Same length and order as the table, so entry i is the location of the layout's value i in
    // this variant; -1 where the variant has no such uniform.
    locations.values.resize(indexTable.values.size());
    for (size_t i = 0; i < indexTable.values.size(); ++i)
        locations.values[i] = ResolveLocation(api, newProgram, firstProgram, indexTable.values[i]);
    for (int slot = 0; slot < 6; ++slot)
        locations.builtinMatrices[slot] =
            parameters.GetBuiltinMatrix(slot).index == -1
                ? -1
                : ResolveLocation(api, newProgram, firstProgram, indexTable.builtinMatrices[slot]);
    for (size_t unit = 0; unit < indexTable.samplers.size(); ++unit)
    {
        // Follows the build's unit rule, so textures bound for the first program fit the variant
        // as well. A sampler missing from the new program resolves to -1, a location glUniform1i
        // silently ignores.
        const int32_t location = ResolveLocation(api, newProgram, firstProgram, indexTable.samplers[unit]);
        gl.glUniform1i(location, explicitBindings ? location : int32_t(unit));
    }
}

#pragma once
// Metal sub-programs of the shader writer: the records a Metal variant carries (vertex inputs, constant buffers
// with their values, textures with their samplers), read from the Metal text's entry function the way a
// compiler reflects it, and the Metal program blob (header, entry name, text) the Metal device reads.
//
// What the text declares, in the entry function's parameters:
//   constant <Struct>& <name> [[buffer(n)]]    a constant buffer named after the structure, bound at n; its
//                                              members are its values (a member of a structure type is a
//                                              structure parameter, with an array count if it has one)
//   texture2d|texturecube|texture3d|texture2d_array|depth2d<...> <name> [[texture(n)]]
//                                              a texture property (the multisampled _ms kinds of the 2D
//                                              ones and their arrays too)
//   sampler sampler<name> [[sampler(n)]]      the sampler of texture <name>
//   <Struct> in [[stage_in]]                   (vertex) members with [[attribute(n)]] read vertex channel n
//   device [const] <type>* <name> [[buffer(n)]]
//                                              a storage buffer named <name>, written unless const (in kernels,
//                                              vertex and fragment functions alike)
// Vertex constant buffers and storage buffers take indices 0 to k-1: the vertex streams follow them. A compute
// buffer reaches a function whole, its counter word first and its data after it, so a kernel that counts takes
// the buffer as `device atomic_uint*`; as Metal buffers carry no length, the visual effects hand their kernels
// each buffer's words of data as the value "<buffer>Words".
// The writer resolves the conditional lines (#if, #ifdef, #ifndef, #elif, #else, #endif with defined(), !, &&
// and ||) for the variant's keywords first, so declarations may depend on keywords; the text the device gets
// holds no conditional.

#include <cstdint>
#include <string>
#include <vector>

struct ShaderValueRecord
{
    std::string name;
    uint32_t type = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
    uint32_t rows = 1;
    uint32_t columns = 1;
    bool matrix = false;
    uint32_t arraySize = 0; // 0: not an array
    uint32_t offset = 0;
};

struct ShaderStructRecord
{
    std::string name;
    uint32_t offset = 0;
    uint32_t arraySize = 0;
    uint32_t size = 0;
    std::vector<ShaderValueRecord> members;
};

struct ShaderConstantBufferRecord
{
    std::string name;
    uint32_t size = 0;
    uint32_t bindIndex = 0;
    std::vector<ShaderValueRecord> values;
    std::vector<ShaderStructRecord> structs;
};

struct ShaderTextureRecord
{
    std::string name;
    uint32_t index = 0;
    int32_t sampler = -1;
    uint32_t dimension = 2;
};

struct ShaderStorageBufferRecord
{
    std::string name;
    uint32_t index = 0;
    bool writable = false;
};

// The records of one compiled variant beside its code.
struct ShaderVariantRecords
{
    uint32_t sourceMap = 0;
    std::vector<std::pair<uint32_t, uint32_t>> channels; // (vertex channel, attribute target)
    std::vector<ShaderConstantBufferRecord> constantBuffers;
    std::vector<ShaderTextureRecord> textures;
    std::vector<ShaderStorageBufferRecord> buffers;
};

// The entry names of every Metal sub-program the writer makes.
constexpr const char* kMetalVertexEntry = "vertexMain";
constexpr const char* kMetalFragmentEntry = "fragmentMain";
constexpr const char* kMetalComputeEntry = "computeMain";

// The Metal twin of a shader file: "Name.glsl" or "Name.compute" -> "Name.metal".
std::string MetalTwinOf(const std::string& file);

// The text with its conditional lines resolved for the names defined (the keywords, and what the text defines);
// false with the reason for an unbalanced or unreadable conditional.
bool ResolveMetalConditionals(const std::string& source, const std::vector<std::string>& defined, std::string& resolved,
                              std::string& error);

// Reads the records of the entry function of a Metal text; false with the reason when the text does not declare
// it or declares what the device cannot bind.
bool ReflectMetalEntry(const std::string& source, const std::string& entry, bool vertex, ShaderVariantRecords& records,
                       std::string& error);

// The records of the kernel function computeMain of a Metal text, as ReflectMetalEntry reads an entry.
bool ReflectMetalKernel(const std::string& source, ShaderVariantRecords& records, std::string& error);

// The compute program blob of the Metal device: the text, then the threadgroup size (three 32-bit words).
std::string WriteMetalComputeBlob(const std::string& source, const uint32_t threads[3]);

// The program blob of the Metal device: magic, entry-name offset, version 2, text offset, tessellation words (none),
// the entry name and the text.
std::string WriteMetalProgramBlob(const std::string& entry, const std::string& source);

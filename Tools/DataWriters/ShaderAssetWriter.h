#pragma once
// Shader assets for the data builder and the tests: compiled-variant blobs, a platform's blob of variants,
// the LZ4-compressed blob table a stored shader carries, and shaders made from a small text source (its
// properties, sub-shaders, passes with their render state, and GLSL variants read from files beside it).
//
// Source lines ("#" starts a comment):
//   shader <name>                   the shader's name (rest of the line)
//   fallback <name> | disablemessage
//   dependency <name> <shader>      a named shader its users look up (the shader's name: rest of the line)
//   common <file.glsl>              GLSL put before the code of every variant (several lines add up)
//   property <name> color|vector <x> <y> <z> <w> | float|range <value> | texture <default> [dimension]
//   subshader                       starts a sub-shader; "tag <name> <value>" and "lod <n>" then apply to it
//   pass <name>                     starts a normal pass; "tag" lines then apply to the pass's state
//   grabpass <name> [texture]       a grab pass
//   usepass <shader/PASS>           a pass of another shader
//   <state> <value>                 src dst srcAlpha dstAlpha op opAlpha colmask zwrite ztest cull
//                                   offsetFactor offsetUnits stencilRef stencilReadMask stencilWriteMask
//                                   stencilComp stencilPass stencilFail stencilZFail; a value is a number or
//                                   "[_Property]"
//   variant <file.glsl> [keywords]  a compiled variant of the pass, for every platform of the build, with
//                                   its keywords defined in its code; on Metal the text of <file>.metal beside
//                                   it (see MetalProgramSource.h), after the Metal twins of the common files
//   tier <n> | requirements <mask>  for the variants that follow in the pass; a mask with compute (16384)
//                                   compiles them as GLSL ES 3.1, for storage buffers, and so does one with
//                                   the ES 3.1 level (1048576), for multisampled textures

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;

struct ShaderVariantRecords;

// The platforms and program types the built shaders carry: OpenGL ES 2 GLSL and OpenGL ES 3 GLSL.
struct ShaderPlatformTarget
{
    uint32_t platform;
    uint32_t programType;
};
const std::vector<ShaderPlatformTarget>& DefaultShaderPlatformTargets();
// Metal (program types 23 and 24 for the vertex and fragment stage). With it among the targets every variant
// takes two entries on every platform, the vertex stage's and the fragment stage's (GLSL writes its text twice).
// A variant without a Metal text gets Metal programs that fail to compile, naming the file.
const ShaderPlatformTarget& MetalShaderPlatformTarget();

// A variant blob in the current blob format: program type, global keywords, code and the records a reflecting
// back end does not find in the code itself (none for GLSL).
std::vector<uint8_t> WriteShaderVariantBlob(uint32_t programType, const std::vector<std::string>& keywords,
                                            const std::string& code, const ShaderVariantRecords* records = nullptr);
// One platform's decompressed blob: the entry table, then the entries.
std::vector<uint8_t> WriteShaderPlatformBlob(const std::vector<std::vector<uint8_t>>& entries);

// The five stored blob lists of a shader.
struct ShaderBlobTable
{
    std::vector<uint32_t> platforms;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> compressedLengths;
    std::vector<uint32_t> decompressedLengths;
    std::vector<uint8_t> compressedBlob;
};
// Each (platform, decompressed blob) LZ4-compressed after the previous one.
ShaderBlobTable CompressShaderPlatformBlobs(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blobs);
// The stored form of the five lists.
std::vector<uint8_t> WriteShaderBlobSection(const ShaderBlobTable& table);
// A shader's written bytes (which carry five empty lists) with the table's lists in their place.
std::vector<uint8_t> SpliceShaderBlobSection(const Shader& shader, const std::vector<uint8_t>& written,
                                             const ShaderBlobTable& table);

// A shader made from source, not yet parsed (its parsed form holds the source), and its blob table.
struct BuiltShader
{
    Shader* shader = nullptr;
    ShaderBlobTable blobs;
};
// Reads GLSL files relative to folder. False with the reason when the source is wrong.
bool BuildShaderFromSource(const std::string& source, const std::string& folder,
                           const std::vector<ShaderPlatformTarget>& targets, BuiltShader& built, std::string& error);
// The same from a file.
bool BuildShaderFromFile(const std::string& path, const std::vector<ShaderPlatformTarget>& targets, BuiltShader& built,
                         std::string& error);

// A built shader written alone into a serialized file under local identifier 1 (with its blob section).
std::vector<uint8_t> WriteShaderFile(const BuiltShader& built);

#pragma once
// Reads the binary blob of a compiled shader variant into the sub-program record the program is created
// from: its program type, keywords, code bytes, vertex-input bindings and every parameter the program reads.
// The blob is outside data: every read is checked against the end first, and a blob that ends early gives
// nothing. All numbers are 32-bit little-endian words; strings are a length word and the bytes, padded to 4.
// Blob versions are dates written as decimal numbers.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class SerializedSubProgram;
class ShaderKeywordSpace;

enum ProgramBlobVersion : uint32_t
{
    kProgramBlobVersionOldest = 201609010,
    // Later versions store struct records in constant buffers.
    kProgramBlobVersionStructs = 201703279,
    // Later versions store a flags word with every texture binding.
    kProgramBlobVersionTextureFlags = 201708219,
    // Later versions keep the sampler index in a texture binding and its dimension in the flags word.
    kProgramBlobVersionTextureSamplers = 201802149,
    // Later versions store local keywords.
    kProgramBlobVersionLocalKeywords = 201806139,
};

// The program type of a blob (its second word), or 0 when the blob is too short or older than the oldest
// version read.
uint32_t GetProgramBlobType(const uint8_t* start, const uint8_t* end);

// Reads one length-prefixed string and moves past its padding; false, with the position unchanged, when the
// length word or the padded bytes are not all there.
bool ReadBlobString(const uint8_t*& position, const uint8_t* end, core::string& text);

class GpuProgramManager
{
public:
    // The blob read into a new sub-program (under the shader label; the caller deletes it), or null when the
    // blob is too old or ends early. codeOffset receives the offset of the code bytes from the start. Keyword
    // names become indices of the space's global and local maps, created there when new.
    static SerializedSubProgram* CreateParametersFromBlob(const uint8_t* start, const uint8_t* end,
                                                          uint32_t& codeOffset, ShaderKeywordSpace& keywords);
};

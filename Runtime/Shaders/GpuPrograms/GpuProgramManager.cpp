/*
 * Turns a binary program blob into a SerializedSubProgram with its type, keywords, code, channels,
 * parameters and bindings. CreateParametersFromBlob allocates the result and passes one cursor
 * through the readers in the order of the blob, since no section stores its own position. The
 * version decides which optional sections and words are present, so one wrong read shifts
 * everything after it. A failed read marks the cursor for good, and the whole program is then
 * discarded.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstring>

namespace
{
enum ProgramBlobBindingKind : uint32_t
{
    kProgramBlobBindingTexture = 0,
    kProgramBlobBindingConstantBuffer = 1,
    kProgramBlobBindingBuffer = 2,
    kProgramBlobBindingUAV = 3,
    kProgramBlobBindingSampler = 4,
};

// Builds the word byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters: 01 02 00 00 gives 0x0201, or 513. Callers check the length first.
uint32_t LoadProgramBlobWord(const uint8_t* bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// A read position that fails, and stays failed, at the first read past the end.
struct ProgramBlobCursor
{
    const uint8_t* position;
    const uint8_t* end;
    bool failed = false;

    size_t Remaining() const { return (size_t)(end - position); }
    // Returns 0 on failure, which is also a valid word, so callers look at failed before they rely
    // on a value. Several words can be read before one check.
    uint32_t Word()
    {
        if (failed || Remaining() < 4)
        {
            failed = true;
            return 0;
        }
        const uint32_t word = LoadProgramBlobWord(position);
        position += 4;
        return word;
    }
    bool Skip(size_t count)
    {
        if (failed || Remaining() < count)
            failed = true;
        else
            position += count;
        return !failed;
    }
    bool String(core::string& text)
    {
        if (!failed && !ReadBlobString(position, end, text))
            failed = true;
        return !failed;
    }
};

struct ProgramBlobParameter
{
    core::string name;
    uint32_t type, rowCount, columnCount, matrixFlag, arraySize, index;
};

bool ReadProgramBlobParameter(ProgramBlobCursor& cursor, ProgramBlobParameter& parameter)
{
    if (!cursor.String(parameter.name))
        return false;
    parameter.type = cursor.Word();
    parameter.rowCount = cursor.Word();
    parameter.columnCount = cursor.Word();
    parameter.matrixFlag = cursor.Word();
    parameter.arraySize = cursor.Word();
    parameter.index = cursor.Word();
    return !cursor.failed;
}

// Compares by length because name points into a longer text, such as the "Light" of "Light.color",
// and doesn't end at length. Finds only buffers already read; null when none matches.
SerializedSubProgram::ConstantBuffer* FindProgramBlobBuffer(SerializedSubProgram& program, const char* name,
                                                            size_t length)
{
    for (SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
        if (buffer.m_Name.size() == length && memcmp(buffer.m_Name.c_str(), name, length) == 0)
            return &buffer;
    return nullptr;
}

// A value parameter goes to the buffer its name is prefixed with ("Buffer.member"), else to the current
// buffer, else to the loose lists.
void AddProgramBlobParameter(SerializedSubProgram& program, int currentBuffer, const core::string& name,
                             const ProgramBlobParameter& parameter)
{
    SerializedRecordList<SerializedSubProgram::VectorParameter>* vectors = &program.m_VectorParams;
    SerializedRecordList<SerializedSubProgram::MatrixParameter>* matrices = &program.m_MatrixParams;
    if (currentBuffer >= 0)
    {
        vectors = &program.m_ConstantBuffers[(size_t)currentBuffer].m_VectorParams;
        matrices = &program.m_ConstantBuffers[(size_t)currentBuffer].m_MatrixParams;
    }
    const char* text = name.c_str();
    const char* memberName = text;
    // With a buffer "Light" already read, "Light.color" is stored there as "color", whatever the
    // current buffer is. Without such a buffer the full name stays, dot included.
    if (const char* dot = strchr(text, '.'))
        if (SerializedSubProgram::ConstantBuffer* prefixed = FindProgramBlobBuffer(program, text, (size_t)(dot - text)))
        {
            vectors = &prefixed->m_VectorParams;
            matrices = &prefixed->m_MatrixParams;
            memberName = dot + 1;
        }

    if (parameter.matrixFlag == 0)
    {
        SerializedSubProgram::VectorParameter& vector = vectors->emplace_back();
        vector.m_Name = memberName;
        vector.m_Index = (int32_t)parameter.index;
        vector.m_ArraySize = (int32_t)parameter.arraySize;
        vector.m_Type = (int32_t)parameter.type;
        vector.m_Dim = (uint8_t)parameter.columnCount;
    }
    else
    {
        SerializedSubProgram::MatrixParameter& matrix = matrices->emplace_back();
        matrix.m_Name = memberName;
        matrix.m_Index = (int32_t)parameter.index;
        matrix.m_ArraySize = (int32_t)parameter.arraySize;
        matrix.m_Type = (int32_t)parameter.type;
        matrix.m_RowCount = (uint8_t)parameter.rowCount;
    }
}

// With a null map the names are still read, because the cursor must reach the next section. The
// loop ends at the first failed name, however large the stored count is.
bool ReadProgramBlobKeywords(ProgramBlobCursor& cursor, ShaderKeywordMap* map, ShaderKeywordSet& set)
{
    const uint32_t count = cursor.Word();
    core::string name(kMemTempAlloc);
    for (uint32_t i = 0; i < count && cursor.String(name); ++i)
        if (map != nullptr)
            set.Enable(map->Create(name.c_str()));
    return !cursor.failed;
}

bool ReadProgramBlobConstantBuffers(ProgramBlobCursor& cursor, uint32_t version, SerializedSubProgram& program)
{
    const uint32_t bufferCount = cursor.Word();
    // Kept as an index, which stays valid however the list stores its elements when it grows. It
    // is still -1 during the first record, which sends the parameters to the loose lists.
    int currentBuffer = -1;
    core::string name(kMemTempAlloc);
    ProgramBlobParameter parameter;
    for (uint32_t buffer = 0; buffer < bufferCount && !cursor.failed; ++buffer)
    {
        if (!cursor.String(name))
            return false;
        const uint32_t size = cursor.Word();
        // The first record holds the loose parameters and makes no buffer.
        if (buffer > 0 && !cursor.failed)
        {
            SerializedSubProgram::ConstantBuffer& added = program.m_ConstantBuffers.emplace_back();
            added.m_Name = name;
            added.m_Size = (int32_t)size;
            currentBuffer = (int)program.m_ConstantBuffers.size() - 1;
        }
        const uint32_t parameterCount = cursor.Word();
        for (uint32_t i = 0; i < parameterCount && ReadProgramBlobParameter(cursor, parameter); ++i)
            AddProgramBlobParameter(program, currentBuffer, parameter.name, parameter);
        // Blobs up to this version have no struct list after the parameters; reading a count here
        // would consume words of whatever comes next.
        if (version <= kProgramBlobVersionStructs)
            continue;
        const uint32_t structCount = cursor.Word();
        for (uint32_t s = 0; s < structCount && cursor.String(name); ++s)
        {
            const uint32_t index = cursor.Word();
            const uint32_t arraySize = cursor.Word();
            const uint32_t structSize = cursor.Word();
            const uint32_t memberCount = cursor.Word();
            if (cursor.failed)
                return false;
            // Structs of the first record have no buffer to be listed in, but their members must
            // still be read and go to the loose lists.
            if (currentBuffer >= 0)
            {
                SerializedSubProgram::StructParameter& added =
                    program.m_ConstantBuffers[(size_t)currentBuffer].m_StructParams.emplace_back();
                added.m_Name = name;
                added.m_Index = (int32_t)index;
                added.m_ArraySize = (int32_t)arraySize;
                added.m_StructSize = (int32_t)structSize;
            }
            core::string memberName(kMemTempAlloc);
            for (uint32_t m = 0; m < memberCount && ReadProgramBlobParameter(cursor, parameter); ++m)
            {
                // Member "range" of struct "Lamp" is passed on as "Lamp.range". It stays under
                // that name in the current buffer, unless a buffer called "Lamp" exists and takes
                // it as "range".
                memberName = name;
                memberName += '.';
                memberName += parameter.name;
                AddProgramBlobParameter(program, currentBuffer, memberName, parameter);
            }
        }
    }
    return !cursor.failed;
}

bool ReadProgramBlobBindings(ProgramBlobCursor& cursor, uint32_t version, SerializedSubProgram& program)
{
    const uint32_t bindingCount = cursor.Word();
    core::string name(kMemTempAlloc);
    for (uint32_t i = 0; i < bindingCount && cursor.String(name); ++i)
    {
        const uint32_t kind = cursor.Word();
        const uint32_t a = cursor.Word();
        const uint32_t b = cursor.Word();
        // Only texture bindings of later versions carry this fourth word. Reading it for another
        // kind would make the next name start four bytes late.
        const uint32_t flags =
            version > kProgramBlobVersionTextureFlags && kind == kProgramBlobBindingTexture ? cursor.Word() : 0;
        if (cursor.failed)
            return false;
        switch (kind)
        {
        case kProgramBlobBindingTexture:
        {
            SerializedSubProgram::TextureParameter& texture = program.m_TextureParams.emplace_back();
            texture.m_Name = name;
            texture.m_Index = (int32_t)a;
            // The meaning of b depends on the version. In later blobs it is the sampler index, and
            // flags holds multisampling in bit 0 and the dimension in bits 1 to 7, so 5 means
            // dimension 2, multisampled. In older ones the low byte of b is the dimension and the
            // sampler index is set to 0.
            if (version > kProgramBlobVersionTextureSamplers)
            {
                texture.m_Dim = (int32_t)((flags >> 1) & 0x7F);
                texture.m_MultiSampled = (flags & 1) != 0;
                texture.m_SamplerIndex = (int32_t)b;
            }
            else
            {
                texture.m_Dim = (int32_t)(b & 0xFF);
                texture.m_MultiSampled = flags != 0;
                texture.m_SamplerIndex = 0;
            }
            break;
        }
        case kProgramBlobBindingConstantBuffer:
        {
            SerializedSubProgram::BufferBinding& binding = program.m_ConstantBufferBindings.emplace_back();
            binding.m_Name = name;
            binding.m_Index = (int32_t)a;
            break;
        }
        case kProgramBlobBindingBuffer:
        {
            SerializedSubProgram::BufferBinding& buffer = program.m_BufferParams.emplace_back();
            buffer.m_Name = name;
            buffer.m_Index = (int32_t)a;
            break;
        }
        case kProgramBlobBindingUAV:
        {
            SerializedSubProgram::UAVParameter& uav = program.m_UAVParams.emplace_back();
            uav.m_Name = name;
            uav.m_Index = (int32_t)a;
            uav.m_OriginalIndex = (int32_t)b;
            break;
        }
        case kProgramBlobBindingSampler:
        {
            SerializedSubProgram::SamplerParameter& sampler = program.m_Samplers.emplace_back();
            sampler.sampler = b;
            sampler.bindPoint = (int32_t)a;
            break;
        }
        // An unknown kind is ignored without failing: its name and three words are already
        // consumed, so the next binding starts at the right place.
        default:
            break;
        }
    }
    return !cursor.failed;
}

// On false the program may be partly filled and must be thrown away. codeOffset is written once
// the code is found, so it can be set even when a later section fails.
bool ReadProgramBlob(ProgramBlobCursor& cursor, const uint8_t* start, uint32_t& codeOffset,
                     ShaderKeywordSpace& keywords, SerializedSubProgram& program)
{
    const uint32_t version = cursor.Word();
    if (cursor.failed || version < kProgramBlobVersionOldest)
        return false;
    program.m_GpuProgramType = (int32_t)cursor.Word();
    if (!cursor.Skip(16))
        return false;

    program.m_KeywordSet.Reset();
    if (!ReadProgramBlobKeywords(cursor, keywords.GetGlobalMap(), program.m_KeywordSet))
        return false;
    // Global and local keywords end up in the same set. Older blobs have no local list, and
    // looking for one would consume the code length.
    if (version > kProgramBlobVersionLocalKeywords &&
        !ReadProgramBlobKeywords(cursor, &keywords.GetLocalMap(), program.m_KeywordSet))
        return false;

    const uint32_t codeLength = cursor.Word();
    if (cursor.failed || codeLength > cursor.Remaining())
        return false;
    codeOffset = (uint32_t)(cursor.position - start);
    program.m_Code.assign(cursor.position, cursor.position + codeLength);
    // The code is padded to a multiple of four, so 5 bytes take up 8. The padding must be present
    // too, or the read fails.
    if (!cursor.Skip(((size_t)codeLength + 3) & ~(size_t)3))
        return false;

    const uint32_t sourceMap = cursor.Word();
    const uint32_t channelCount = cursor.Word();
    for (uint32_t i = 0; i < channelCount && !cursor.failed; ++i)
    {
        const uint32_t source = cursor.Word();
        const uint32_t target = cursor.Word();
        if (!cursor.failed)
            program.m_Channels.Bind((int32_t)source, (int32_t)target);
    }
    if (cursor.failed)
        return false;
    program.m_Channels.m_SourceMap |= sourceMap;

    return ReadProgramBlobConstantBuffers(cursor, version, program) &&
           ReadProgramBlobBindings(cursor, version, program);
}
} // namespace

// Looks at the first two words only, version and type. The result is 0 for a null, too short or
// too old blob; another value doesn't show that the rest can be read.
uint32_t GetProgramBlobType(const uint8_t* start, const uint8_t* end)
{
    if (start == nullptr || end < start || (size_t)(end - start) < 8)
        return 0;
    if (LoadProgramBlobWord(start) < kProgramBlobVersionOldest)
        return 0;
    return LoadProgramBlobWord(start + 4);
}

// A string is a length word, the characters and padding to a multiple of four, so a length of 5
// moves position by 4 + 8 = 12. On failure position and text stay as they were.
bool ReadBlobString(const uint8_t*& position, const uint8_t* end, core::string& text)
{
    if (position > end || (size_t)(end - position) < 4)
        return false;
    const size_t length = LoadProgramBlobWord(position);
    const size_t padded = (length + 3) & ~(size_t)3;
    if (padded > (size_t)(end - position) - 4)
        return false;
    text.assign(reinterpret_cast<const char*>(position + 4), length);
    position += 4 + padded;
    return true;
}

// The caller owns the returned program, which is allocated under kMemShader. Null means that the
// range was invalid, the version too old or a section cut short; the partly read program is
// deleted here.
SerializedSubProgram* GpuProgramManager::CreateParametersFromBlob(const uint8_t* start, const uint8_t* end,
                                                                  uint32_t& codeOffset, ShaderKeywordSpace& keywords)
{
    if (start == nullptr || end < start)
        return nullptr;
    SerializedSubProgram* program = ZORVA_NEW(SerializedSubProgram, kMemShader)();
    ProgramBlobCursor cursor = {start, end};
    if (!ReadProgramBlob(cursor, start, codeOffset, keywords, *program))
    {
        ZORVA_DELETE(program, kMemShader);
        return nullptr;
    }
    return program;
}

#pragma once
// The compiled-program half of a shader's serialized form. A pass holds one program per stage; a program
// holds its compiled variants (sub-programs), one per combination of keywords, hardware tier and program
// type; a sub-program holds its vertex-input bindings, keyword indices, requirement bits, the index of its
// compiled code in the shader's platform blob and the parameters the compiled program reads.
//
// Stored records carry numbers only: names of parameters and keywords are kept once per pass, in the pass's
// name table, and records refer to them by index. After a pass is read ResolveNameIndices gives every record
// its name and every sub-program its keyword set; BuildNameIndices rebuilds the table and the indices before
// the pass is written again.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/SerializedShaderState.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ShaderKeywordSpace;

// A list of stored records. A read sizes it to exactly the stored count, with no spare room. Elements are
// moved by their own constructors when the list grows (records hold maps, which cannot be copied bytewise).
template <class T> class SerializedRecordList : public std::vector<T, stl_allocator<T, kMemShaderId>>
{
public:
    void ResizeExact(size_t count)
    {
        if (count > this->size())
            this->reserve(count);
        this->resize(count);
        if (this->capacity() != count)
            this->shrink_to_fit();
    }
};

template <class T> struct SerializeContainer<SerializedRecordList<T>>
{
    typedef T Element;
    static size_t Size(const SerializedRecordList<T>& list) { return list.size(); }
    static void Resize(SerializedRecordList<T>& list, size_t count) { list.ResizeExact(count); }
    static T* Data(SerializedRecordList<T>& list) { return list.data(); }
};

template <class T> struct SerializeTraits<SerializedRecordList<T>>
{
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> static void Transfer(SerializedRecordList<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
};

// A shader's default texture of a texture property.
struct SerializedTextureProperty
{
    core::string m_DefaultName;
    int32_t m_TexDim = 1;

    SerializedTextureProperty() = default;
    SerializedTextureProperty(const char* defaultName, int32_t texDim) : m_DefaultName(defaultName), m_TexDim(texDim) {}

    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Vertex data channel `source` feeds program vertex input `target`.
struct ShaderBindChannel
{
    int32_t source = -1;
    int32_t target = -1;

    static const char* GetTypeString() { return "ShaderBindChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ParserBindChannels
{
public:
    dynamic_array<ShaderBindChannel> m_Channels{kMemShader};
    // Bit s set for every source channel s that was ever bound.
    uint32_t m_SourceMap = 0;

    // Records that source feeds target: a pair with that target takes the new source, else the pair is
    // appended; target -1 only marks the source. A source outside 0 to 31 has no bit and binds nothing.
    void Bind(int32_t source, int32_t target);
    // The sources of the pairs that feed a target, without the bits of replaced sources.
    uint32_t ComputeSourceMap() const;

    static const char* GetTypeString() { return "ParserBindChannels"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SerializedSubProgram
{
public:
    // Parameter records. m_Name is not stored: it comes from the pass's name table through m_NameIndex
    // (-1: none).
    struct VectorParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        uint8_t m_Dim = 0;

        static const char* GetTypeString() { return "VectorParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct MatrixParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        uint8_t m_RowCount = 0;

        static const char* GetTypeString() { return "MatrixParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct TextureParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_SamplerIndex = -1;
        bool m_MultiSampled = false;
        int32_t m_Dim = 0;

        static const char* GetTypeString() { return "TextureParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct BufferBinding
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;

        static const char* GetTypeString() { return "BufferBinding"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // A structure, or array of structures, inside a constant buffer.
    struct StructParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_StructSize = 0;
        SerializedRecordList<VectorParameter> m_VectorMembers;
        SerializedRecordList<MatrixParameter> m_MatrixMembers;

        static const char* GetTypeString() { return "StructParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ConstantBuffer
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        SerializedRecordList<MatrixParameter> m_MatrixParams;
        SerializedRecordList<VectorParameter> m_VectorParams;
        SerializedRecordList<StructParameter> m_StructParams;
        int32_t m_Size = 0;

        static const char* GetTypeString() { return "ConstantBuffer"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct UAVParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_OriginalIndex = -1;

        static const char* GetTypeString() { return "UAVParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct SamplerParameter
    {
        uint32_t sampler = 0;
        int32_t bindPoint = -1;

        static const char* GetTypeString() { return "SamplerParameter"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // Tier 3 serves every tier.
    static constexpr int32_t kAllTiers = 3;
    static constexpr uint32_t kNoBlobIndex = 0xFFFFFFFFu;

    SerializedSubProgram();

    // 0, 1 or 2 for one tier; 3 for every tier.
    int32_t m_ShaderHardwareTier = kAllTiers;
    // 0: not given here (a blob entry carries its own).
    int32_t m_GpuProgramType = 0;
    int32_t m_ShaderRequirements = 0;
    // The compiled bytes; only a sub-program read from a blob has them.
    dynamic_array<uint8_t> m_Code{kMemDynamicArray};
    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_GlobalKeywordIndices{kMemShader};
    dynamic_array<uint16_t> m_LocalKeywordIndices{kMemShader};
    // Filled from the two index lists when the pass is resolved; not stored.
    ShaderKeywordSet m_KeywordSet;
    SerializedRecordList<VectorParameter> m_VectorParams;
    SerializedRecordList<MatrixParameter> m_MatrixParams;
    SerializedRecordList<TextureParameter> m_TextureParams;
    SerializedRecordList<UAVParameter> m_UAVParams;
    SerializedRecordList<BufferBinding> m_BufferParams;
    SerializedRecordList<ConstantBuffer> m_ConstantBuffers;
    // The slot of each constant buffer, found by its name.
    SerializedRecordList<BufferBinding> m_ConstantBufferBindings;
    SerializedRecordList<SamplerParameter> m_Samplers;

    static const char* GetTypeString() { return "SerializedSubProgram"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SerializedProgram
{
public:
    SerializedRecordList<SerializedSubProgram> m_SubPrograms;

    static const char* GetTypeString() { return "SerializedProgram"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Program stages of a pass; slot 0 is never stored nor set.
enum SerializedProgramSlot : int32_t
{
    kProgramVertex = 1,
    kProgramFragment = 2,
    kProgramGeometry = 3,
    kProgramHull = 4,
    kProgramDomain = 5,
    kProgramSlotCount = 6,
};

// Kinds of stored passes ("m_Type"); other values are carried and skipped by the builder.
enum SerializedPassType : int32_t
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,
    kSerializedPassGrab = 2,
};

// One pass: its name table, kind, render state and programs, and what use-passes and grab passes name.
class SerializedPass
{
public:
    typedef std::map<core::string, int32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, int32_t>, kMemShaderId>>
        NameIndexMap;

    NameIndexMap m_NameIndices;
    int32_t m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    // Bit k set when program slot k has sub-programs.
    uint32_t m_ProgramMask = 0;
    SerializedProgram m_Programs[kProgramSlotCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    // Use-pass: the shader name, a slash and the pass name.
    core::string m_UseName;
    // Grab pass: its name, the texture it grabs into (empty: the default) and its tags.
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;

    // Empties the name table and fills it, every m_NameIndex and both keyword index lists from the names and
    // keyword sets of the present programs.
    void BuildNameIndices(const ShaderKeywordSpace& space);
    // Gives every record the name of its index and every sub-program its keyword set, creating keywords the
    // space's maps do not hold yet. Indices the table lacks leave names as they are and skip keywords.
    void ResolveNameIndices(ShaderKeywordSpace& space);

    static const char* GetTypeString() { return "SerializedPass"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A shader property with its default value.
struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    SerializedRecordList<core::string> m_Attributes;
    // 0 colour, 1 vector, 2 float, 3 range, 4 texture.
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SerializedTextureProperty m_DefTexture;

    static const char* GetTypeString() { return "SerializedProperty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SerializedProperties
{
    SerializedRecordList<SerializedProperty> m_Props;

    static const char* GetTypeString() { return "SerializedProperties"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SerializedSubShader
{
    SerializedRecordList<SerializedPass> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    static const char* GetTypeString() { return "SerializedSubShader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A dependency name and the name of the shader that provides it.
struct SerializedShaderDependency
{
    core::string from;
    core::string to;

    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The parsed form of a shader: properties, sub-shaders in preference order, names and dependencies.
class SerializedShader
{
public:
    SerializedProperties m_PropInfo;
    SerializedRecordList<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    SerializedRecordList<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;

    // Every pass of every sub-shader.
    void ResolveNameIndices(ShaderKeywordSpace& space);
    void BuildNameIndices(const ShaderKeywordSpace& space);

    static const char* GetTypeString() { return "SerializedShader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <>
struct SerializeTraits<SerializedTextureProperty> : SerializeTraitsForShaderRecord<SerializedTextureProperty>
{
};
template <> struct SerializeTraits<ParserBindChannels> : SerializeTraitsForShaderRecord<ParserBindChannels>
{
};
template <> struct SerializeTraits<SerializedSubProgram> : SerializeTraitsForShaderRecord<SerializedSubProgram>
{
};
template <> struct SerializeTraits<SerializedProgram> : SerializeTraitsForShaderRecord<SerializedProgram>
{
};
template <> struct SerializeTraits<SerializedPass> : SerializeTraitsForShaderRecord<SerializedPass>
{
};
template <> struct SerializeTraits<SerializedProperty> : SerializeTraitsForShaderRecord<SerializedProperty>
{
};
template <> struct SerializeTraits<SerializedProperties> : SerializeTraitsForShaderRecord<SerializedProperties>
{
};
template <> struct SerializeTraits<SerializedSubShader> : SerializeTraitsForShaderRecord<SerializedSubShader>
{
};
template <>
struct SerializeTraits<SerializedShaderDependency> : SerializeTraitsForShaderRecord<SerializedShaderDependency>
{
};
template <> struct SerializeTraits<SerializedShader> : SerializeTraitsForShaderRecord<SerializedShader>
{
};

// The fewest stored bytes of one record, so that the fast reader weighs a stored count against the bytes left
// before it makes that many records (the primary template is the fast reader's).
template <class T> constexpr size_t MinimumSerializedSize();
template <> constexpr size_t MinimumSerializedSize<ShaderBindChannel>()
{
    return 2;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::VectorParameter>()
{
    return 16;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::MatrixParameter>()
{
    return 16;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::TextureParameter>()
{
    return 16;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::BufferBinding>()
{
    return 8;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::StructParameter>()
{
    return 24;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::ConstantBuffer>()
{
    return 20;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::UAVParameter>()
{
    return 12;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram::SamplerParameter>()
{
    return 8;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubProgram>()
{
    return 60;
}
// A string: its length.
template <> constexpr size_t MinimumSerializedSize<core::string>()
{
    return 4;
}
template <> constexpr size_t MinimumSerializedSize<SerializedProperty>()
{
    return 48;
}
template <> constexpr size_t MinimumSerializedSize<SerializedShaderDependency>()
{
    return 8;
}
// Name table, type, a state, mask, five program counts, flags and three strings and a tag map.
template <> constexpr size_t MinimumSerializedSize<SerializedPass>()
{
    return 4 + 4 + 4 + 4 + 20 + 4 + 12 + 4;
}
template <> constexpr size_t MinimumSerializedSize<SerializedSubShader>()
{
    return 12;
}

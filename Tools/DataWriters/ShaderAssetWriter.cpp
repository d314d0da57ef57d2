/*
 * Turns a line-based text description of a shader into a Shader object with LZ4-compressed variant
 * blobs, then writes both as one serialized file. BuildShaderFromFile loads the text for
 * BuildShaderFromSource, which fills the shader's parsed form line by line and collects a list of
 * variant entries per target. WriteShaderPlatformBlob joins each list, CompressShaderPlatformBlobs
 * packs the results into a table, and WriteShaderFile splices that table into the serialized
 * object. Sub-programs refer to entries by index alone, so the lists of all targets must grow in
 * step.
 */
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Tools/DataWriters/MetalProgramSource.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
namespace shaderwriter
{
// After the version that added local keywords.
constexpr uint32_t kVariantBlobVersion = 201806140;

// Shifting the value instead of copying its memory gives little-endian output on any host:
// 0x01020304 goes out as 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The padding goes by the length of the whole output, not by the size added, so fields stay
// aligned to the start of the vector. Five bytes added at offset 4 end at 9 and are filled with
// zeros up to 12.
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The length word counts the text without its padding. A text of 5 bytes takes 4 + 8 = 12 bytes,
// an empty one just the zero length word.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    PutWord(out, uint32_t(text.size()));
    PutBytes(out, text.data(), text.size());
}

// An empty list is a single zero word; SpliceShaderBlobSection counts on that when it measures the
// empty blob section.
void PutList(std::vector<uint8_t>& out, const std::vector<uint32_t>& values)
{
    PutWord(out, uint32_t(values.size()));
    for (uint32_t value : values)
        PutWord(out, value);
}

// Rounds up to a multiple of four: 5 gives 8, while 0 and 8 stay as they are. It must agree with
// the padding of written strings, since SpliceShaderBlobSection uses it to find its place.
size_t Padded(size_t size)
{
    return (size + 3) & ~size_t(3);
}

// Binary mode keeps line ends as they are in the file. An empty file succeeds with empty text;
// when the file cannot be opened, text keeps its former content, so callers must test the result.
bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The version line and the words that differ between GLSL ES 1.0 and 3.0; procedural instancing reads its
// instances from storage buffers, which need GLSL ES 3.1.
std::string GlslPrelude(uint32_t programType, bool storageBuffers)
{
    // Program type 5 gets the ES 1.0 words whatever storageBuffers says. GLSL wants the version
    // line before any other code, so callers must put this text in front of defines and common
    // code.
    if (programType == 5)
        return "#version 100\n"
               "#define ZORVA_VERTEX_INPUT attribute\n"
               "#define ZORVA_VARYING_OUT varying\n"
               "#define ZORVA_VARYING_IN varying\n"
               "#define ZORVA_SAMPLE_2D texture2D\n"
               "#define ZORVA_FRAGMENT_OUTPUT\n"
               "#define ZORVA_FRAG_COLOR gl_FragColor\n";
    return std::string(storageBuffers ? "#version 310 es\n" : "#version 300 es\n") +
           "#define ZORVA_VERTEX_INPUT in\n"
           "#define ZORVA_VARYING_OUT out\n"
           "#define ZORVA_VARYING_IN in\n"
           "#define ZORVA_SAMPLE_2D texture\n"
           "#define ZORVA_FRAGMENT_OUTPUT out highp vec4 zorva_FragColor;\n"
           "#define ZORVA_FRAG_COLOR zorva_FragColor\n";
}

// Accepts a number or a property name in brackets: "[_Cull]" gives the name _Cull with the value
// 0. The word must be used up entirely, so "2x" and an empty word fail, and so does "[]", which is
// too short for a name. The value may have been changed even when the result is false.
bool ParseValue(const std::string& word, SerializedShaderFloatValue& value)
{
    if (word.size() > 2 && word.front() == '[' && word.back() == ']')
    {
        value.val = 0.0f;
        value.name.Init(word.substr(1, word.size() - 2).c_str());
        return true;
    }
    char* end = nullptr;
    value.val = std::strtof(word.c_str(), &end);
    // Clearing the name lets a number replace a property reference set by an earlier line for the
    // same state.
    value.name = FastPropertyName();
    return end != word.c_str() && *end == 0;
}

// The table is built on each call because its pointers lead into the given state; the result is
// valid only as long as that state stays in place. Blend keys reach render target 0 alone. An
// unknown key gives null, which the caller reports as an unknown line.
SerializedShaderFloatValue* StateField(SerializedShaderState& state, const std::string& key)
{
    SerializedShaderRTBlendState& blend = state.rtBlend[0];
    const std::pair<const char*, SerializedShaderFloatValue*> fields[] = {
        {"src", &blend.srcBlend},
        {"dst", &blend.destBlend},
        {"srcAlpha", &blend.srcBlendAlpha},
        {"dstAlpha", &blend.destBlendAlpha},
        {"op", &blend.blendOp},
        {"opAlpha", &blend.blendOpAlpha},
        {"colmask", &blend.colMask},
        {"zwrite", &state.zWrite},
        {"ztest", &state.zTest},
        {"cull", &state.culling},
        {"offsetFactor", &state.offsetFactor},
        {"offsetUnits", &state.offsetUnits},
        {"stencilRef", &state.stencilRef},
        {"stencilReadMask", &state.stencilReadMask},
        {"stencilWriteMask", &state.stencilWriteMask},
        {"stencilComp", &state.stencilOp.comp},
        {"stencilPass", &state.stencilOp.pass},
        {"stencilFail", &state.stencilOp.fail},
        {"stencilZFail", &state.stencilOp.zFail},
    };
    for (const auto& field : fields)
        if (key == field.first)
            return field.second;
    return nullptr;
}

// A render state as a pass without settings has it: blending off, depth write on, less-equal, back culling,
// stencil off.
void DefaultState(SerializedShaderState& state)
{
    state.zWrite.val = 1.0f;
    state.zTest.val = 4.0f;
    state.culling.val = 2.0f;
    state.zClip.val = 1.0f;
    state.stencilReadMask.val = 255.0f;
    state.stencilWriteMask.val = 255.0f;
    // The source keys reach only stencilOp, so the front and back sets keep the comparison given
    // here.
    for (SerializedStencilOp* set : {&state.stencilOp, &state.stencilOpFront, &state.stencilOpBack})
        set->comp.val = 8.0f;
}

// The vertex and fragment entries of a variant on Metal, from the Metal twin of its GLSL file. Without one the
// programs fail to compile on the device, naming the file; a twin whose entries cannot be read fails the build.
bool AddMetalVariant(const std::string& folder, const std::string& glslFile, const std::vector<std::string>& keywords,
                     const std::string& prefix, std::vector<std::vector<uint8_t>>& entries, std::string& error)
{
    const std::string twin = MetalTwinOf(glslFile);
    std::string text;
    if (!ReadText(folder + "/" + twin, text))
    {
        const std::string missing = "#error no Metal version of " + glslFile + " (" + twin + ")\n";
        // Two entries are added even without a twin, because the caller has already reserved two
        // indices for this variant. Leaving them out would shift the entries of all later
        // variants.
        entries.push_back(WriteShaderVariantBlob(23, keywords, WriteMetalProgramBlob(kMetalVertexEntry, missing)));
        entries.push_back(WriteShaderVariantBlob(24, keywords, WriteMetalProgramBlob(kMetalFragmentEntry, missing)));
        return true;
    }
    std::string source;
    ShaderVariantRecords vertex, fragment;
    // The order matters: both reflections read the source that the first step leaves after
    // settling the conditionals for these keywords. The chain stops at the first failure, so error
    // holds that step's reason.
    if (!ResolveMetalConditionals(prefix + text, keywords, source, error) ||
        !ReflectMetalEntry(source, kMetalVertexEntry, true, vertex, error) ||
        !ReflectMetalEntry(source, kMetalFragmentEntry, false, fragment, error))
    {
        error = twin + ": " + error;
        return false;
    }
    // Both entries carry the same source and differ in program type, entry name and reflected
    // records. The vertex entry must come first, since the caller gives the fragment stage the
    // index after it.
    entries.push_back(WriteShaderVariantBlob(23, keywords, WriteMetalProgramBlob(kMetalVertexEntry, source), &vertex));
    entries.push_back(
        WriteShaderVariantBlob(24, keywords, WriteMetalProgramBlob(kMetalFragmentEntry, source), &fragment));
    return true;
}

struct PassVariant
{
    std::string code;
    std::vector<std::string> keywords;
    int32_t tier = 3;
    int32_t requirements = 0;
};
} // namespace shaderwriter
} // namespace

using namespace shaderwriter;

// Each pair is the platform, then the program type. The order of targets is also the order of the
// platforms in the blob table.
const std::vector<ShaderPlatformTarget>& DefaultShaderPlatformTargets()
{
    static const std::vector<ShaderPlatformTarget> targets = {{5, 5}, {9, 4}};
    return targets;
}

// Program type 23 is how BuildShaderFromSource recognises Metal among its targets; AddMetalVariant
// writes the fragment entries with 24 itself.
const ShaderPlatformTarget& MetalShaderPlatformTarget()
{
    static const ShaderPlatformTarget target = {14, 23};
    return target;
}

namespace
{
// Buffer values and structure members share this form: the name, then six words. A change here
// alters both.
void PutValue(std::vector<uint8_t>& out, const ShaderValueRecord& value)
{
    PutString(out, value.name);
    PutWord(out, value.type);
    PutWord(out, value.rows);
    PutWord(out, value.columns);
    PutWord(out, value.matrix ? 1 : 0);
    PutWord(out, value.arraySize);
    PutWord(out, value.offset);
}
} // namespace

// The order of the words is the format, and each list follows its count. Without records the same
// layout is written with zero counts, so a reader needs no separate case for GLSL.
std::vector<uint8_t> WriteShaderVariantBlob(uint32_t programType, const std::vector<std::string>& keywords,
                                            const std::string& code, const ShaderVariantRecords* records)
{
    const ShaderVariantRecords none;
    const ShaderVariantRecords& with = records != nullptr ? *records : none;
    std::vector<uint8_t> out;
    PutWord(out, kVariantBlobVersion);
    PutWord(out, programType);
    for (int i = 0; i < 4; ++i)
        PutWord(out, 0);
    PutWord(out, uint32_t(keywords.size()));
    for (const std::string& keyword : keywords)
        PutString(out, keyword);
    PutWord(out, 0); // local keywords
    PutString(out, code);
    PutWord(out, with.sourceMap);
    PutWord(out, uint32_t(with.channels.size()));
    for (const auto& channel : with.channels)
    {
        PutWord(out, channel.first);
        PutWord(out, channel.second);
    }
    // The record of loose parameters (none), then one per constant buffer with its values and structures.
    PutWord(out, uint32_t(1 + with.constantBuffers.size()));
    // This has the same shape as the buffer records below: an empty name, size 0, no values and no
    // structures. It is why the count before it is one more than the number of constant buffers.
    PutString(out, "");
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, 0);
    for (const ShaderConstantBufferRecord& buffer : with.constantBuffers)
    {
        PutString(out, buffer.name);
        PutWord(out, buffer.size);
        PutWord(out, uint32_t(buffer.values.size()));
        for (const ShaderValueRecord& value : buffer.values)
            PutValue(out, value);
        PutWord(out, uint32_t(buffer.structs.size()));
        for (const ShaderStructRecord& record : buffer.structs)
        {
            PutString(out, record.name);
            PutWord(out, record.offset);
            PutWord(out, record.arraySize);
            PutWord(out, record.size);
            PutWord(out, uint32_t(record.members.size()));
            for (const ShaderValueRecord& member : record.members)
                PutValue(out, member);
        }
    }
    // Bindings: constant buffers (kind 1), textures (kind 0) with their sampler and dimension, then storage
    // buffers (kind 2), which a material's buffer properties fill by name.
    PutWord(out, uint32_t(with.constantBuffers.size() + with.textures.size() + with.buffers.size()));
    // Each binding is a name and three words: kind, index and a last word that only textures fill.
    // Constant buffers thus appear twice in the blob, above with their contents and here with
    // their bind index.
    for (const ShaderConstantBufferRecord& buffer : with.constantBuffers)
    {
        PutString(out, buffer.name);
        PutWord(out, 1);
        PutWord(out, buffer.bindIndex);
        PutWord(out, 0);
    }
    for (const ShaderTextureRecord& texture : with.textures)
    {
        PutString(out, texture.name);
        PutWord(out, 0);
        PutWord(out, texture.index);
        PutWord(out, uint32_t(texture.sampler));
        // The dimension starts at bit 1 and bit 0 stays zero, so dimension 2 is written as 4.
        PutWord(out, texture.dimension << 1);
    }
    for (const ShaderStorageBufferRecord& buffer : with.buffers)
    {
        PutString(out, buffer.name);
        PutWord(out, 2);
        PutWord(out, buffer.index);
        PutWord(out, 0);
    }
    return out;
}

std::vector<uint8_t> WriteShaderPlatformBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> out;
    PutWord(out, uint32_t(entries.size()));
    // Offsets count from the start of the blob, and the first entry begins right after the count
    // and the table of 8 bytes per entry. With entries of 100 and 60 bytes the table ends at 20,
    // the offsets are 20 and 120, and the blob is 180 bytes long.
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        PutWord(out, offset);
        PutWord(out, uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// The first four lists run in parallel, one element per blob, and must be extended together. Blobs
// that pack to 300 and 200 bytes get the offsets 0 and 300 in compressedBlob.
ShaderBlobTable CompressShaderPlatformBlobs(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blobs)
{
    ShaderBlobTable table;
    // The deleter frees the compressor under the same memory label it was created with, on every
    // way out of the function.
    std::unique_ptr<ICompressor, void (*)(ICompressor*)> compressor(
        CreateCompressor(kCompressionKindLz4, kMemTempAlloc), [](ICompressor* c) { ZORVA_DELETE(c, kMemTempAlloc); });
    for (const auto& blob : blobs)
    {
        std::vector<uint8_t> packed(compressor->GetMaxCompressedSize(uint32_t(blob.second.size())) + 16);
        // size goes in as the room in the buffer and comes back as the packed length; only that
        // many bytes are appended below.
        size_t size = packed.size();
        if (!compressor->Compress(blob.second.data(), blob.second.size(), packed.data(), size, 1))
            size = 0;
        table.platforms.push_back(blob.first);
        // The offset must be taken before this blob's bytes are appended, while the size of the
        // data so far is still its start.
        table.offsets.push_back(uint32_t(table.compressedBlob.size()));
        table.compressedLengths.push_back(uint32_t(size));
        table.decompressedLengths.push_back(uint32_t(blob.second.size()));
        table.compressedBlob.insert(table.compressedBlob.end(), packed.begin(), packed.begin() + long(size));
    }
    return table;
}

// The lists must keep this order, as they replace five empty lists in the shader's serialized
// bytes one for one.
std::vector<uint8_t> WriteShaderBlobSection(const ShaderBlobTable& table)
{
    std::vector<uint8_t> out;
    PutList(out, table.platforms);
    PutList(out, table.offsets);
    PutList(out, table.compressedLengths);
    PutList(out, table.decompressedLengths);
    PutWord(out, uint32_t(table.compressedBlob.size()));
    PutBytes(out, table.compressedBlob.data(), table.compressedBlob.size());
    return out;
}

// Finds the blob section by counting back from the end, because only the fields after it have
// sizes that are easy to work out here. The shader must be the one the bytes were written from, or
// the counts do not fit. Without dependencies and textures the tail is 12 bytes, so in 1000
// written bytes the section starts at 1000 - 12 - 20 = 968.
std::vector<uint8_t> SpliceShaderBlobSection(const Shader& shader, const std::vector<uint8_t>& written,
                                             const ShaderBlobTable& table)
{
    // After the blob section: the dependencies, the named textures and the baked flag.
    size_t tail = 4 + 12 * const_cast<Shader&>(shader).GetDependencies().size() + 4 + 4;
    // A texture takes its length word, its padded name and 12 more bytes: a name of 6 bytes adds 4
    // + 8 + 12 = 24.
    for (const auto& texture : shader.GetNonModifiableTextures())
        tail += 4 + Padded(texture.first.size()) + 12;
    // Five empty lists of one zero word each. This holds only while the shader itself is
    // serialized without blobs.
    const size_t emptySection = 20;
    // Bytes too short to hold the section and the tail come back unchanged; the subtraction below
    // would otherwise wrap around.
    if (written.size() < tail + emptySection)
        return written;
    const size_t at = written.size() - tail - emptySection;
    std::vector<uint8_t> out(written.begin(), written.begin() + long(at));
    const std::vector<uint8_t> section = WriteShaderBlobSection(table);
    out.insert(out.end(), section.begin(), section.end());
    out.insert(out.end(), written.end() - long(tail), written.end());
    return out;
}

// Works as a small state machine: subShader, pass, tier and requirements hold what the latest
// lines opened or set, and later lines apply to them. The first bad line ends the build, deletes
// the shader and leaves built untouched. On success the new shader is handed over in built.
bool BuildShaderFromSource(const std::string& source, const std::string& folder,
                           const std::vector<ShaderPlatformTarget>& targets, BuiltShader& built, std::string& error)
{
    Shader* shader = static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    SerializedShader& parsed = *shader->GetParsedForm();
    // Per platform target: the variant blobs in entry order.
    std::vector<std::vector<std::vector<uint8_t>>> entries(targets.size());
    std::string common, metalCommon;
    bool withMetal = false;
    // This must be known before the first variant, because it decides whether a variant takes one
    // entry or two on every target.
    for (const ShaderPlatformTarget& target : targets)
        withMetal = withMetal || target.programType == MetalShaderPlatformTarget().programType;
    SerializedSubShader* subShader = nullptr;
    SerializedPass* pass = nullptr;
    int32_t tier = 3, requirements = 0;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    // Deletes the shader, so nothing may touch it or parsed afterwards; each use returns at once
    // with the false it gives.
    auto fail = [&](const std::string& reason)
    {
        error = "line " + std::to_string(number) + ": " + reason;
        DeleteObjectAndUnregister(shader);
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        // Only a "#" that comes first on the line starts a comment; further on it belongs to the
        // value.
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string keyword;
        words >> keyword;
        std::string rest;
        std::getline(words, rest);
        const size_t restStart = rest.find_first_not_of(" \t");
        rest = restStart == std::string::npos ? std::string() : rest.substr(restStart);
        // Files with CRLF line ends leave a carriage return after getline. Kept, it would end up
        // in names and make ParseValue reject a number such as "2".
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
            rest.pop_back();
        std::istringstream args(rest);
        if (keyword == "shader")
            parsed.m_Name = rest.c_str();
        else if (keyword == "fallback")
            parsed.m_FallbackName = rest.c_str();
        else if (keyword == "disablemessage")
            parsed.m_DisableNoSubshadersMessage = true;
        else if (keyword == "dependency")
        {
            // A named shader the shader's users look up (the rest of the line names it).
            std::string name;
            args >> name;
            std::string target;
            std::getline(args, target);
            const size_t first = target.find_first_not_of(" \t");
            if (name.empty() || first == std::string::npos)
                return fail("dependency needs a name and a shader");
            SerializedShaderDependency& dependency = parsed.m_Dependencies.emplace_back();
            dependency.from = name.c_str();
            dependency.to = target.substr(first).c_str();
        }
        else if (keyword == "common")
        {
            // Several common files add up, in order; a Metal twin beside one adds up for Metal.
            std::string text;
            if (!ReadText(folder + "/" + rest, text))
                return fail("cannot read " + rest);
            common += text;
            // A missing twin is no error here, and the GLSL text still held in text is not added,
            // since the failed read skips the append.
            if (withMetal && ReadText(folder + "/" + MetalTwinOf(rest), text))
                metalCommon += text;
        }
        else if (keyword == "property")
        {
            SerializedProperty& property = parsed.m_PropInfo.m_Props.emplace_back();
            std::string name, type;
            args >> name >> type;
            property.m_Name = name.c_str();
            const char* const kinds[] = {"color", "vector", "float", "range", "texture"};
            // The position in kinds is the stored type number, from 0 for color to 4 for texture,
            // so the order of the names must not change. -1 remains when no name matches.
            property.m_Type = -1;
            for (int k = 0; k < 5; ++k)
                if (type == kinds[k])
                    property.m_Type = k;
            if (property.m_Type < 0)
                return fail("unknown property type " + type);
            if (property.m_Type == 4)
            {
                std::string texture;
                // When the line has no third word, the read fails before it touches dimension, and
                // 2 stays in force.
                int dimension = 2;
                args >> texture >> dimension;
                property.m_DefTexture = SerializedTextureProperty(texture.c_str(), dimension);
            }
            else
                for (int c = 0; c < (property.m_Type <= 1 ? 4 : 1); ++c)
                    if (!(args >> property.m_DefValue[c]))
                        return fail("property " + name + " lacks values");
        }
        else if (keyword == "subshader")
        {
            subShader = &parsed.m_SubShaders.emplace_back();
            // Until the next pass line, tags now go to the sub-shader, and variant and state lines
            // are refused.
            pass = nullptr;
        }
        else if (keyword == "lod" && subShader != nullptr)
            args >> subShader->m_LOD;
        else if (keyword == "tag")
        {
            std::string name, value;
            args >> name;
            std::getline(args, value);
            // A tag without a value finds no other character, and the erase then clears the whole
            // string, giving an empty value.
            value.erase(0, value.find_first_not_of(" \t"));
            // Grab passes keep their tags in the pass itself, other passes in their state. With no
            // pass open the sub-shader takes the tag, and with neither the line is refused.
            ShaderTagMap* tags = pass != nullptr ? (pass->m_Type == kSerializedPassGrab ? &pass->m_Tags.tags
                                                                                       : &pass->m_State.m_Tags.tags)
                                                 : subShader != nullptr ? &subShader->m_Tags.tags : nullptr;
            if (tags == nullptr)
                return fail("tag outside a sub-shader");
            (*tags)[GetShaderTagID(name.c_str())] = GetShaderTagID(value.c_str());
        }
        else if (keyword == "pass" || keyword == "grabpass" || keyword == "usepass")
        {
            if (subShader == nullptr)
                return fail("pass outside a sub-shader");
            pass = &subShader->m_Passes.emplace_back();
            // The defaults go in before any state line is read, so those lines only override what
            // they name.
            DefaultState(pass->m_State);
            // Tier and requirements hold for all following variants of a pass until changed, but
            // do not carry over into the next pass.
            tier = 3;
            requirements = 0;
            if (keyword == "pass")
            {
                pass->m_Type = kSerializedPassNormal;
                pass->m_State.m_Name = rest.c_str();
            }
            else if (keyword == "grabpass")
            {
                std::string name, texture;
                args >> name >> texture;
                pass->m_Type = kSerializedPassGrab;
                pass->m_Name = name.c_str();
                pass->m_TextureName = texture.c_str();
            }
            else
            {
                pass->m_Type = kSerializedPassUse;
                pass->m_UseName = rest.c_str();
            }
        }
        else if (keyword == "tier")
            args >> tier;
        else if (keyword == "requirements")
            args >> requirements;
        else if (keyword == "variant")
        {
            if (pass == nullptr || pass->m_Type != kSerializedPassNormal)
                return fail("variant outside a pass");
            std::string file;
            args >> file;
            std::vector<std::string> keywords;
            for (std::string word; args >> word;)
                keywords.push_back(word);
            std::string code;
            if (!ReadText(folder + "/" + file, code))
                return fail("cannot read " + file);
            // Taken before anything is added, so it is the index of this variant's first entry;
            // the lists are equally long, and the first one speaks for all. For the third variant
            // the vertex and fragment indices are 4 and 5 with Metal, and both 2 without.
            const uint32_t blobIndex = uint32_t(entries.empty() ? 0 : entries[0].size());
            const uint32_t fragmentIndex = withMetal ? blobIndex + 1 : blobIndex;
            // The variant's keywords are defined in its code, so one file can serve every variant of a pass.
            std::string defines;
            for (const std::string& name : keywords)
                defines += "#define " + name + " 1\n";
            const bool procedural =
                std::find(keywords.begin(), keywords.end(), "PROCEDURAL_INSTANCING_ON") != keywords.end();
            // Variants that require compute may read storage buffers too, and those that require the ES 3.1
            // level (bit 20) multisampled textures: both compile as GLSL ES 3.1.
            const bool storageBuffers =
                procedural || (uint32_t(requirements) & (kShaderRequireCompute | (1u << 20))) != 0;
            for (size_t t = 0; t < targets.size(); ++t)
            {
                // Metal gets the defines and its own common text, without the GLSL prelude, and
                // AddMetalVariant adds both of its entries.
                if (targets[t].programType == MetalShaderPlatformTarget().programType)
                {
                    std::string reason;
                    if (!AddMetalVariant(folder, file, keywords, defines + metalCommon, entries[t], reason))
                        return fail(reason);
                    continue;
                }
                // The defines come after the version line but before the common text and the
                // variant's code, so conditionals in both can see the keywords.
                entries[t].push_back(WriteShaderVariantBlob(
                    targets[t].programType, keywords,
                    GlslPrelude(targets[t].programType, storageBuffers) + defines + common + code));
                // The second copy keeps the GLSL lists as long as the Metal one. Without it,
                // indices from the second variant on would point to the wrong entry.
                if (withMetal)
                    entries[t].push_back(entries[t].back());
            }
            SerializedSubProgram variant;
            variant.m_BlobIndex = blobIndex;
            variant.m_ShaderHardwareTier = tier;
            variant.m_ShaderRequirements = requirements;
            for (const std::string& name : keywords)
            {
                variant.m_KeywordSet.Enable(shader->GetKeywordMaps().LookupIndex(name.c_str()));
                if (name == "INSTANCING_ON")
                    pass->m_HasInstancingVariant = true;
                else if (name == "PROCEDURAL_INSTANCING_ON")
                    pass->m_HasProceduralInstancingVariant = true;
            }
            // One GLSL text serves both stages.
            pass->m_ProgramMask |= (1u << kProgramVertex) | (1u << kProgramFragment);
            pass->m_Programs[kProgramVertex].m_SubPrograms.push_back(variant);
            // The vertex list already holds its own copy, so the new index affects only the
            // fragment stage.
            variant.m_BlobIndex = fragmentIndex;
            pass->m_Programs[kProgramFragment].m_SubPrograms.push_back(variant);
        }
        else if (pass != nullptr && pass->m_Type == kSerializedPassNormal)
        {
            // State keys are tried last, so one that shared its name with a keyword above would
            // never get here. "cull [_Cull]" finds the culling field and stores the property name
            // in it.
            SerializedShaderFloatValue* field = StateField(pass->m_State, keyword);
            if (field == nullptr || !ParseValue(rest, *field))
                return fail("unknown line \"" + line + "\"");
        }
        else
            return fail("unknown line \"" + line + "\"");
    }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blobs;
    // Targets without entries are left out, so a shader with no variants gets an empty table.
    for (size_t t = 0; t < targets.size(); ++t)
        if (!entries[t].empty())
            blobs.emplace_back(targets[t].platform, WriteShaderPlatformBlob(entries[t]));
    built.shader = shader;
    built.blobs = CompressShaderPlatformBlobs(blobs);
    return true;
}

bool BuildShaderFromFile(const std::string& path, const std::vector<ShaderPlatformTarget>& targets, BuiltShader& built,
                         std::string& error)
{
    std::string text;
    if (!ReadText(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    // Only "/" separates folders. "a/b/x.shader" gives "a/b", and a bare file name gives ".", so
    // files named in the source are looked up beside it.
    const size_t slash = path.find_last_of('/');
    return BuildShaderFromSource(text, slash == std::string::npos ? "." : path.substr(0, slash), targets, built,
                                 error);
}

// The splice must happen between building the writer, which already holds the object's bytes, and
// Write, which lays out the file from their final size.
std::vector<uint8_t> WriteShaderFile(const BuiltShader& built)
{
    ObjectFileWriter writer({{1, built.shader}});
    writer.objects[0].bytes = SpliceShaderBlobSection(*built.shader, writer.objects[0].bytes, built.blobs);
    return writer.Write();
}

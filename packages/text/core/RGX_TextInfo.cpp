/*
 * Creates, resets and snapshots the arrays that hold a laid-out text, and reads a word's
 * characters back out of them. The constructors allocate small starting arrays; the clearing
 * methods then work in place, so a later layout can fill the same storage. CopyMeshVertexData
 * keeps a second set of vertex arrays and refreshes it on each call. WordText goes from a word
 * record through its text component to the character records, so it depends on that component's
 * current text info. The registrations at the end expose the records and the public methods.
 */
#include "packages/text/core/RGX_TextInfo.h"

#include "ScriptAPI/Core/Material.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextElement.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Zorva::Text
{
namespace
{
// Null counts as length 0, so a null array and an empty one compare as equal in the snapshot code.
template <class T> int32_t LengthOf(const Tarvik::Array<T>* array)
{
    return array == nullptr ? 0 : array->Length();
}

// A buffer that was never allocated counts as empty.
template <class T> void CopyWhole(const Tarvik::Array<T>* from, Tarvik::Array<T>* to)
{
    // The shorter array sets the count, so neither end is overrun: 8 source items and a target of
    // 12 copy 8 and leave the last 4 targets as they were. This matters because the caller
    // compares only the lengths of the positions, not those of the other three arrays.
    if (from != nullptr && to != nullptr)
        std::copy_n(from->Items(), std::min(from->Length(), to->Length()), to->Items());
}

// All four arrays get the same length, which the callers take from the source positions. Arrays
// the snapshot held before are replaced, so a reference kept to one of them no longer follows
// later copies.
void NewSnapshotArrays(RGX_MeshInfo& snapshot, int32_t length)
{
    snapshot.positions = Tarvik::Array<ZorvaEngine::Vector3>::New(length);
    snapshot.texCoords0 = Tarvik::Array<ZorvaEngine::Vector2>::New(length);
    snapshot.texCoords1 = Tarvik::Array<ZorvaEngine::Vector2>::New(length);
    snapshot.colors = Tarvik::Array<ZorvaEngine::Color32>::New(length);
}
} // namespace

// Without a component there is no mesh to take: textComponent stays null and materialCount stays
// 0.
RGX_TextInfo::RGX_TextInfo()
{
    MakeArrays(16);
}

RGX_TextInfo::RGX_TextInfo(RGX_TextBase* component) : textComponent(component)
{
    MakeArrays(4);
    // The arrays exist by now, but the component's mesh is read next, so a null component must
    // stop here. Construction then fails and the caller gets no half-filled object.
    if (component == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    (*meshInfo)[0].mesh = component->get_mesh();
    // Buffer 0 now has a mesh, so one material is counted from the start.
    materialCount = 1;
}

// Only the number of word records differs between the constructors; the other lengths are fixed
// starting sizes. The links start as an empty array rather than null, so their length can be read
// at once. The counts are not touched, and meshInfoCopy stays null until the first snapshot.
void RGX_TextInfo::MakeArrays(int32_t words)
{
    characterInfo = Tarvik::Array<RGX_CharacterInfo>::New(8);
    wordInfo = Tarvik::Array<RGX_WordInfo>::New(words);
    linkInfo = Tarvik::Array<RGX_LinkInfo>::New(0);
    lineInfo = Tarvik::Array<RGX_LineInfo>::New(2);
    pageInfo = Tarvik::Array<RGX_PageInfo>::New(4);
    meshInfo = Tarvik::Array<RGX_MeshInfo>::New(1);
}

void RGX_TextInfo::Clear()
{
    characterCount = spriteCount = spaceCount = wordCount = linkCount = lineCount = pageCount = 0;
    // Missing buffers are accepted here, after the counts have been reset, whereas the other
    // methods that walk meshInfo raise the null error.
    if (meshInfo == nullptr)
        return;
    // The loop variable must be a reference: the array holds the records by value, and a copy
    // would take the 0 and be thrown away.
    for (RGX_MeshInfo& buffer : *meshInfo)
        buffer.usedVertexCount = 0;
}

void RGX_TextInfo::ClearMeshInfo(bool upload)
{
    // The loop below dereferences the array, so the null case is turned into the runtime's own
    // exception first.
    if (meshInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    for (RGX_MeshInfo& buffer : *meshInfo)
        buffer.Clear(upload);
}

void RGX_TextInfo::ClearAllMeshInfo()
{
    ClearMeshInfo(true);
}

void RGX_TextInfo::ResetVertexLayout(bool volumetric)
{
    if (meshInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Every buffer is resized to 0 with the same flag, so all of them end up with one vertex
    // layout. Geometry has to be sized and filled again before it can be drawn.
    for (RGX_MeshInfo& buffer : *meshInfo)
        buffer.Resize(0, volumetric);
}

void RGX_TextInfo::ZeroVertexPositions()
{
    if (meshInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The argument is the index to start clearing from; with 0 the unused part is the whole
    // buffer, so vertices in use are zeroed as well.
    for (RGX_MeshInfo& buffer : *meshInfo)
        buffer.ClearUnused(0);
}

void RGX_TextInfo::ClearLineInfo()
{
    if (lineInfo == nullptr)
        lineInfo = Tarvik::Array<RGX_LineInfo>::New(2);
    // The loop covers the full length of the array, not just the first lineCount lines, so records
    // left by a longer text are reset too. Fields not assigned here, such as the baseline, margins
    // and alignment, keep their former values until a layout writes them.
    for (RGX_LineInfo& line : *lineInfo)
    {
        line.controlCharacterCount = 0;
        line.characterCount = 0;
        line.spaceCount = 0;
        line.wordCount = 0;
        line.maxAdvance = 0.0f;
        line.width = 0.0f;
        // The bounds start inverted so that the first real value replaces them: max(-32767, 4) and
        // min(32767, 4) both give 4. Starting from 0 would be wrong for a line lying wholly above
        // or below 0. A line that receives no characters keeps its minimum above its maximum.
        line.ascender = kLargeNegativeVector.x;
        line.descender = kLargePositiveVector.x;
        line.extents.min = kLargePositiveVector;
        line.extents.max = kLargeNegativeVector;
    }
}

// The same snapshot array is handed out on each call while the number of buffers is unchanged. A
// second call therefore overwrites what the first returned, and a caller that needs both states
// must copy one. Only the four vertex arrays of an entry are filled, not its other fields.
Tarvik::Array<RGX_MeshInfo>* RGX_TextInfo::CopyMeshVertexData()
{
    if (meshInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t buffers = meshInfo->Length();
    // A different number of buffers discards the whole snapshot; a buffer that merely changed its
    // length is handled one by one in the second loop.
    if (meshInfoCopy == nullptr || meshInfoCopy->Length() != buffers)
    {
        meshInfoCopy = Tarvik::Array<RGX_MeshInfo>::New(buffers);
        // The arrays are made here even for empty buffers, because the later length test sees null
        // and empty as equal and would leave them null.
        for (int32_t i = 0; i < buffers; ++i)
            NewSnapshotArrays((*meshInfoCopy)[i], LengthOf((*meshInfo)[i].positions));
    }
    for (int32_t i = 0; i < buffers; ++i)
    {
        const RGX_MeshInfo& from = (*meshInfo)[i];
        RGX_MeshInfo& to = (*meshInfoCopy)[i];
        // If one buffer grows from 4 to 8 positions, only its snapshot arrays are made anew, with
        // length 8; the others are reused.
        if (LengthOf(to.positions) != LengthOf(from.positions))
            NewSnapshotArrays(to, LengthOf(from.positions));
        CopyWhole(from.positions, to.positions);
        CopyWhole(from.texCoords0, to.texCoords0);
        CopyWhole(from.texCoords1, to.texCoords1);
        CopyWhole(from.colors, to.colors);
    }
    return meshInfoCopy;
}

Tarvik::String* RGX_WordInfo::WordText()
{
    if (textComponent == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The characters come from the component's present text info, not from a copy in the word.
    // After another layout the stored indices may point at different characters, so a word record
    // should be read before the text changes.
    RGX_TextInfo* info = textComponent->m_textInfo;
    if (info == nullptr || info->characterInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::Array<RGX_CharacterInfo>& characters = *info->characterInfo;
    // An empty word, such as first 0 and last -1, returns before the index tests, which would
    // otherwise raise an error for it. The null tests above still apply to it.
    if (lastCharacterIndex < firstCharacterIndex)
        return Tarvik::String::Empty();
    // Both ends are tested before anything is read, so a word past the records raises the index error.
    (void)characters[firstCharacterIndex];
    (void)characters[lastCharacterIndex];
    // The last index is inclusive, so 6 to 10 gives 5 characters. The length comes from the two
    // indices; characterCount is not consulted.
    const int32_t length = lastCharacterIndex - firstCharacterIndex + 1;
    // The string is allocated at its final length and filled in place, one unit per character
    // record, before anyone else can see it.
    Tarvik::String* text = Tarvik::String::Allocate(length);
    for (int32_t i = 0; i < length; ++i)
        text->Chars()[i] = characters[firstCharacterIndex + i].character;
    return text;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER_ENUM(RGX_TextElementType, kTextImage, "Zorva.Text", "RGX_TextElementType");
TARVIK_REGISTER_ENUM(RGX_FontStyles, kTextImage, "Zorva.Text", "RGX_FontStyles");

TARVIK_REGISTER(RGX_Vertex, kTextImage, "Zorva.Text", "RGX_Vertex")
{
    r.Field("position", &RGX_Vertex::position);
    r.Field("uv", &RGX_Vertex::uv);
    r.Field("uv2", &RGX_Vertex::uv2);
    r.Field("uv4", &RGX_Vertex::uv4);
    r.Field("color", &RGX_Vertex::color);
}

TARVIK_REGISTER(RGX_CharacterInfo, kTextImage, "Zorva.Text", "RGX_CharacterInfo")
{
    using C = RGX_CharacterInfo;
    r.Field("character", &C::character);
    r.Field("index", &C::index);
    r.Field("sourceLength", &C::sourceLength);
    r.Field("elementType", &C::elementType);
    r.Field("textElement", &C::textElement);
    r.Field("fontAsset", &C::fontAsset);
    r.Field("spriteAsset", &C::spriteAsset);
    r.Field("spriteIndex", &C::spriteIndex);
    r.Field("material", &C::material);
    r.Field("materialReferenceIndex", &C::materialReferenceIndex);
    r.Field("alternateTypeface", &C::alternateTypeface);
    r.Field("pointSize", &C::pointSize);
    r.Field("lineNumber", &C::lineNumber);
    r.Field("pageNumber", &C::pageNumber);
    r.Field("vertexIndex", &C::vertexIndex);
    r.Field("vertexBottomLeft", &C::vertexBottomLeft);
    r.Field("vertexTopLeft", &C::vertexTopLeft);
    r.Field("vertexTopRight", &C::vertexTopRight);
    r.Field("vertexBottomRight", &C::vertexBottomRight);
    r.Field("topLeft", &C::topLeft);
    r.Field("bottomLeft", &C::bottomLeft);
    r.Field("topRight", &C::topRight);
    r.Field("bottomRight", &C::bottomRight);
    r.Field("origin", &C::origin);
    r.Field("ascender", &C::ascender);
    r.Field("baseLine", &C::baseLine);
    r.Field("descender", &C::descender);
    r.Field("xAdvance", &C::xAdvance);
    r.Field("aspectRatio", &C::aspectRatio);
    r.Field("scale", &C::scale);
    r.Field("color", &C::color);
    r.Field("underlineColor", &C::underlineColor);
    r.Field("strikethroughColor", &C::strikethroughColor);
    r.Field("highlightColor", &C::highlightColor);
    r.Field("style", &C::style);
    r.Field("visible", &C::visible);
}

TARVIK_REGISTER(RGX_WordInfo, kTextImage, "Zorva.Text", "RGX_WordInfo")
{
    r.Field("textComponent", &RGX_WordInfo::textComponent);
    r.Field("firstCharacterIndex", &RGX_WordInfo::firstCharacterIndex);
    r.Field("lastCharacterIndex", &RGX_WordInfo::lastCharacterIndex);
    r.Field("characterCount", &RGX_WordInfo::characterCount);
    r.Method("WordText", &RGX_WordInfo::WordText);
}

TARVIK_REGISTER(RGX_LineInfo, kTextImage, "Zorva.Text", "RGX_LineInfo")
{
    using L = RGX_LineInfo;
    r.Field("controlCharacterCount", &L::controlCharacterCount);
    r.Field("characterCount", &L::characterCount);
    r.Field("visibleCharacterCount", &L::visibleCharacterCount);
    r.Field("spaceCount", &L::spaceCount);
    r.Field("wordCount", &L::wordCount);
    r.Field("firstCharacterIndex", &L::firstCharacterIndex);
    r.Field("firstVisibleCharacterIndex", &L::firstVisibleCharacterIndex);
    r.Field("lastCharacterIndex", &L::lastCharacterIndex);
    r.Field("lastVisibleCharacterIndex", &L::lastVisibleCharacterIndex);
    r.Field("length", &L::length);
    r.Field("lineHeight", &L::lineHeight);
    r.Field("ascender", &L::ascender);
    r.Field("baseline", &L::baseline);
    r.Field("descender", &L::descender);
    r.Field("maxAdvance", &L::maxAdvance);
    r.Field("width", &L::width);
    r.Field("marginLeft", &L::marginLeft);
    r.Field("marginRight", &L::marginRight);
    r.Field("alignment", &L::alignment);
    r.Field("extents", &L::extents);
}

TARVIK_REGISTER(RGX_PageInfo, kTextImage, "Zorva.Text", "RGX_PageInfo")
{
    r.Field("firstCharacterIndex", &RGX_PageInfo::firstCharacterIndex);
    r.Field("lastCharacterIndex", &RGX_PageInfo::lastCharacterIndex);
    r.Field("ascender", &RGX_PageInfo::ascender);
    r.Field("baseLine", &RGX_PageInfo::baseLine);
    r.Field("descender", &RGX_PageInfo::descender);
}

TARVIK_REGISTER(RGX_TextInfo, kTextImage, "Zorva.Text", "RGX_TextInfo")
{
    using T = RGX_TextInfo;
    r.Field("textComponent", &T::textComponent);
    r.Field("characterCount", &T::characterCount);
    r.Field("spriteCount", &T::spriteCount);
    r.Field("spaceCount", &T::spaceCount);
    r.Field("wordCount", &T::wordCount);
    r.Field("linkCount", &T::linkCount);
    r.Field("lineCount", &T::lineCount);
    r.Field("pageCount", &T::pageCount);
    r.Field("materialCount", &T::materialCount);
    r.Field("characterInfo", &T::characterInfo);
    r.Field("wordInfo", &T::wordInfo);
    r.Field("linkInfo", &T::linkInfo);
    r.Field("lineInfo", &T::lineInfo);
    r.Field("pageInfo", &T::pageInfo);
    r.Field("meshInfo", &T::meshInfo);
    r.Field("meshInfoCopy", &T::meshInfoCopy);
    // None of these names is cast to a signature, so adding an overload to one of them would make
    // its address ambiguous here. The private MakeArrays is not registered.
    r.Method("Clear", &T::Clear);
    r.Method("ClearMeshInfo", &T::ClearMeshInfo);
    r.Method("ClearAllMeshInfo", &T::ClearAllMeshInfo);
    r.Method("ResetVertexLayout", &T::ResetVertexLayout);
    r.Method("ZeroVertexPositions", &T::ZeroVertexPositions);
    r.Method("ClearLineInfo", &T::ClearLineInfo);
    r.Method("CopyMeshVertexData", &T::CopyMeshVertexData);
}

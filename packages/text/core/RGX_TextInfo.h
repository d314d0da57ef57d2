#pragma once
// The result of laying a text out: its counts, the character, word, link, line and page records, and one mesh
// buffer per material. Clearing touches counts only, so the arrays and buffers are reused by the next layout.

#include "ScriptAPI/Core/Vector2.h"
#include "packages/text/core/RGX_LayoutRecords.h"
#include "packages/text/core/RGX_LinkInfo.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_TextBase;

class RGX_TextInfo final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_TextInfo, Tarvik::Object)

public:
    static constexpr ZorvaEngine::Vector2 kLargePositiveVector{32767.0f, 32767.0f};
    static constexpr ZorvaEngine::Vector2 kLargeNegativeVector{-32767.0f, -32767.0f};

    RGX_TextInfo();
    // Buffer 0 takes the component's mesh.
    explicit RGX_TextInfo(RGX_TextBase* component);

    // The counts drop to 0 and every buffer's used vertices with them; materialCount and the arrays stay.
    void Clear();
    void ClearMeshInfo(bool upload);
    void ClearAllMeshInfo();
    void ResetVertexLayout(bool volumetric);
    // Every position zero, the used vertex counts kept.
    void ZeroVertexPositions();
    // Makes 2 records when there is no line array, then resets the counts, metrics and extents of each.
    void ClearLineInfo();
    // The positions, both texture coordinates and the colours of every buffer, whole arrays; the snapshot's
    // arrays are replaced only when a buffer's length changed.
    Tarvik::Array<RGX_MeshInfo>* CopyMeshVertexData();

    RGX_TextBase* textComponent = nullptr;
    int32_t characterCount = 0;
    int32_t spriteCount = 0;
    int32_t spaceCount = 0;
    int32_t wordCount = 0;
    int32_t linkCount = 0;
    int32_t lineCount = 0;
    int32_t pageCount = 0;
    int32_t materialCount = 0;
    Tarvik::Array<RGX_CharacterInfo>* characterInfo = nullptr;
    Tarvik::Array<RGX_WordInfo>* wordInfo = nullptr;
    Tarvik::Array<RGX_LinkInfo>* linkInfo = nullptr;
    Tarvik::Array<RGX_LineInfo>* lineInfo = nullptr;
    Tarvik::Array<RGX_PageInfo>* pageInfo = nullptr;
    Tarvik::Array<RGX_MeshInfo>* meshInfo = nullptr;
    Tarvik::Array<RGX_MeshInfo>* meshInfoCopy = nullptr;

private:
    void MakeArrays(int32_t words);
};
} // namespace Zorva::Text

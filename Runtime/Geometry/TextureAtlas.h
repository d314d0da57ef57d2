#pragma once
// Packs textures into one atlas texture at run time. The packer picks the atlas size and pixel format,
// places the textures with a space-partition tree whose nodes split in two, copies every mip level (blocks of
// compressed atlases without decoding them), shrinks the inputs when they do not fit, and gives up after 100
// shrink steps. Each input gets its rectangle in the atlas's normalised coordinates.

#include "Runtime/Math/Rect.h"

#include <cstdint>

class Texture2D;

// A node of the packing tree: a leaf holds free room or one placed texture; an inner node two children.
struct TexturePackNode
{
    // Which atlas borders the node touches: no padding is needed against them.
    enum Edge : uint8_t
    {
        kEdgeLeft = 1,
        kEdgeRight = 2,
        kEdgeBottom = 4,
        kEdgeTop = 8,
    };

    TexturePackNode(float x, float y, float width, float height, uint8_t edges);
    ~TexturePackNode();
    TexturePackNode(const TexturePackNode&) = delete;
    TexturePackNode& operator=(const TexturePackNode&) = delete;

    // The leaf that takes a w x h rectangle with the padding, or null. With align, splits fall on multiples
    // of 4 and leftovers below 4 both ways are accepted as a fit.
    static TexturePackNode* Insert(TexturePackNode* node, float w, float h, bool align, float padX, float padY);

    TexturePackNode* left = nullptr;
    TexturePackNode* right = nullptr;
    float x, y, width, height;
    bool used = false;
    uint8_t edges;
};

// Packs the distinct textures (none null) into the atlas; false when they never fit or the atlas cannot be
// made. The rectangles are written only on success.
bool PackAtlas(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures, Rectf* rectangles,
               int32_t padding);

// Packs the textures (null entries are missing: their rectangle is 0, 0, 0, 0; a texture listed twice is
// placed once) and, with finish, rebuilds the atlas's mip chain, drops its readability when asked and uploads
// it.
bool PackTextures(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                  Rectf* rectangles, int32_t padding, bool finish, bool makeNoLongerReadable);

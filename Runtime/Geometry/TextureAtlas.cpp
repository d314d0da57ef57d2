/*
 * Packs a set of textures into one atlas texture and reports where each one went, as rectangles in
 * fractions of the atlas size. PackTextures removes null and repeated entries and hands the rest
 * to PackAtlas, which settles a common format and a starting size. PackAtlas then tries three
 * insertion orders, growing the atlas up to the maximum and after that shrinking the textures
 * until they all fit. Placement uses a binary tree of TexturePackNode leaves, and the nodes found
 * there stay in use until the pixels or blocks have been copied. The caller's rectangles are
 * written last, so a failed packing leaves them as they were.
 */
#include "Runtime/Geometry/TextureAtlas.h"

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Texture format codes the packing rules name.
enum : TextureFormat
{
    kARGB4444 = 2,
    kRGBA32 = 4,
    kARGB32 = 5,
    kDXT1 = 10,
    kDXT5 = 12,
    kRGBA4444 = 13,
    kETC_RGB = 34,
    kETC2_RGB = 45,
    kETC2_RGBA = 47,
};

// Bounds the loop in PackAtlas, which would otherwise not end when the textures can shrink no
// further and still do not fit.
const int kMaxShrinkSteps = 100;

// Gives the smallest power of two not below the value: 64 stays 64, 65 becomes 128, and zero or
// less gives 1. It stops at 2^30, so the result fits in 32 bits.
int32_t NextPowerOfTwo(int64_t value)
{
    int64_t power = 1;
    while (power < value && power < (int64_t(1) << 30))
        power <<= 1;
    return int32_t(power);
}

// 10 becomes 12 and 12 stays 12, so a cut made here falls on a 4 x 4 block boundary if the node
// starts on one.
float RoundUpTo4(float value)
{
    return std::ceil(value / 4.0f) * 4.0f;
}

bool IsCompressed(TextureFormat format)
{
    return IsCompressedTextureFormat(format);
}

// A texture that reports format -1 or 0 counts as ARGB32, which CombineFormats then turns into
// RGBA32.
TextureFormat FormatOf(const Texture2D& texture)
{
    const TextureFormat format = texture.GetTextureFormat();
    return format == TextureFormat(-1) || format == 0 ? kARGB32 : format;
}

// The atlas format after meeting a texture of format t.
TextureFormat CombineFormats(TextureFormat atlas, TextureFormat t)
{
    // Formats widen in one direction: DXT1 becomes DXT5 when a DXT5 texture is met and does not go
    // back. RGBA32 falls to the default branch and stays, so one incompatible texture decides the
    // format for the whole atlas.
    switch (atlas)
    {
        case kARGB4444:
        case kRGBA4444:
            // The two 4444 layouts mix freely and the one met first is kept. PackAtlas chooses the
            // layout actually created later, by device support.
            return t == kARGB4444 || t == kRGBA4444 ? atlas : kRGBA32;
        case kDXT1:
            return t == kDXT1 ? kDXT1 : t == kDXT5 ? kDXT5 : kRGBA32;
        case kDXT5:
            return t == kDXT1 || t == kDXT5 ? kDXT5 : kRGBA32;
        case kETC_RGB:
            return t == kETC_RGB ? kETC_RGB : t == kETC2_RGB || t == kETC2_RGBA ? t : kRGBA32;
        case kETC2_RGB:
            return t == kETC_RGB || t == kETC2_RGB ? kETC2_RGB : t == kETC2_RGBA ? kETC2_RGBA : kRGBA32;
        case kETC2_RGBA:
            return t == kETC_RGB || t == kETC2_RGB || t == kETC2_RGBA ? kETC2_RGBA : kRGBA32;
        default:
            return kRGBA32;
    }
}

// A packing size above the maximum is halved until it fits (or is no longer above 9 before halving).
int32_t FitPackingSize(int32_t size, int32_t maximum, bool& reduced)
{
    // Sizes below 5 are left alone even when they are above the maximum.
    if (size <= maximum || size < 5)
        return size;
    // The flag is set but not cleared here, so one variable can collect the result for both width
    // and height.
    reduced = true;
    int32_t before = size;
    int32_t half = size / 2;
    // With a maximum of 2048, 5000 goes to 2500 and then 1250. Each side is fitted on its own, so
    // a 5000 x 100 texture becomes 1250 x 100 and loses its proportions.
    while (half > maximum && before > 9)
    {
        before = half;
        half /= 2;
    }
    return half;
}

// A texture with the size it will have in the atlas, which may be smaller than its own after
// fitting and shrinking.
struct PackItem
{
    Texture2D* texture;
    int32_t width;
    int32_t height;
    // Points into the tree owned by the root in PackAtlas and is not deleted through here. It is
    // valid only while the tree it came from exists.
    TexturePackNode* node = nullptr;
};

// One attempt at the current atlas size: every item in the given order into a fresh tree.
bool TryOrder(std::unique_ptr<TexturePackNode>& root, std::vector<PackItem>& items, const std::vector<size_t>& order,
              int32_t atlasWidth, int32_t atlasHeight, bool align, float padding)
{
    // Replacing the root deletes the previous tree, so nodes left in the items by a failed attempt
    // dangle until Insert overwrites them. The nodes may be read only after an attempt that
    // returned true.
    root = std::make_unique<TexturePackNode>(0.0f, 0.0f, float(atlasWidth), float(atlasHeight), 15);
    for (size_t index : order)
    {
        PackItem& item = items[index];
        item.node =
            TexturePackNode::Insert(root.get(), float(item.width), float(item.height), align, padding, padding);
        if (item.node == nullptr)
            return false;
    }
    return true;
}

// Blits each item level by level into its place, scaling where the source level and the item
// differ in size.
void CopyUncompressed(Texture2D& atlas, const std::vector<PackItem>& items, const std::vector<size_t>& order)
{
    SharedTextureData* atlasData = atlas.GetWritableTextureData();
    if (atlasData == nullptr || !atlasData->HasData())
        return;
    // Padding, gaps and levels that no source supplies stay zero.
    std::memset(atlasData->GetData(), 0, size_t(atlasData->GetBufferSize()));
    const int32_t atlasMips = atlas.CountMipmaps();
    for (size_t index : order)
    {
        const PackItem& item = items[index];
        const int32_t textureMips = item.texture->CountMipmaps();
        const SharedTextureData* source = item.texture->GetSharedTextureData();
        // Uncompressed data in memory can be blitted from where it is. Anything else goes through
        // ExtractImage below.
        const bool direct = source != nullptr && source->HasData() && !IsCompressed(source->GetFormat());
        for (int32_t level = 0; level < std::min(atlasMips, textureMips); ++level)
        {
            // Size and position are shifted by the level: an item 64 wide at x = 64 is 32 wide at
            // x = 32 on level 1. A side that reaches zero ends the item's levels.
            const int32_t width = item.width >> level, height = item.height >> level;
            if (width <= 0 || height <= 0)
                break;
            ImageReference destinationLevel;
            if (!atlas.GetWritableImageData(destinationLevel, 0, level))
                break;
            const ImageReference destination = destinationLevel.GetSubImage(
                int32_t(item.node->x) >> level, int32_t(item.node->y) >> level, width, height);
            ImageReference sourceLevel;
            // Declared outside the branch because sourceLevel refers to its pixels until the blit.
            Image extracted;
            if (!direct || !source->GetImageReference(sourceLevel, 0, level))
            {
                extracted.Reinitialize(std::max(width, 1), std::max(height, 1), kRGBA32);
                // A level that cannot be extracted is skipped and stays zero in the atlas, while
                // the other levels are still tried.
                if (!item.texture->ExtractImage(extracted, level))
                    continue;
                sourceLevel = extracted;
            }
            // The sizes differ when the item was halved or shrunk, and then the blit has to
            // filter.
            const bool sameSize =
                sourceLevel.GetWidth() == destination.GetWidth() && sourceLevel.GetHeight() == destination.GetHeight();
            ImageReference target = destination;
            target.BlitImage(sourceLevel, sameSize ? kBlitCopy : kBlitBilinear);
        }
    }
}

// Bytes in one 4 x 4 block. The answer has meaning only for the compressed formats named above, as
// every other code also gets 8.
uint32_t BlockBytes(TextureFormat format)
{
    return format == kDXT5 || format == kETC2_RGBA ? 16u : 8u;
}

// Copies whole blocks without decoding them, which relies on items keeping their original size and
// starting on multiples of 4. PackAtlas ensures this by switching to RGBA32 whenever an item is
// reduced and by aligning the tree's cuts for compressed formats.
void CopyCompressed(Texture2D& atlas, const std::vector<PackItem>& items, const std::vector<size_t>& order)
{
    SharedTextureData* atlasData = atlas.GetWritableTextureData();
    if (atlasData == nullptr || !atlasData->HasData())
        return;
    std::memset(atlasData->GetData(), 0, size_t(atlasData->GetBufferSize()));
    const TextureDataView atlasView = atlasData->GetView();
    const TextureFormat atlasFormat = atlasData->GetFormat();
    const uint32_t atlasBlock = BlockBytes(atlasFormat);
    for (size_t index : order)
    {
        const PackItem& item = items[index];
        const SharedTextureData* source = item.texture->GetSharedTextureData();
        // A texture without readable data does not fail the packing: it is logged, its place stays
        // zero and its rectangle is still reported.
        if (source == nullptr || !source->HasData())
        {
            ErrorStringMsg("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled "
                           "in the texture importer advanced settings\n",
                           item.texture->GetName());
            continue;
        }
        const TextureDataView sourceView = source->GetView();
        const TextureFormat sourceFormat = source->GetFormat();
        const uint32_t sourceBlock = BlockBytes(sourceFormat);
        const bool same = sourceFormat == atlasFormat;
        // The wider formats store an 8-byte alpha half followed by an 8-byte colour half, so an
        // alpha-less block can be widened by putting an opaque half in front of it.
        const bool addAlpha = (atlasFormat == kDXT5 && sourceFormat == kDXT1) ||
                              (atlasFormat == kETC2_RGBA && (sourceFormat == kETC_RGB || sourceFormat == kETC2_RGB));
        if (!same && !addAlpha)
            continue;
        int32_t x = int32_t(item.node->x), y = int32_t(item.node->y);
        int32_t width = item.width, height = item.height;
        // Even a smaller level occupies one full block, hence the lower bound of 4 on every size.
        int32_t sourceWidth = std::max(sourceView.width, 4), sourceHeight = std::max(sourceView.height, 4);
        int32_t atlasWidth = std::max(atlasView.width, 4), atlasHeight = std::max(atlasView.height, 4);
        const int32_t levels = std::min(sourceView.mipCount, atlasView.mipCount);
        for (int32_t level = 0; level < levels; ++level)
        {
            const uint64_t sourceOffset = sourceView.GetLevelOffset(level);
            const uint64_t atlasOffset = atlasView.GetLevelOffset(level);
            const int32_t sourceColumns = (sourceWidth + 3) / 4, sourceRows = (sourceHeight + 3) / 4;
            const int32_t atlasColumns = atlasWidth / 4, atlasRows = atlasHeight / 4;
            for (int32_t row = 0; row < sourceRows; ++row)
                for (int32_t column = 0; column < sourceColumns; ++column)
                {
                    const int32_t atlasRow = y / 4 + row, atlasColumn = x / 4 + column;
                    const uint64_t from = sourceOffset + (uint64_t(row) * uint64_t(sourceColumns) + uint64_t(column)) *
                                                             sourceBlock;
                    // In a 16-wide DXT5 atlas a row has 4 blocks, so the block at texel 8, 4 is
                    // row 1, column 2, and starts at byte (4 + 2) * 16 = 96 of the level.
                    const uint64_t to = atlasOffset + (uint64_t(atlasRow) * uint64_t(atlasColumns) +
                                                       uint64_t(atlasColumn)) * atlasBlock;
                    // Only blocks inside both levels are copied.
                    if (atlasRow >= atlasRows || atlasColumn >= atlasColumns || from + sourceBlock > sourceView.imageSize ||
                        to + atlasBlock > atlasView.imageSize)
                        continue;
                    uint8_t* destination = atlasView.data + to;
                    const uint8_t* block = sourceView.data + from;
                    if (same)
                        std::memcpy(destination, block, sourceBlock);
                    else
                    {
                        // A fully opaque alpha block before the colour block.
                        std::memset(destination, 0xFF, 8);
                        std::memcpy(destination + 8, block, 8);
                    }
                }
            // Another halving would take the item below one block on a side.
            if (width < 8 || height < 8)
                break;
            x /= 2;
            y /= 2;
            width /= 2;
            height /= 2;
            // Blocks cannot be written at a position between block boundaries. An item at x = 8 is
            // copied at 8 and 4 and stops before 2, and its smaller levels stay zero.
            if (x % 4 != 0 || y % 4 != 0)
                break;
            sourceWidth = std::max(sourceWidth / 2, 4);
            sourceHeight = std::max(sourceHeight / 2, 4);
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
        }
    }
}
} // namespace

TexturePackNode::TexturePackNode(float inX, float inY, float inWidth, float inHeight, uint8_t inEdges)
    : x(inX), y(inY), width(inWidth), height(inHeight), edges(inEdges)
{
}

// A node owns its children, so deleting the root frees the whole tree and invalidates every
// pointer Insert returned from it.
TexturePackNode::~TexturePackNode()
{
    delete left;
    delete right;
}

// Finds or splits off a leaf for a w x h rectangle and marks it used; the rectangle sits at the
// leaf's x, y. Returns null when no free leaf can hold it. With align set, cuts are rounded up to
// multiples of 4.
TexturePackNode* TexturePackNode::Insert(TexturePackNode* node, float w, float h, bool align, float padX, float padY)
{
    // The walk goes down the left children; right subtrees are tried after a left one fails.
    while (node != nullptr)
    {
        // Both children are created together, so a left child means the node is split and holds no
        // rectangle itself.
        if (node->left != nullptr)
        {
            // The paddings are passed by value, so changes made in the left subtree do not affect
            // the attempt on the right one.
            if (TexturePackNode* found = Insert(node->left, w, h, align, padX, padY))
                return found;
            node = node->right;
            continue;
        }
        if (node->used)
            return nullptr;
        const float W = node->width, H = node->height;
        // The rectangle has to fit with its padding, give or take half a unit. Without that room
        // it is accepted only at the atlas's right border, where no neighbour follows, and the
        // padding shrinks to what is left: 64 in a 64-wide leaf gives 0.
        if (w > W - padX + 0.5f)
        {
            if (w > W || (node->edges & kEdgeRight) == 0)
                return nullptr;
            padX = W - w;
        }
        if (h > H - padY + 0.5f)
        {
            if (h > H || (node->edges & kEdgeTop) == 0)
                return nullptr;
            padY = H - h;
        }
        const float dw = W - w, dh = H - h;
        // The leaf is taken whole when the slack on both axes is at most twice the padding, or
        // less than one block when aligned. With padding 2, a 62 x 62 rectangle takes a 64 x 64
        // leaf. The small constant absorbs float rounding when the padding is 0.
        if ((dh <= std::max(2.0f * padY, 1e-5f) && dw <= std::max(2.0f * padX, 1e-5f)) ||
            (align && dw < 4.0f && dh < 4.0f))
        {
            node->used = true;
            return node;
        }
        const uint8_t sides = node->edges;
        // The cut goes across the axis with more slack, which leaves the larger remainder in one
        // piece.
        if (dw <= dh)
        {
            float cut = padY + h;
            if (align)
                cut = RoundUpTo4(cut);
            // A cut rounded up to the leaf's own height would split it into itself without end: the leaf,
            // which holds the rectangle, takes it as it is.
            if (cut >= H)
            {
                node->used = true;
                return node;
            }
            // Both halves still touch the left and right borders their parent touched, but only
            // the lower one keeps the bottom bit and only the upper one the top bit. A side made
            // by a cut therefore counts as inner and needs padding.
            const uint8_t shared = sides & (kEdgeLeft | kEdgeRight);
            node->left = new TexturePackNode(node->x, node->y, W, cut, uint8_t(shared | (sides & kEdgeBottom)));
            node->right = new TexturePackNode(node->x, node->y + cut, W, H - cut, uint8_t(shared | (sides & kEdgeTop)));
        }
        else
        {
            // The same cut along the width: 10 wide without padding, aligned, in a leaf of 64
            // gives columns of 12 and 52.
            float cut = padX + w;
            if (align)
                cut = RoundUpTo4(cut);
            if (cut >= W)
            {
                node->used = true;
                return node;
            }
            const uint8_t shared = sides & (kEdgeBottom | kEdgeTop);
            node->left = new TexturePackNode(node->x, node->y, cut, H, uint8_t(shared | (sides & kEdgeLeft)));
            node->right = new TexturePackNode(node->x + cut, node->y, W - cut, H, uint8_t(shared | (sides & kEdgeRight)));
        }
        // The adjusted padding stays in force below.
        node = node->left;
    }
    return nullptr;
}

// Every entry of textures must be non-null and rectangles must have room for count results;
// PackTextures prepares both. Returns false when the textures do not fit even after shrinking,
// without a message, or when the atlas refuses its size, with one.
bool PackAtlas(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures, Rectf* rectangles,
               int32_t padding)
{
    if (count <= 0)
        return true;
    // The limit is a power of two of at least 8: 5 gives 8, 9 gives 16 and 2000 gives 2048.
    const int32_t maximum = NextPowerOfTwo(maximumSize < 9 ? 8 : maximumSize);

    // The first texture sets the starting format. The loop combines it with itself once more,
    // which changes nothing.
    TextureFormat format = FormatOf(*textures[0]);
    if (format != kARGB4444 && format != kDXT1 && format != kDXT5 && format != kRGBA4444 && format != kETC_RGB &&
        format != kETC2_RGB && format != kETC2_RGBA)
        format = kRGBA32;
    std::vector<PackItem> items;
    bool anyMips = false, allMips = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Texture2D& texture = *textures[i];
        format = CombineFormats(format, FormatOf(texture));
        bool reduced = false;
        PackItem item{&texture, FitPackingSize(texture.GetDataWidth(), maximum, reduced),
                      FitPackingSize(texture.GetDataHeight(), maximum, reduced)};
        // Blocks cannot be scaled, so a halved texture forces an uncompressed atlas.
        if (reduced)
            format = kRGBA32;
        anyMips = anyMips || texture.HasMipMap();
        allMips = allMips && texture.HasMipMap();
        items.push_back(item);
    }
    // Block copying can only take over levels that exist, so textures with and without mips share
    // an uncompressed atlas, whose levels PackTextures can rebuild.
    if (anyMips && !allMips && IsCompressed(format))
        format = kRGBA32;

    int64_t area = 0;
    int32_t widest = 0, tallest = 0;
    for (const PackItem& item : items)
    {
        area += int64_t(item.width) * int64_t(item.height);
        widest = std::max(widest, item.width);
        tallest = std::max(tallest, item.height);
    }
    // The starting size is near a square of the total area, but wide and tall enough for the
    // largest item. Two 16 x 16 textures have area 512 and root 22, which gives 32 x 16.
    int32_t atlasWidth =
        std::min(maximum, NextPowerOfTwo(std::max<int64_t>(widest, int64_t(std::sqrt(double(area))))));
    int32_t atlasHeight = std::min(maximum, NextPowerOfTwo(std::max<int64_t>(tallest, area / atlasWidth)));

    // Declared outside the loop because winner points at one of these and is read again by the
    // copy step.
    std::vector<size_t> orders[3];
    std::unique_ptr<TexturePackNode> root;
    const std::vector<size_t>* winner = nullptr;
    int shrinkSteps = 0;
    while (winner == nullptr)
    {
        // Read again on each pass, as a shrink step may have turned a compressed format into
        // RGBA32, which needs no alignment.
        const bool align = IsCompressed(format);
        // The orders are rebuilt from input order each time because shrinking changes the sizes.
        // With a stable sort, equal items then keep their input order and the layout is
        // repeatable.
        for (std::vector<size_t>& order : orders)
        {
            order.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i)
                order[i] = i;
        }
        // Widened to 64 bits so the product cannot overflow for large textures.
        const auto byArea = [&](size_t a, size_t b)
        { return int64_t(items[a].width) * items[a].height > int64_t(items[b].width) * items[b].height; };
        const auto byWidth = [&](size_t a, size_t b)
        {
            return items[a].width != items[b].width ? items[a].width > items[b].width
                                                    : items[a].height > items[b].height;
        };
        const auto byHeight = [&](size_t a, size_t b)
        {
            return items[a].height != items[b].height ? items[a].height > items[b].height
                                                      : items[a].width > items[b].width;
        };
        std::stable_sort(orders[0].begin(), orders[0].end(), byArea);
        std::stable_sort(orders[1].begin(), orders[1].end(), byWidth);
        std::stable_sort(orders[2].begin(), orders[2].end(), byHeight);
        // The search must stop at the first success: the tree and the node pointers belong to the
        // latest attempt, and another one would replace them.
        for (const std::vector<size_t>& order : orders)
            if (TryOrder(root, items, order, atlasWidth, atlasHeight, align, float(padding)))
            {
                winner = &order;
                break;
            }
        if (winner != nullptr)
            break;
        // Both sides and the maximum are powers of two, so doubling lands on the maximum and does
        // not pass it. A 128 x 128 atlas grows to 128 x 256 and then 256 x 256.
        if (atlasWidth < maximum || atlasHeight < maximum)
        {
            // Growing is not a shrink step: the height doubles when the width is full, and the other way round.
            if (atlasWidth == maximum)
                atlasHeight *= 2;
            else if (atlasHeight == maximum)
                atlasWidth *= 2;
            else if (atlasWidth < atlasHeight)
                atlasWidth *= 2;
            else
                atlasHeight *= 2;
            continue;
        }
        if (shrinkSteps == kMaxShrinkSteps)
            return false;
        for (PackItem& item : items)
            if (item.width > 4 && item.height > 4)
            {
                item.width = 3 * item.width / 4;
                item.height = 3 * item.height / 4;
            }
        // Shrunk textures have to be resampled, which block copying cannot do.
        if (IsCompressed(format))
            format = kRGBA32;
        ++shrinkSteps;
    }

    // Kept aside until the atlas has been created, so a refusal leaves the caller's rectangles as
    // they were.
    std::vector<Rectf> placed(items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        const PackItem& item = items[i];
        const float x = item.node->x, y = item.node->y;
        const float W = float(atlasWidth), H = float(atlasHeight);
        // The rectangle covers the item without its padding. An item 27 wide at x = 0 in a 64-wide
        // atlas gets the width 27 / 64.
        placed[i] = Rectf(x / W, y / H, (x + float(item.width)) / W - x / W, (y + float(item.height)) / H - y / H);
    }

    TextureFormat created = format;
    // Either 4444 layout will do, so the first one the device can sample is created, with RGBA32
    // when it supports neither.
    if (format == kARGB4444 || format == kRGBA4444)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.IsFormatSupported(TextureFormatToGraphicsFormat(kARGB4444, false), kUsageSample, kFormatSupportExact))
            created = kARGB4444;
        else if (caps.IsFormatSupported(TextureFormatToGraphicsFormat(kRGBA4444, false), kUsageSample,
                                        kFormatSupportExact))
            created = kRGBA4444;
        else
            created = kRGBA32;
    }
    // One texture with mips is enough to give the whole atlas mip levels.
    if (!atlas.InitTexture(atlasWidth, atlasHeight, int32_t(created), anyMips ? Texture2D::kMipmapFlag : 0))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    if (IsCompressed(created))
        CopyCompressed(atlas, items, *winner);
    else
        CopyUncompressed(atlas, items, *winner);
    std::copy(placed.begin(), placed.end(), rectangles);
    return true;
}

// The rectangles line up with the caller's entries: repeated textures share one and null entries
// get a zero one. With finish false, the mip rebuild, the readability change and the AwakeFromLoad
// call are all left out.
bool PackTextures(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                  Rectf* rectangles, int32_t padding, bool finish, bool makeNoLongerReadable)
{
    maximumSize = std::min(maximumSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    // The entry's index in distinct, with -1 for a null texture. The list a, null, b, a gives the
    // slots 0, -1, 1, 0.
    std::vector<int32_t> slots(size_t(std::max(count, 0)), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        slots[size_t(i)] = int32_t(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        // Results go into a local list first, so a failed packing returns before any caller
        // rectangle is touched.
        std::vector<Rectf> packed(distinct.size());
        if (!PackAtlas(atlas, maximumSize, int32_t(distinct.size()), distinct.data(), packed.data(), padding))
            return false;
        for (int32_t i = 0; i < count; ++i)
            rectangles[i] = slots[size_t(i)] < 0 ? Rectf(0, 0, 0, 0) : packed[size_t(slots[size_t(i)])];
    }
    else
        for (int32_t i = 0; i < count; ++i)
            rectangles[i] = Rectf(0, 0, 0, 0);
    if (finish)
    {
        const SharedTextureData* data = atlas.GetSharedTextureData();
        // The atlas may have no data when there was nothing to pack. A compressed atlas keeps the
        // levels that were copied block by block.
        if (data != nullptr && !IsCompressed(data->GetFormat()))
            atlas.RebuildMipMap();
        if (makeNoLongerReadable)
            atlas.MarkNonReadable();
        atlas.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}

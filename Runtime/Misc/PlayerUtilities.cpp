/*
 * Lowers text, looks up language codes and welds vertices. The first two are independent one-step
 * functions. WeldVertices hashes positions into buckets, compares candidates with SameVertex,
 * packs the kept vertices to the front of the same arrays and finally redirects the indices.
 */
#include "Runtime/Misc/PlayerUtilities.h"

#include <cmath>
#include <cstring>

namespace
{
// The position in the table is the language number, so entries cannot be reordered or inserted
// between others.
const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",      "fr",      "de",
    "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",      "ru",      "hr",
    "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant"};
const int kFloatsPerVertex = 8;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t PositionHash(const Vector3f& p)
{
    return (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
}

bool SameVertex(const dynamic_array<Vector3f>& positions, const float* data, size_t a, size_t b)
{
    if (!(positions[a].x == positions[b].x && positions[a].y == positions[b].y && positions[a].z == positions[b].z))
        return false;
    if (data == nullptr)
        return true;
    const float* va = data + a * kFloatsPerVertex;
    const float* vb = data + b * kFloatsPerVertex;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(va[i] - vb[i]) > 1e-6f)
            return false;
    // Compared as bits, so 0.0 and -0.0 differ here, although the tolerance above lets them match.
    for (int i = 4; i < 8; ++i)
        if (FloatBits(va[i]) != FloatBits(vb[i]))
            return false;
    return true;
}
} // namespace

void ToLowerASCII(core::string& text)
{
    char* bytes = text.data_mutable();
    for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
}

const char* GetSystemLanguageCode(int language)
{
    const int count = static_cast<int>(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
    return language >= 0 && language < count ? kLanguageCodes[language] : "";
}

// For positions A, B, A, C the remap is 0, 1, 0, 2: three vertices stay and index 3 becomes 2.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>* vertexData,
                  dynamic_array<uint32_t>& indices)
{
    const size_t count = positions.size();
    // Vertex data shorter than eight floats per vertex is ignored: positions alone then decide,
    // and that array is left as it is.
    float* data = vertexData != nullptr && vertexData->size() >= count * kFloatsPerVertex ? vertexData->data() : nullptr;
    // A power of two lets a mask pick the bucket: 5 vertices give 8 buckets, none gives 1.
    size_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize_initialized(buckets, -1);
    dynamic_array<int32_t> next(kMemTempAlloc);
    next.resize_initialized(count, -1);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    remap.resize_uninitialized(count);

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t h = PositionHash(positions[i]);
        const size_t bucket = (h ^ (h >> 12) ^ (h >> 22)) & (buckets - 1);
        int32_t found = -1;
        for (int32_t g = heads[bucket]; g != -1; g = next[g])
            if (SameVertex(positions, data, static_cast<size_t>(g), i))
            {
                found = g;
                break;
            }
        if (found != -1)
        {
            remap[i] = static_cast<uint32_t>(found);
            continue;
        }
        // Packing in place works because kept never exceeds i, so no unread vertex is overwritten.
        // The chains hold packed positions, which is what SameVertex reads.
        positions[kept] = positions[i];
        if (data != nullptr && kept != i)
            std::memmove(data + kept * kFloatsPerVertex, data + i * kFloatsPerVertex, sizeof(float) * kFloatsPerVertex);
        next[kept] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(kept);
        remap[i] = static_cast<uint32_t>(kept);
        ++kept;
    }
    if (kept == count)
        return false;
    positions.resize_uninitialized(kept);
    if (data != nullptr)
        vertexData->resize_uninitialized(kept * kFloatsPerVertex);
    // An index outside the original vertices has no remap entry and stays unchanged.
    for (uint32_t& index : indices)
        if (index < count)
            index = remap[index];
    return true;
}

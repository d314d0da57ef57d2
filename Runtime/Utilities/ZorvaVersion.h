#pragma once
// The engine version value: major.minor.revision, a release letter (a < b < f < p < x) and an
// incremental number, as in "1.2.3f1". Versions order field by field.

#include <cstdint>

struct ZorvaVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,
        kBeta = 1,
        kFinal = 2,
        kPatch = 3,
        kExperimental = 4,
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    int32_t releaseType = 0;
    int32_t incremental = 0;

    ZorvaVersion() = default;
    ZorvaVersion(int32_t major_, int32_t minor_, int32_t revision_, int32_t releaseType_, int32_t incremental_)
        : major(major_), minor(minor_), revision(revision_), releaseType(releaseType_), incremental(incremental_)
    {
    }
    // Parses the text; on malformed text logs an error and keeps the fields read so far.
    explicit ZorvaVersion(const char* text);

    bool operator<(const ZorvaVersion& other) const;
    bool operator==(const ZorvaVersion& other) const;
    bool operator!=(const ZorvaVersion& other) const { return !(*this == other); }
};

#include "Runtime/Utilities/ZorvaVersion.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ReportInvalid(const char* expected, char got)
{
    ErrorStringMsg("Invalid version provided - %s or end of string expected, got %c", expected, got);
}

// A run of digits; nothing at the end of the text reads 0. False after reporting anything else.
bool ReadNumber(const char*& p, int32_t& value)
{
    if (*p == 0)
    {
        value = 0;
        return true;
    }
    if (!IsDigit(*p))
    {
        ReportInvalid("number digit(0 - 9)", *p);
        return false;
    }
    uint32_t accumulated = 0;
    for (; IsDigit(*p); ++p)
        accumulated = accumulated * 10u + static_cast<uint32_t>(*p - '0');
    value = static_cast<int32_t>(accumulated);
    return true;
}

bool ReadSeparator(const char*& p)
{
    if (*p == '.')
    {
        ++p;
        return true;
    }
    if (*p == 0)
        return true;
    ReportInvalid("separator (.)", *p);
    return false;
}
} // namespace

ZorvaVersion::ZorvaVersion(const char* text)
{
    const char* p = text != nullptr ? text : "";
    if (!ReadNumber(p, major))
        return;
    if (!ReadSeparator(p) || !ReadNumber(p, minor))
        return;
    if (!ReadSeparator(p) || !ReadNumber(p, revision))
        return;

    switch (ToLower(*p))
    {
    case 0:
        releaseType = kFinal;
        break;
    case 'a':
        releaseType = kAlpha;
        ++p;
        break;
    case 'b':
        releaseType = kBeta;
        ++p;
        break;
    case 'f':
        releaseType = kFinal;
        ++p;
        break;
    case 'p':
        releaseType = kPatch;
        ++p;
        break;
    case 'x':
        releaseType = kExperimental;
        return;
    default:
        ReportInvalid("release type(a|b|f|p|x)", *p);
        return;
    }
    ReadNumber(p, incremental);
}

bool ZorvaVersion::operator<(const ZorvaVersion& other) const
{
    const int32_t a[] = {major, minor, revision, releaseType, incremental};
    const int32_t b[] = {other.major, other.minor, other.revision, other.releaseType, other.incremental};
    for (int i = 0; i < 5; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return false;
}

bool ZorvaVersion::operator==(const ZorvaVersion& other) const
{
    return major == other.major && minor == other.minor && revision == other.revision &&
           releaseType == other.releaseType && incremental == other.incremental;
}

/*
 * Stores headers as an ordered list searched without regard to case, and decides which ones a
 * caller may set. SetCallerRequestHeader checks the name, the value and the reserved names before
 * it writes, while SetHeader writes unchecked. ResponseHelper owns the status records it appends,
 * and RedirectHelper counts redirects against a limit.
 */
#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"

#include "Modules/ZorvaWebRequest/Public/WebRequestErrors.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <strings.h>

namespace
{
bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Header names are compared without regard to case, as HTTP compares them.
const char* const kSystemHeaders[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
    "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "Via", "X-Zorva-Version",
};
} // namespace

const core::string* HeaderHelper::Find(const char* name) const
{
    for (const HeaderEntry& entry : m_Entries)
    {
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry.value;
    }
    return nullptr;
}

void HeaderHelper::SetHeader(const char* name, const char* value, bool replace)
{
    for (HeaderEntry& entry : m_Entries)
    {
        if (strcasecmp(entry.name.c_str(), name) != 0)
            continue;
        if (replace)
            entry.value.assign(value);
        else
        {
            entry.value.append(",");
            entry.value.append(value);
        }
        return;
    }
    HeaderEntry entry{core::string(name, kMemWebRequest), core::string(value, kMemWebRequest)};
    m_Entries.push_back(entry);
}

bool IsValidHeaderName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    {
        // The range drops controls, space and non-ASCII bytes, and the list drops the separators.
        // The loop condition keeps the zero byte away from strchr, which would find the list's own
        // terminator.
        if (*c < 0x21 || *c > 0x7E || strchr("()<>@,;:\\\"/[]?={}", *c) != nullptr)
            return false;
    }
    return true;
}

// For these three headers an unquoted parenthesis makes the value invalid; in others it opens a
// comment that has to be closed.
bool AllowsHeaderComments(const char* name)
{
    return strcasecmp(name, "Accept-Encoding") != 0 && strcasecmp(name, "Accept-Language") != 0 &&
           strcasecmp(name, "From") != 0;
}

// One pass tracks two states, inside quotes and comment depth, and both must be closed at the end.
// Parentheses within quotes are plain text. Comments nest, so (a(b)) goes to depth 2 and back to
// 0. A null value passes, because the caller stores it as an empty one.
bool IsValidHeaderValue(const char* value, bool commentsAllowed)
{
    if (value == nullptr)
        return true;
    bool inQuotes = false;
    int depth = 0;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(value);
    while (*c != 0)
    {
        const unsigned char byte = *c;
        if (byte == '"')
            inQuotes = !inQuotes;
        else if (byte == '\\')
        {
            if (!inQuotes || c[1] == 0)
                return false;
            // Steps onto the escaped byte, and the increment at the loop's end steps past it, so
            // an escaped quote does not end the quoted part.
            ++c;
        }
        else if (byte == '\r')
        {
            // Only obsolete line folding: CR LF then SP or HT.
            if (c[1] != '\n' || (c[2] != ' ' && c[2] != '\t'))
                return false;
            // The three bytes of a fold are passed together, because LF and tab on their own fail
            // the range check below.
            c += 3;
            continue;
        }
        else if (!inQuotes && byte == '(')
        {
            if (!commentsAllowed)
                return false;
            ++depth;
        }
        else if (!inQuotes && byte == ')')
        {
            if (!commentsAllowed || depth == 0)
                return false;
            --depth;
        }
        else if (byte < 0x20 || byte >= 0x7F)
            return false;
        ++c;
    }
    return !inQuotes && depth == 0;
}

int32_t SetCallerRequestHeader(HeaderHelper& headers, const char* name, const char* value, bool replace)
{
    if (!IsValidHeaderName(name))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    // Comes after the name check, because AllowsHeaderComments compares the name and cannot take
    // null.
    if (!IsValidHeaderValue(value, AllowsHeaderComments(name)))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (StartsWithNoCase(name, "sec-") || StartsWithNoCase(name, "proxy-"))
        return kWebErrorCannotOverrideSystemHeaders;
    for (const char* system : kSystemHeaders)
    {
        if (strcasecmp(name, system) == 0)
            return kWebErrorCannotOverrideSystemHeaders;
    }
    headers.SetHeader(name, value == nullptr ? "" : value, replace);
    return kWebErrorOK;
}

ResponseHelper::~ResponseHelper()
{
    for (StatusHelper* record : m_Records)
        ZORVA_DELETE(record, kMemWebRequest);
}

StatusHelper& ResponseHelper::Append()
{
    StatusHelper* record = ZORVA_NEW(StatusHelper, kMemWebRequest)();
    // The list holds pointers, so a returned record keeps its address when later attempts make the
    // list grow.
    m_Records.push_back(record);
    return *record;
}

int32_t RedirectHelper::SetLimit(int32_t limit)
{
    // A limit below the redirects already counted is refused: after 3 redirects, 2 fails and 3 is
    // accepted. A negative value turns the limit off and is stored as -1.
    if (limit > kMaxLimit || (limit >= 0 && static_cast<uint32_t>(limit) < m_Count))
        return kWebErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

int32_t RedirectHelper::CountRedirect(uint64_t status)
{
    // A temporary record applies the same status rule as real responses, so 304 and 306 are not
    // counted.
    StatusHelper probe;
    probe.SetStatus(status);
    if (!probe.IsRedirect())
        return kWebErrorOK;
    // With a limit of 2 the third redirect returns the error; with 0 the first one does.
    ++m_Count;
    if (m_Limit != -1 && m_Count > static_cast<uint32_t>(m_Limit))
        return kWebErrorTooManyRedirects;
    return kWebErrorOK;
}

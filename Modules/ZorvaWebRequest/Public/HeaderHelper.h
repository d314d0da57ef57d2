#pragma once
// HTTP semantics of a request: ordered header lists with the rules caller headers must pass, one response
// record per send attempt, and redirect counting.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct HeaderEntry
{
    core::string name;
    core::string value;
};

class HeaderHelper
{
public:
    HeaderHelper() : m_Entries(kMemWebRequest) {}

    // The first entry whose name matches with ASCII letters folded; null when none.
    const core::string* Find(const char* name) const;
    // No entry: append. An entry and replace: its value becomes the new one. An entry without replace: the
    // values are joined by "," (no space). No validation.
    void SetHeader(const char* name, const char* value, bool replace);
    void Clear() { m_Entries.clear(); }

    const dynamic_array<HeaderEntry>& Entries() const { return m_Entries; }

private:
    dynamic_array<HeaderEntry> m_Entries;
};

bool IsValidHeaderName(const char* name);
bool AllowsHeaderComments(const char* name);
bool IsValidHeaderValue(const char* value, bool commentsAllowed);
// The caller's rules in order: 32 for the name, 33 for the value, 34 for names the system sets; 0 once set.
int32_t SetCallerRequestHeader(HeaderHelper& headers, const char* name, const char* value, bool replace);

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual uint64_t GetStatus() const { return m_Status; }
    virtual void SetStatus(uint64_t status) { m_Status = status; }
    virtual bool IsError() const { return m_Status >= 400; }
    virtual bool IsFinal() const { return !IsRedirect() && m_Status != 100 && m_Status != 101; }
    virtual bool IsRedirect() const { return m_Status >= 300 && m_Status <= 308 && m_Status != 304 && m_Status != 306; }

    // 300 counts only with a "Location" to go to.
    bool IsFollowableRedirect() const
    {
        return IsRedirect() && (m_Status != 300 || m_Headers.Find("Location") != nullptr);
    }
    bool IsGetRedirect() const { return m_Status == 302 || m_Status == 303; }

    HeaderHelper& Headers() { return m_Headers; }
    const HeaderHelper& Headers() const { return m_Headers; }

private:
    uint64_t m_Status = 0;
    HeaderHelper m_Headers;
};

class ResponseHelper
{
public:
    ResponseHelper() : m_Records(kMemWebRequest) {}
    ~ResponseHelper();
    ResponseHelper(const ResponseHelper&) = delete;
    ResponseHelper& operator=(const ResponseHelper&) = delete;

    StatusHelper& Append();
    // The current response; null before the first attempt.
    StatusHelper* Last() const { return m_Records.empty() ? nullptr : m_Records.back(); }
    size_t Count() const { return m_Records.size(); }
    StatusHelper* At(size_t index) const { return m_Records[index]; }

private:
    dynamic_array<StatusHelper*> m_Records;
};

class RedirectHelper
{
public:
    static constexpr int32_t kDefaultLimit = 32;
    static constexpr int32_t kMaxLimit = 128;

    int32_t SetLimit(int32_t limit);
    // Counts a redirect status; 18 once the count passes the limit.
    int32_t CountRedirect(uint64_t status);
    int32_t GetLimit() const { return m_Limit; }
    uint32_t GetCount() const { return m_Count; }

private:
    int32_t m_Limit = kDefaultLimit;
    uint32_t m_Count = 0;
};

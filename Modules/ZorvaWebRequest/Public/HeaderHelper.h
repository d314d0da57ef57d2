#pragma once
// HTTP semantics of a request: ordered header lists with the rules caller headers must pass, one response
// record per send attempt, and redirect counting.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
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

// The status is written by the transport's callbacks and read by the steps and callers on other threads;
// the headers are complete before the attempt ends.
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual uint64_t GetStatus() const { return m_Status.load(std::memory_order_relaxed); }
    virtual void SetStatus(uint64_t status) { m_Status.store(status, std::memory_order_relaxed); }
    virtual bool IsError() const { return GetStatus() >= 400; }
    virtual bool IsFinal() const
    {
        const uint64_t status = GetStatus();
        return !IsRedirect() && status != 100 && status != 101;
    }
    virtual bool IsRedirect() const
    {
        const uint64_t status = GetStatus();
        return status >= 300 && status <= 308 && status != 304 && status != 306;
    }

    // 300 counts only with a "Location" to go to.
    bool IsFollowableRedirect() const
    {
        return IsRedirect() && (GetStatus() != 300 || m_Headers.Find("Location") != nullptr);
    }
    bool IsGetRedirect() const
    {
        const uint64_t status = GetStatus();
        return status == 302 || status == 303;
    }

    HeaderHelper& Headers() { return m_Headers; }
    const HeaderHelper& Headers() const { return m_Headers; }

private:
    std::atomic<uint64_t> m_Status{0};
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

#pragma once
// Keyword names to indices for one index range. The global map covers [0, 256) and is shared by every
// thread behind its spin lock; each shader's local map covers [256, 320) and has no lock. A new name takes
// the next index of the range, so indices are dense in creation order; entries stay until the map goes.
// A full map reports the rejected name once and hands it the last index of its range.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <cstdint>
#include <cstring>
#include <map>

// The kind stored with a keyword.
enum ShaderKeywordType : int32_t
{
    kShaderKeywordTypeNone = 0,
    // A creation request; stored as kShaderKeywordTypeOnDemand.
    kShaderKeywordTypeRequest = 1,
    kShaderKeywordTypeBuiltin = 2,
    // Replaces a stored kShaderKeywordTypeOnDemand when registered later.
    kShaderKeywordTypeRegistered = 6,
    // Built-ins of the lightmap, fog, instancing and stereo families.
    kShaderKeywordTypeBuiltinFamily = 10,
    kShaderKeywordTypeOnDemand = 16,
};

class ShaderKeywordMap
{
public:
    ShaderKeywordMap(int begin, int end);
    virtual ~ShaderKeywordMap();
    ShaderKeywordMap(const ShaderKeywordMap&) = delete;
    ShaderKeywordMap& operator=(const ShaderKeywordMap&) = delete;

    // Find or add with kind kShaderKeywordTypeRequest.
    virtual int Create(const char* name);
    // Find or add; the index, or -1 when the range is full.
    virtual int Create(const char* name, int type);
    // The index, or -1.
    virtual int Find(const char* name) const;
    // The name of an index, or null.
    virtual const char* GetName(int index) const;
    // The stored type of an index, or 0.
    virtual int GetType(int index) const;
    // Moves the end of the range to begin + count; existing entries stay.
    virtual void Resize(int count);

    int GetBegin() const { return m_Begin; }
    int GetEnd() const { return m_End; }
    // Bit i is set for every index i of the range.
    uint64_t GetRangeWord(int word) const { return m_RangeMask[word]; }

protected:
    struct Entry
    {
        int32_t index;
        int32_t type;
    };
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };
    typedef std::map<const char*, Entry, NameLess, stl_allocator<std::pair<const char* const, Entry>, kMemShaderId>>
        NameMap;

    // The base map's operations, for the overrides that wrap them.
    int CreateInMap(const char* name, int type);
    const char* GetNameInMap(int index) const;
    int GetTypeInMap(int index) const;
    void ResizeMap(int count);
    // Posts the overflow text (format with the capacity and the rejected name, then every name) once.
    void ReportOverflow(const char* format, const char* name) const;

    NameMap m_Names;
    uint64_t m_RangeMask[5];
    int32_t m_Begin;
    int32_t m_End;
};

class alignas(64) ShaderGlobalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderGlobalKeywordMap();

    int Create(const char* name) override;
    int Create(const char* name, int type) override;
    int Find(const char* name) const override;
    const char* GetName(int index) const override;
    int GetType(int index) const override;
    void Resize(int count) override;

private:
    mutable ReadWriteSpinLock m_Lock;
};

class ShaderLocalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderLocalKeywordMap(int begin, int end) : ShaderKeywordMap(begin, end) {}

    int Create(const char* name) override;
    int Create(const char* name, int type) override;
};

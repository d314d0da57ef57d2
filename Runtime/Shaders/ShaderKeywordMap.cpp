/*
 * Hands out keyword indices by name and answers lookups in both directions. The work sits in the
 * non-virtual functions ending in InMap, which take no lock; the virtual functions wrap them, with
 * the global map adding its lock and both derived maps adding the overflow report. Code that
 * already holds the lock must therefore call the InMap functions and not the virtual ones. The
 * map, the range and the range mask change together, and an index once given to a name stays with
 * it.
 */
#include "Runtime/Shaders/ShaderKeywordMap.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// ReportOverflow fills in the capacity and then the name, so both texts must keep %i before %s.
const char* const kKeywordMapGlobalOverflow =
    "Maximum number (%i) of shader global keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
    "some shaders or make them use less keywords.\nKeywords used in project now:";
const char* const kKeywordMapLocalOverflow =
    "Maximum number (%i) of shader local keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
    "some shaders or make them use less keywords.\nKeywords used in project now:";

// Rebuilds the mask from nothing, so a smaller range also clears old bits. Index i goes to word i
// / 64, bit i % 64: for [256, 320) words 0 to 3 stay zero and word 4 is full.
void FillKeywordRangeMask(uint64_t mask[5], int begin, int end)
{
    memset(mask, 0, sizeof(uint64_t) * 5);
    // Bits past the 320 of a keyword set have no word to go to.
    for (int index = begin < 0 ? 0 : begin; index < end && index < ShaderKeywordSet::kMaxKeywords; ++index)
        mask[index >> 6] |= uint64_t(1) << (index & 63);
}
} // namespace

ShaderKeywordMap::ShaderKeywordMap(int begin, int end) : m_Begin(begin), m_End(end)
{
    FillKeywordRangeMask(m_RangeMask, begin, end);
}

ShaderKeywordMap::~ShaderKeywordMap()
{
    // The keys are copies made by CreateInMap and belong to the map. The tree is torn down
    // afterwards without comparing keys, so freeing them first is fine.
    for (NameMap::value_type& entry : m_Names)
        ZORVA_FREE(kMemShader, const_cast<char*>(entry.first));
}

int ShaderKeywordMap::Create(const char* name)
{
    // A virtual call, so a derived map's own two-argument form runs, with its lock or overflow
    // report.
    return Create(name, kShaderKeywordTypeRequest);
}

int ShaderKeywordMap::Create(const char* name, int type)
{
    return CreateInMap(name, type);
}

int ShaderKeywordMap::CreateInMap(const char* name, int type)
{
    NameMap::iterator found = m_Names.find(name);
    if (found != m_Names.end())
    {
        // Only an on-demand entry is upgraded; a built-in keeps its type when the same name is
        // registered later. The index does not change in either case.
        if (type == kShaderKeywordTypeRegistered && found->second.type == kShaderKeywordTypeOnDemand)
            found->second.type = kShaderKeywordTypeRegistered;
        return found->second.index;
    }
    // The size serves as the next free offset, which holds only because entries are never erased.
    // With two names in a map that begins at 256, the third gets 258.
    const int index = m_Begin + (int)m_Names.size();
    if (index >= m_End)
        return -1;
    const size_t length = strlen(name);
    // The key must outlive the caller's string, which may be a piece of a temporary parse buffer.
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemShader, length + 1));
    memcpy(copy, name, length + 1);
    const Entry entry = {index, type == kShaderKeywordTypeRequest ? kShaderKeywordTypeOnDemand : type};
    m_Names.insert(NameMap::value_type(copy, entry));
    return index;
}

int ShaderKeywordMap::Find(const char* name) const
{
    NameMap::const_iterator found = m_Names.find(name);
    return found != m_Names.end() ? found->second.index : -1;
}

const char* ShaderKeywordMap::GetName(int index) const
{
    return GetNameInMap(index);
}

const char* ShaderKeywordMap::GetNameInMap(int index) const
{
    if (index < m_Begin || index > m_End)
        return nullptr;
    // The map is sorted by name, so finding an index means walking the entries.
    for (const NameMap::value_type& entry : m_Names)
        if (entry.second.index == index)
            return entry.first;
    return nullptr;
}

int ShaderKeywordMap::GetType(int index) const
{
    return GetTypeInMap(index);
}

int ShaderKeywordMap::GetTypeInMap(int index) const
{
    if (index < m_Begin || index > m_End)
        return kShaderKeywordTypeNone;
    for (const NameMap::value_type& entry : m_Names)
        if (entry.second.index == index)
            return entry.second.type;
    return kShaderKeywordTypeNone;
}

void ShaderKeywordMap::Resize(int count)
{
    ResizeMap(count);
}

void ShaderKeywordMap::ResizeMap(int count)
{
    m_End = m_Begin + count;
    FillKeywordRangeMask(m_RangeMask, m_Begin, m_End);
}

void ShaderKeywordMap::ReportOverflow(const char* format, const char* name) const
{
    core::string text = Format(format, m_End - m_Begin, name);
    // Names come out in strcmp order, not in index order.
    for (const NameMap::value_type& entry : m_Names)
    {
        text += ' ';
        text += entry.first;
    }
    LogStringOnce(text.c_str(), kLogModeScriptingError);
}

ShaderGlobalKeywordMap::ShaderGlobalKeywordMap() : ShaderKeywordMap(0, ShaderKeywordSet::kMaxGlobalKeywords) {}

int ShaderGlobalKeywordMap::Create(const char* name)
{
    return Create(name, kShaderKeywordTypeRequest);
}

int ShaderGlobalKeywordMap::Create(const char* name, int type)
{
    // A write lock even for names that exist: the search and the insertion have to be one step, or
    // two threads could give the same index to different names.
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    const int index = CreateInMap(name, type);
    if (index != -1)
        return index;
    // Still under the write lock, since the report walks m_Names.
    ReportOverflow(kKeywordMapGlobalOverflow, name);
    return m_End - 1;
}

int ShaderGlobalKeywordMap::Find(const char* name) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    // The qualified name calls the base version directly; a plain Find would be this override
    // again.
    return ShaderKeywordMap::Find(name);
}

const char* ShaderGlobalKeywordMap::GetName(int index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    // The pointer stays usable after the lock is released, because names are freed only with the
    // map.
    return GetNameInMap(index);
}

int ShaderGlobalKeywordMap::GetType(int index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return GetTypeInMap(index);
}

void ShaderGlobalKeywordMap::Resize(int count)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    ResizeMap(count);
}

int ShaderLocalKeywordMap::Create(const char* name)
{
    return Create(name, kShaderKeywordTypeRequest);
}

int ShaderLocalKeywordMap::Create(const char* name, int type)
{
    const int index = CreateInMap(name, type);
    if (index != -1)
        return index;
    ReportOverflow(kKeywordMapLocalOverflow, name);
    // For the range [256, 320) this is 319, an index a keyword set accepts, unlike -1.
    return m_End - 1;
}

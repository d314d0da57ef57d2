/*
 * Keeps the reported violations of the whole process in one list behind one mutex. Report adds to
 * the list until it is full and from then on only counts. Violations hands out a copy taken under
 * the lock, and the count by rule and Describe walk such a copy, so they cover kept entries only.
 * The plain Count also includes the dropped ones, and Clear resets both.
 */
#include "Metal/MTLValidation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// A run that breaks one rule in a loop should not grow without bound.
constexpr size_t kMaxKeptViolations = 4096;

struct KeptViolations
{
    std::mutex mutex;
    std::vector<MTLViolation> kept;
    size_t dropped = 0;
};

KeptViolations& TheViolations()
{
    // Built on first use, so a report made while another file's statics are being initialised
    // already finds the list.
    static KeptViolations s_Violations;
    return s_Violations;
}

// Indexed by the value of the rule. The assertion below catches a missing name but not a swapped
// one, so a new rule needs its name at the same position as in the enum.
const char* const kRuleNames[] = {
    "encoder already open",
    "commit with an encoder open",
    "encode after endEncoding",
    "encode after commit",
    "attachment without render-target usage",
    "attachment sizes differ",
    "multisampled resolve texture",
    "memoryless load or store action",
    "draw without pipeline",
    "pipeline formats differ from the pass",
    "pipeline sample count differs from the pass",
    "vertex buffer not bound",
    "buffer offset outside its buffer",
    "index offset not a multiple of the index size",
    "copy region outside its resource",
    "copy formats differ",
    "view format without pixel-format-view usage",
    "CPU write to private storage",
    "getBytes of a framebuffer-only texture",
    "dispatch without compute pipeline",
    "threadgroup too large",
    "heap allocation too large",
    "CPU write while the GPU reads",
    "aliasable heap resource used",
};
static_assert(sizeof(kRuleNames) / sizeof(kRuleNames[0]) == static_cast<size_t>(MTLValidationRule::kCount));
} // namespace

const char* MTLValidationRuleName(MTLValidationRule rule)
{
    const size_t index = static_cast<size_t>(rule);
    return index < static_cast<size_t>(MTLValidationRule::kCount) ? kRuleNames[index] : "unknown rule";
}

std::string MTLViolation::ToString() const
{
    return std::string(MTLValidationRuleName(rule)) + ": " + message;
}

void MTLValidation::Report(MTLValidationRule rule, uint64_t object, std::string message)
{
    // As with Metal's debug layer, a process started with MTL_DEBUG_LAYER=1 also prints each violation.
    static const bool s_Print = []
    {
        // Read once, at the first report; changing the variable later has no effect.
        const char* layer = std::getenv("MTL_DEBUG_LAYER");
        return layer != nullptr && std::strcmp(layer, "1") == 0;
    }();
    // Printed before the limit is checked, so violations that are no longer kept still appear on
    // standard error.
    if (s_Print)
        std::fprintf(stderr, "Metal validation: %s: %s\n", MTLValidationRuleName(rule), message.c_str());
    KeptViolations& violations = TheViolations();
    std::lock_guard<std::mutex> lock(violations.mutex);
    if (violations.kept.size() >= kMaxKeptViolations)
    {
        // After 5000 reports, 4096 are kept, dropped is 904 and Count() gives 5000.
        ++violations.dropped;
        return;
    }
    violations.kept.push_back(MTLViolation{rule, std::move(message), object});
}

std::vector<MTLViolation> MTLValidation::Violations()
{
    KeptViolations& violations = TheViolations();
    std::lock_guard<std::mutex> lock(violations.mutex);
    return violations.kept;
}

size_t MTLValidation::Count()
{
    KeptViolations& violations = TheViolations();
    std::lock_guard<std::mutex> lock(violations.mutex);
    return violations.kept.size() + violations.dropped;
}

size_t MTLValidation::Count(MTLValidationRule rule)
{
    size_t count = 0;
    // The loop runs over a copy, so other threads can report meanwhile without disturbing it.
    for (const MTLViolation& violation : Violations())
        count += violation.rule == rule ? 1 : 0;
    return count;
}

void MTLValidation::Clear()
{
    KeptViolations& violations = TheViolations();
    std::lock_guard<std::mutex> lock(violations.mutex);
    violations.kept.clear();
    violations.dropped = 0;
}

std::string MTLValidation::Describe()
{
    std::string text;
    for (const MTLViolation& violation : Violations())
        text += violation.ToString() + "\n";
    return text;
}

#include "Platform/iOS/CrashReportKit.h"

#include "Platform/iOS/CrashReportEncoding.h"
#include "Platform/iOS/Device.h"
#include "Platform/iOS/SearchPaths.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <unistd.h>

namespace ios
{
namespace
{
constexpr uint32_t kFormatVersion = 1;
// Fields from here on are the crash callback's appendix.
constexpr uint32_t kFirstAppendixField = 10;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kMaxImages = 512;
constexpr size_t kMaxFrames = 256;
constexpr uint32_t kMaxThreads = 1024;
// Sanitizer runtimes and the writer's own frames need more than SIGSTKSZ.
constexpr size_t kAlternateStackSize = 256 * 1024;
// The other threads walk their own frames when the writer sends them the kit's walk signal; one that has not
// answered within its wait is listed without frames, and the writer stops asking once the budget is spent. A
// thread that blocks the signal is never asked.
constexpr int kWalkSignalOffset = 4;
constexpr int kWaitForWalkMilliseconds = 100;
constexpr int kWalkBudgetMilliseconds = 2000;

// Everything the handler writes is prepared at enable time in plain storage: no allocation while crashing.
struct ImageRecord
{
    char name[256];
    char uuid[41];
    uint64_t base;
    uint64_t size;
};

struct CrashState
{
    char livePath[4096];
    char processName[256];
    char systemName[65], systemVersion[65], machine[65];
    char applicationIdentifier[256], applicationVersion[64];
    ImageRecord images[kMaxImages];
    size_t imageCount;
    CrashKitCallbacks callbacks;
    struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])];
    struct sigaction previousWalk;
    void* alternateStack;
    // The frames the last asked thread walked, innermost first.
    uint64_t walkedFrames[kMaxFrames];
    int walkedCount;
};

CrashState s_State;
// The kernel id of the thread writing the report (0: none), and whether it has finished and raised its signal
// again, which ends the process once its handler returns.
std::atomic<long> s_HandlingThread{0};
std::atomic<bool> s_HandlingFinished{false};
// How long a thread that faulted while another writes its report waits for that writer before it takes the
// default action itself: a writer stuck in a callback must not hold the dying process forever.
constexpr int kWaitForWriterMilliseconds = 10000;
// The kernel id of the thread asked to walk its frames; the thread claims the answer by turning it negative.
std::atomic<long> s_WalkTarget{0};
std::atomic<bool> s_WalkDone{false};

int WalkSignal()
{
    return SIGRTMIN + kWalkSignalOffset;
}

void CopyText(char* out, size_t capacity, const char* text)
{
    std::snprintf(out, capacity, "%s", text != nullptr ? text : "");
}

const char* SignalName(int signal)
{
    switch (signal)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        case SIGSYS: return "SIGSYS";
        default: return "UNKNOWN";
    }
}

// Async-signal-safe decimal text of a code the table does not name.
const char* SignalCodeText(int signal, int code, char (&buffer)[24])
{
    switch (code)
    {
        case SI_USER: return "SI_USER";
        case SI_TKILL: return "SI_TKILL";
        case SI_QUEUE: return "SI_QUEUE";
        default: break;
    }
    if (signal == SIGSEGV && code == SEGV_MAPERR)
        return "SEGV_MAPERR";
    if (signal == SIGSEGV && code == SEGV_ACCERR)
        return "SEGV_ACCERR";
    if (signal == SIGBUS && code == BUS_ADRALN)
        return "BUS_ADRALN";
    if (signal == SIGBUS && code == BUS_ADRERR)
        return "BUS_ADRERR";
    if (signal == SIGILL && code == ILL_ILLOPC)
        return "ILL_ILLOPC";
    if (signal == SIGFPE && code == FPE_INTDIV)
        return "FPE_INTDIV";
    if (signal == SIGTRAP && code == TRAP_BRKPT)
        return "TRAP_BRKPT";
    char digits[24];
    size_t n = 0;
    unsigned value = code < 0 ? -static_cast<unsigned>(code) : static_cast<unsigned>(code);
    do
    {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    size_t out = 0;
    buffer[out++] = '#';
    if (code < 0)
        buffer[out++] = '-';
    while (n > 0)
        buffer[out++] = digits[--n];
    buffer[out] = '\0';
    return buffer;
}

// Thread ids of the process from /proc/self/task, with plain system calls; calls visit(tid) for each.
template <class Visit> void ForEachThread(Visit&& visit)
{
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;)
    {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        for (long offset = 0; offset < n;)
        {
            struct Entry
            {
                uint64_t inode;
                int64_t next;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const Entry* entry = reinterpret_cast<const Entry*>(buffer + offset);
            offset += entry->length;
            long tid = 0;
            const char* p = entry->name;
            if (*p < '0' || *p > '9')
                continue;
            for (; *p >= '0' && *p <= '9'; ++p)
                tid = tid * 10 + (*p - '0');
            visit(tid);
        }
    }
    ::close(fd);
}

// Walks the calling thread's frames from inside a signal handler: the unwinder walks through the signal
// frame, so the interrupted instruction appears among the handler's own frames, and everything before it is
// the handler. Without it the instruction alone stands for the thread.
int WalkFromSignal(const ucontext_t* context, uint64_t* out)
{
    const uint64_t pc = context != nullptr ? static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
    void* walked[kMaxFrames];
    const int walkedCount = ::backtrace(walked, static_cast<int>(kMaxFrames));
    int first = -1;
    for (int i = 0; i < walkedCount && first < 0; ++i)
        if (reinterpret_cast<uint64_t>(walked[i]) == pc)
            first = i;
    if (first < 0)
    {
        out[0] = pc;
        return 1;
    }
    for (int i = first; i < walkedCount; ++i)
        out[i - first] = reinterpret_cast<uint64_t>(walked[i]);
    return walkedCount - first;
}

void SleepMilliseconds(long milliseconds)
{
    timespec interval = {0, milliseconds * 1000000L};
    while (::nanosleep(&interval, &interval) != 0 && errno == EINTR)
    {
    }
}

// The walk signal's handler: only the thread asked walks, into its own stack first, and hands the frames over
// only if the writer still waits for it.
void HandleWalkSignal(int, siginfo_t*, void* userContext)
{
    const int savedErrno = errno;
    const long self = ::syscall(SYS_gettid);
    if (s_WalkTarget.load(std::memory_order_acquire) == self)
    {
        uint64_t frames[kMaxFrames];
        const int count = WalkFromSignal(static_cast<const ucontext_t*>(userContext), frames);
        long expected = self;
        if (s_WalkTarget.compare_exchange_strong(expected, -self, std::memory_order_acq_rel))
        {
            std::memcpy(s_State.walkedFrames, frames, sizeof(uint64_t) * size_t(count));
            s_State.walkedCount = count;
            s_WalkDone.store(true, std::memory_order_release);
        }
    }
    errno = savedErrno;
}

// Whether the thread blocks the walk signal, from the blocked set ("SigBlk", hex) of its status in /proc; a
// thread whose status cannot be read is taken as blocking (it has ended, or is ending). The driver's threads
// block every signal: asking them would only spend the wait.
bool BlocksWalkSignal(long tid)
{
    char path[64] = "/proc/self/task/";
    size_t n = std::strlen(path);
    char digits[24];
    size_t count = 0;
    for (unsigned long value = static_cast<unsigned long>(tid); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    while (count > 0)
        path[n++] = digits[--count];
    std::memcpy(path + n, "/status", sizeof("/status"));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char status[4096];
    size_t length = 0;
    while (length < sizeof(status) - 1)
    {
        const long got = ::read(fd, status + length, sizeof(status) - 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    ::close(fd);
    status[length] = '\0';
    const char* line = std::strstr(status, "\nSigBlk:");
    if (line == nullptr)
        return true;
    const char* p = line + sizeof("\nSigBlk:") - 1;
    while (*p == ' ' || *p == '\t')
        ++p;
    uint64_t blocked = 0;
    for (;; ++p)
    {
        const char c = *p;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        blocked = (blocked << 4) | static_cast<uint64_t>(digit);
    }
    return (blocked >> (WalkSignal() - 1) & 1) != 0;
}

// Asks another thread of the process to walk its frames; the count it walked into s_State.walkedFrames, or 0
// when it did not answer in time (it is stuck where the unwinder must wait).
int WalkOtherThread(long tid, int& budget)
{
    if (budget <= 0)
        return 0;
    s_State.walkedCount = 0;
    s_WalkDone.store(false, std::memory_order_relaxed);
    s_WalkTarget.store(tid, std::memory_order_release);
    if (::syscall(SYS_tgkill, ::getpid(), tid, WalkSignal()) != 0)
    {
        s_WalkTarget.store(0, std::memory_order_release);
        return 0;
    }
    for (int waited = 0; waited < kWaitForWalkMilliseconds && !s_WalkDone.load(std::memory_order_acquire);
         ++waited, --budget)
        SleepMilliseconds(1);
    long expected = tid;
    if (!s_WalkTarget.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
    {
        // The thread claimed the answer just now: it only copies the frames it has walked.
        while (!s_WalkDone.load(std::memory_order_acquire))
        {
        }
        s_WalkTarget.store(0, std::memory_order_release);
        return s_State.walkedCount;
    }
    return 0;
}

void WriteReport(int fd, int signal, const siginfo_t* info, const ucontext_t* context)
{
    CrashReportWriter out(fd);
    const uint64_t pc = context != nullptr ? static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
    uint64_t crashedFrames[kMaxFrames];
    const int crashedCount = WalkFromSignal(context, crashedFrames);

    out.VarintField(1, kFormatVersion);
    out.VarintField(2, static_cast<uint64_t>(::time(nullptr)));
    out.MessageField(3, [&](CrashReportWriter& w) {
        w.StringField(1, s_State.processName);
        w.VarintField(2, static_cast<uint64_t>(::getpid()));
    });
    out.MessageField(4, [&](CrashReportWriter& w) {
        w.StringField(1, s_State.systemName);
        w.StringField(2, s_State.systemVersion);
        w.StringField(3, s_State.machine);
    });
    char codeBuffer[24];
    out.MessageField(5, [&](CrashReportWriter& w) {
        w.StringField(1, SignalName(signal));
        w.StringField(2, SignalCodeText(signal, info != nullptr ? info->si_code : 0, codeBuffer));
        w.VarintField(3, info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0);
        w.VarintField(4, pc);
    });
    const long self = ::syscall(SYS_gettid);
    uint32_t number = 0;
    int budget = kWalkBudgetMilliseconds;
    const auto listThread = [&](bool crashed, int count, const uint64_t* frames) {
        out.MessageField(6, [&](CrashReportWriter& w) {
            w.VarintField(1, number);
            w.VarintField(2, crashed ? 1 : 0);
            for (int i = 0; i < count; ++i)
                w.MessageField(3, [&](CrashReportWriter& f) { f.VarintField(1, frames[i]); });
        });
        ++number;
    };
    // The threads that take the walk signal (the engine's) are walked and listed first; those that block it are
    // only counted on the way, and follow by number alone.
    uint32_t blocking = 0;
    ForEachThread([&](long tid) {
        if (number >= kMaxThreads)
            return;
        const bool crashed = tid == self;
        if (!crashed && BlocksWalkSignal(tid))
        {
            ++blocking;
            return;
        }
        // Walked before the field is written: the writer measures each field before it writes it.
        const int count = crashed ? crashedCount : WalkOtherThread(tid, budget);
        listThread(crashed, count, crashed ? crashedFrames : s_State.walkedFrames);
    });
    for (; blocking > 0 && number < kMaxThreads; --blocking)
        listThread(false, 0, nullptr);
    for (size_t i = 0; i < s_State.imageCount; ++i)
    {
        const ImageRecord& image = s_State.images[i];
        out.MessageField(7, [&](CrashReportWriter& w) {
            w.StringField(1, image.name);
            w.StringField(2, image.uuid);
            w.VarintField(3, image.base);
            w.VarintField(4, image.size);
        });
    }
    out.MessageField(8, [&](CrashReportWriter& w) {
        w.StringField(1, s_State.applicationIdentifier);
        w.StringField(2, s_State.applicationVersion);
    });
    out.VarintField(9, number);
    out.Flush();
}

// Another thread writes its report: this one waits until that writer has finished and raised its signal
// again (the process then ends), so that the report stays whole.
void WaitForOtherWriter()
{
    int waited = 0;
    while (!s_HandlingFinished.load(std::memory_order_acquire) && waited < kWaitForWriterMilliseconds)
    {
        SleepMilliseconds(1);
        ++waited;
    }
    // The process ends as soon as the writer's handler returns.
    for (int i = 0; i < 1000 && waited < kWaitForWriterMilliseconds; ++i, ++waited)
        SleepMilliseconds(1);
}

void HandleSignal(int signal, siginfo_t* info, void* userContext)
{
    const int savedErrno = errno;
    const long self = ::syscall(SYS_gettid);
    long writer = 0;
    if (s_HandlingThread.compare_exchange_strong(writer, self, std::memory_order_acq_rel))
    {
        const int fd = ::open(s_State.livePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            WriteReport(fd, signal, info, static_cast<const ucontext_t*>(userContext));
            ::fsync(fd);
            ::close(fd);
            if (s_State.callbacks.handleSignal != nullptr)
                s_State.callbacks.handleSignal(info, userContext, s_State.callbacks.context);
        }
    }
    else if (writer != self)
    {
        WaitForOtherWriter();
    }
    // A fault of the writer itself (writer == self) goes straight to the default action: the signal is blocked
    // in here and arrives again once the handler returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    if (writer == 0)
        s_HandlingFinished.store(true, std::memory_order_release);
    errno = savedErrno;
}

// GNU build identifier of an image as hex text.
void BuildIdText(const dl_phdr_info* info, char (&out)[41])
{
    out[0] = '\0';
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
        const uint8_t* end = p + header.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end)
        {
            const ElfW(Nhdr)* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const uint8_t* name = p + sizeof(ElfW(Nhdr));
            const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
            const uint8_t* next = desc + ((note->n_descsz + 3) & ~3u);
            if (next > end)
                break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0)
            {
                static const char kHex[] = "0123456789abcdef";
                size_t n = 0;
                for (uint32_t b = 0; b < note->n_descsz && n + 2 < sizeof(out); ++b)
                {
                    out[n++] = kHex[desc[b] >> 4];
                    out[n++] = kHex[desc[b] & 15];
                }
                out[n] = '\0';
                return;
            }
            p = next;
        }
    }
}

int ListImage(dl_phdr_info* info, size_t, void*)
{
    if (s_State.imageCount >= kMaxImages)
        return 1;
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<uint64_t>(low, header.p_vaddr);
        high = std::max<uint64_t>(high, header.p_vaddr + header.p_memsz);
    }
    if (low >= high)
        return 0;
    ImageRecord& image = s_State.images[s_State.imageCount];
    const char* name = info->dlpi_name;
    if (s_State.imageCount == 0 && (name == nullptr || name[0] == '\0'))
        name = GetDeviceFacts().executablePath.c_str(); // the program itself comes first, unnamed
    CopyText(image.name, sizeof(image.name), name);
    BuildIdText(info, image.uuid);
    image.base = info->dlpi_addr + low;
    image.size = high - low;
    ++s_State.imageCount;
    return 0;
}

bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}
} // namespace

// ---- CrashKitReport

namespace
{
bool ReadText(CrashReportReader& reader, std::string& text)
{
    const uint8_t* bytes;
    size_t length;
    if (!reader.ReadBytes(bytes, length))
        return false;
    text.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

// Calls field(reader, number, wireType) for each field of a nested message; false on malformed data.
template <class Field> bool ReadMessage(CrashReportReader& outer, uint32_t wireType, Field&& field)
{
    const uint8_t* bytes;
    size_t length;
    if (wireType != kWireLengthDelimited || !outer.ReadBytes(bytes, length))
        return false;
    CrashReportReader reader(bytes, length);
    uint32_t number, type;
    while (reader.Next(number, type))
        if (!field(reader, number, type))
            return false;
    return !reader.Failed();
}

bool ReadVarint32(CrashReportReader& reader, uint32_t wireType, uint32_t& value)
{
    uint64_t wide;
    if (wireType != kWireVarint || !reader.ReadVarint(wide))
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

bool ReadVarint64(CrashReportReader& reader, uint32_t wireType, uint64_t& value)
{
    return wireType == kWireVarint && reader.ReadVarint(value);
}

bool ReadString(CrashReportReader& reader, uint32_t wireType, std::string& text)
{
    return wireType == kWireLengthDelimited && ReadText(reader, text);
}
} // namespace

std::unique_ptr<CrashKitReport> CrashKitReport::FromData(const uint8_t* data, size_t size, std::string* error)
{
    auto report = std::make_unique<CrashKitReport>();
    CrashKitReport& r = *report;
    CrashReportReader reader(data, size);
    bool hasSignal = false;
    // The kit's own part is whole once its last field, the thread count, matches the threads read before it.
    bool hasThreadCount = false;
    uint32_t threadCount = 0;
    uint32_t field = 0, wireType;
    for (;;)
    {
        if (!reader.Next(field, wireType))
        {
            if (!reader.Failed())
                break;
            field = 0;
        }
        bool ok = true;
        switch (field)
        {
            case 0: ok = false; break; // a damaged tag: whose field it began is unknown
            case 1: ok = ReadVarint32(reader, wireType, r.version); break;
            case 2: ok = ReadVarint64(reader, wireType, r.timestamp); break;
            case 3:
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, r.processName) : f == 2 ? ReadVarint64(m, t, r.processId) : m.Skip(t);
                });
                break;
            case 4:
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, r.systemName)
                         : f == 2 ? ReadString(m, t, r.systemVersion)
                         : f == 3 ? ReadString(m, t, r.machine)
                                  : m.Skip(t);
                });
                break;
            case 5:
                hasSignal = true;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, r.signalName)
                         : f == 2 ? ReadString(m, t, r.signalCode)
                         : f == 3 ? ReadVarint64(m, t, r.signalAddress)
                         : f == 4 ? ReadVarint64(m, t, r.instructionPointer)
                                  : m.Skip(t);
                });
                break;
            case 6:
            {
                CrashKitThread thread;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    uint32_t crashed = 0;
                    if (f == 1)
                        return ReadVarint32(m, t, thread.number);
                    if (f == 2)
                        return ReadVarint32(m, t, crashed) && ((thread.crashed = crashed != 0), true);
                    if (f == 3)
                    {
                        uint64_t pc = 0;
                        const bool read = ReadMessage(m, t, [&](CrashReportReader& fm, uint32_t ff, uint32_t ft) {
                            return ff == 1 ? ReadVarint64(fm, ft, pc) : fm.Skip(ft);
                        });
                        thread.frames.push_back(pc);
                        return read;
                    }
                    return m.Skip(t);
                });
                r.threads.push_back(std::move(thread));
                break;
            }
            case 7:
            {
                CrashKitImage image;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, image.name)
                         : f == 2 ? ReadString(m, t, image.uuid)
                         : f == 3 ? ReadVarint64(m, t, image.baseAddress)
                         : f == 4 ? ReadVarint64(m, t, image.size)
                                  : m.Skip(t);
                });
                r.images.push_back(std::move(image));
                break;
            }
            case 8:
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, r.applicationIdentifier)
                         : f == 2 ? ReadString(m, t, r.applicationVersion)
                                  : m.Skip(t);
                });
                break;
            case 9:
                hasThreadCount = ok = ReadVarint32(reader, wireType, threadCount);
                break;
            case 10:
            {
                std::string type, message, stackTrace;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, type)
                         : f == 2 ? ReadString(m, t, message)
                         : f == 3 ? ReadString(m, t, stackTrace)
                                  : m.Skip(t);
                });
                if (ok)
                {
                    r.hasManagedException = true;
                    r.exceptionType = std::move(type);
                    r.exceptionMessage = std::move(message);
                    r.exceptionStackTrace = std::move(stackTrace);
                }
                break;
            }
            case 11:
            {
                CrashKitLogMessage message;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, message.message)
                         : f == 2 ? ReadVarint64(m, t, message.timestamp)
                         : f == 3 ? ReadVarint32(m, t, message.frameCount)
                         : f == 4 ? ReadVarint32(m, t, message.type)
                                  : m.Skip(t);
                });
                if (ok)
                    r.logMessages.push_back(std::move(message));
                break;
            }
            case 12:
            {
                std::pair<std::string, std::string> entry;
                ok = ReadMessage(reader, wireType, [&](CrashReportReader& m, uint32_t f, uint32_t t) {
                    return f == 1 ? ReadString(m, t, entry.first) : f == 2 ? ReadString(m, t, entry.second) : m.Skip(t);
                });
                if (ok)
                    r.userMetadata.push_back(std::move(entry));
                break;
            }
            default: ok = reader.Skip(wireType); break;
        }
        if (ok)
            continue;
        // The appendix is written by a callback that reads the engine without locks after the kit's own part
        // was written and synced: a cut there keeps the whole fields before it.
        const bool kitPartWhole = hasThreadCount && threadCount == r.threads.size();
        if (kitPartWhole && (field == 0 || field >= kFirstAppendixField))
        {
            r.appendixCut = true;
            break;
        }
        SetError(error, field != 0 ? "malformed field " + std::to_string(field) : std::string("malformed report data"));
        return nullptr;
    }
    if (r.version != kFormatVersion || !hasSignal)
    {
        SetError(error, r.version != kFormatVersion ? "unknown report version" : "the report names no signal");
        return nullptr;
    }
    return report;
}

// ---- CrashReportKit

CrashReportKit& CrashReportKit::Shared()
{
    static CrashReportKit kit;
    return kit;
}

std::string CrashReportKit::LiveReportPath(const std::string& cachesFolder, const std::string& bundleIdentifier)
{
    std::string identifier = bundleIdentifier;
    for (char& c : identifier)
        if (c == '/')
            c = '_';
    return cachesFolder + "/" + kDataFolder + "/" + identifier + "/" + kLiveReportName;
}

bool CrashReportKit::Enable(std::string* error)
{
    if (m_Enabled)
        return true;
    const DeviceFacts& facts = GetDeviceFacts();
    m_LivePath = LiveReportPath(SearchPathForCachesDirectory().back(), facts.bundleIdentifier);
    const std::string& live = m_LivePath;
    if (live.empty() || live.size() >= sizeof(s_State.livePath))
    {
        SetError(error, "no live report path");
        return false;
    }
    const std::string folder = live.substr(0, live.rfind('/'));
    if (!MakeFolders(folder))
    {
        SetError(error, ErrnoText("could not create " + folder));
        return false;
    }
    CopyText(s_State.livePath, sizeof(s_State.livePath), live.c_str());
    const std::string& executable = facts.executablePath;
    CopyText(s_State.processName, sizeof(s_State.processName), executable.substr(executable.rfind('/') + 1).c_str());
    CopyText(s_State.systemName, sizeof(s_State.systemName), facts.systemName.c_str());
    CopyText(s_State.systemVersion, sizeof(s_State.systemVersion), facts.systemVersion.c_str());
    CopyText(s_State.machine, sizeof(s_State.machine), facts.machine.c_str());
    CopyText(s_State.applicationIdentifier, sizeof(s_State.applicationIdentifier), facts.bundleIdentifier.c_str());
    CopyText(s_State.applicationVersion, sizeof(s_State.applicationVersion), facts.shortVersion.c_str());
    s_State.imageCount = 0;
    dl_iterate_phdr(&ListImage, nullptr);

    // The unwinder loads its library on first use, which a signal handler must not do.
    void* warm[4];
    ::backtrace(warm, 4);

    if (s_State.alternateStack == nullptr)
        s_State.alternateStack = std::malloc(kAlternateStackSize);
    stack_t stack = {};
    stack.ss_sp = s_State.alternateStack;
    stack.ss_size = kAlternateStackSize;
    if (s_State.alternateStack == nullptr || ::sigaltstack(&stack, nullptr) != 0)
    {
        SetError(error, ErrnoText("no alternate signal stack"));
        return false;
    }
    struct sigaction action = {};
    action.sa_sigaction = &HandleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        ::sigaction(kSignals[i], &action, &s_State.previous[i]);
    struct sigaction walk = {};
    walk.sa_sigaction = &HandleWalkSignal;
    walk.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&walk.sa_mask);
    ::sigaction(WalkSignal(), &walk, &s_State.previousWalk);
    s_WalkTarget = 0;
    s_HandlingThread = 0;
    s_HandlingFinished = false;
    // Threads started from now on get an alternate stack of their own: a stack overflow on any of them is
    // reported too.
    Thread::SetAlternateSignalStackSize(kAlternateStackSize);
    m_Enabled = true;
    return true;
}

void CrashReportKit::Disable()
{
    if (!m_Enabled)
        return;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        ::sigaction(kSignals[i], &s_State.previous[i], nullptr);
    ::sigaction(WalkSignal(), &s_State.previousWalk, nullptr);
    Thread::SetAlternateSignalStackSize(0);
    m_Enabled = false;
}

bool CrashReportKit::HasPendingReport() const
{
    struct stat info;
    return !m_LivePath.empty() && ::stat(m_LivePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CrashReportKit::LoadPendingReportData(std::vector<uint8_t>& data, std::string* error) const
{
    FILE* file = std::fopen(m_LivePath.c_str(), "rb");
    if (file == nullptr)
    {
        SetError(error, ErrnoText("could not open " + m_LivePath));
        return false;
    }
    data.clear();
    uint8_t block[16384];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
        data.insert(data.end(), block, block + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        SetError(error, "could not read " + m_LivePath);
    return !failed;
}

bool CrashReportKit::PurgePendingReport(std::string* error) const
{
    if (::unlink(m_LivePath.c_str()) == 0 || errno == ENOENT)
        return true;
    SetError(error, ErrnoText("could not remove " + m_LivePath));
    return false;
}

void CrashReportKit::SetCrashCallbacks(const CrashKitCallbacks& callbacks)
{
    s_State.callbacks = callbacks;
}
} // namespace ios

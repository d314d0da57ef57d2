// Libraries opened on first use: a table is filled whole from the library or not at all, with the missing
// library or function named; and the layers that open SDL, libcurl and libcrypto fail as their callers expect
// when the library is missing: the window and the audio device do not open and say why, a web request completes with an
// error. Those run in a fresh process each, since a layer opens its library once.

#include "Platform/iOS/DynamicLibrary.h"
#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/Security.h"
#include "Platform/iOS/URLSession.h"

#include "Tests/Support/FixtureCertificate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct ZlibFunctions
{
    decltype(&::zlibVersion) version = nullptr;
    decltype(&::crc32) crc = nullptr;
    decltype(&::adler32) adler = nullptr;
};

constexpr const char* kAbsentLibrary = "libzorva-absent.so.0";
} // namespace

TEST(DynamicLibrary, FillsTheWholeTableOrClearsItAndNamesWhatIsMissing)
{
    struct Case
    {
        const char* label;
        const char* soname;
        const char* secondFunction; // the name looked up for the table's second member
        bool opens;
        const char* reason; // part of the failure's text
    };
    const Case cases[] = {
        {"every function present", "libz.so.1", "crc32", true, ""},
        {"a function missing after one found", "libz.so.1", "zorva_absent_function", false,
         "libz.so.1 has no function zorva_absent_function"},
        {"the library missing", kAbsentLibrary, "crc32", false, kAbsentLibrary},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ZlibFunctions table;
        // Stale values from an earlier fill must not survive a failed one.
        table.version = reinterpret_cast<decltype(table.version)>(&std::abort);
        const ios::DynamicSymbol symbols[] = {ZORVA_DYNAMIC_SYMBOL(table, version, zlibVersion),
                                              ios::DynamicSymbol{c.secondFunction, &table.crc},
                                              ZORVA_DYNAMIC_SYMBOL(table, adler, adler32)};
        std::string why = "left from before";
        EXPECT_EQ(c.opens, ios::OpenDynamicLibrary(c.soname, symbols, std::size(symbols), why));
        if (!c.opens)
        {
            EXPECT_NE(std::string::npos, why.find(c.reason)) << why;
            EXPECT_EQ(nullptr, table.version);
            EXPECT_EQ(nullptr, table.crc);
            EXPECT_EQ(nullptr, table.adler);
            continue;
        }
        EXPECT_EQ("", why);
        ASSERT_NE(nullptr, table.version);
        ASSERT_NE(nullptr, table.crc);
        ASSERT_NE(nullptr, table.adler);
        // The slots hold the library's own functions: they compute what zlib's check values are.
        EXPECT_EQ(std::string(ZLIB_VERSION).substr(0, 2), std::string(table.version()).substr(0, 2));
        const unsigned char digits[] = "123456789";
        EXPECT_EQ(0xCBF43926u, table.crc(0, digits, 9));
        EXPECT_EQ(0x091E01DEu, table.adler(1, digits, 9));
    }
}

TEST(DynamicLibrary, AReplacedLibraryIsOpenedInsteadUntilTheReplacementIsWithdrawn)
{
    ZlibFunctions table;
    const ios::DynamicSymbol symbols[] = {ZORVA_DYNAMIC_SYMBOL(table, crc, crc32)};
    std::string why;
    ios::ReplaceDynamicLibraryForTests("libz.so.1", kAbsentLibrary);
    EXPECT_FALSE(ios::OpenDynamicLibrary("libz.so.1", symbols, std::size(symbols), why));
    EXPECT_NE(std::string::npos, why.find(kAbsentLibrary)) << why;
    ios::ReplaceDynamicLibraryForTests("libz.so.1", nullptr);
    EXPECT_TRUE(ios::OpenDynamicLibrary("libz.so.1", symbols, std::size(symbols), why)) << why;
    EXPECT_NE(nullptr, table.crc);
}

namespace
{
// Records how the one task of a session ended.
class CompletionDelegate final : public ios::URLSessionDelegate
{
public:
    bool DidReceiveResponse(ios::URLSessionTask&, const ios::HTTPURLResponse&) override { return true; }
    void DidReceiveData(ios::URLSessionTask&, const uint8_t*, size_t) override {}
    bool WillPerformHTTPRedirection(ios::URLSessionTask&, const ios::HTTPURLResponse&) override { return false; }
    ios::AuthChallengeDisposition DidReceiveServerTrustChallenge(ios::URLSessionTask&, const ios::ServerTrust&) override
    {
        return ios::AuthChallengeDisposition::kPerformDefaultHandling;
    }
    std::shared_ptr<ios::BoundStreamPair> NeedNewBodyStream(ios::URLSessionTask&) override { return nullptr; }
    void DidSendBodyData(ios::URLSessionTask&, int64_t, int64_t) override {}
    void DidCompleteWithError(ios::URLSessionTask&, int errorCode) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Error = errorCode;
        m_Done = true;
        m_Wake.notify_all();
    }

    // The task's error code, or 1 when it did not complete in time.
    int WaitForError()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_Done; }) ? m_Error : 1;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Done = false;
    int m_Error = 0;
};

// In the child of a death test: a request to a closed loopback port with libcurl missing. Exits 0 when the
// task completed with the error of a transfer that could not start.
[[noreturn]] void RequestWithoutLibcurl()
{
    ios::ReplaceDynamicLibraryForTests("libcurl.so.4", kAbsentLibrary);
    auto delegate = std::make_shared<CompletionDelegate>();
    ios::OperationQueue queue("web test", 1);
    auto session =
        ios::URLSession::Create(ios::URLSessionConfiguration::DefaultSessionConfiguration(), delegate, queue);
    ios::URLRequest request;
    request.url = "http://127.0.0.1:1/";
    session->DataTask(request)->Resume();
    const int error = delegate->WaitForError();
    std::_Exit(error == ios::URLError::kUnknown ? 0 : 2);
}

// In the child of a death test: the window and the audio device with SDL missing. Exits 0 when neither opens.
[[noreturn]] void OpenWithoutSDL()
{
    ios::ReplaceDynamicLibraryForTests("libSDL2-2.0.so.0", kAbsentLibrary);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool window = ios::HostWindow::Open("Zorva test");
    const int devices = ios::HostWindow::AudioDeviceCount();
    const bool audio = ios::HostWindow::OpenAudio(nullptr, 48000, 2, 512, nullptr, nullptr);
    std::_Exit(!window && !ios::HostWindow::IsOpen() && devices == 0 && !audio ? 0 : 2);
}
// In the child of a death test: a well-formed certificate read with libcrypto missing. Exits 0 when no
// certificate is made (and so no trust can be built on it).
[[noreturn]] void ReadCertificateWithoutLibcrypto(const std::vector<uint8_t>& der)
{
    ios::ReplaceDynamicLibraryForTests("libcrypto.so.3", kAbsentLibrary);
    const bool made = ios::Certificate::CreateWithData(der.data(), der.size()) != nullptr;
    std::_Exit(made ? 2 : 0);
}
} // namespace

TEST(LayersWithoutTheirLibrary, ACertificateIsNotMadeAndTheReasonIsPrinted)
{
    const FixtureCertificate fixture = FixtureCertificate::Make();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadCertificateWithoutLibcrypto(fixture.certificateDER), ::testing::ExitedWithCode(0),
                "Certificates cannot be read or checked: .*libzorva-absent\\.so\\.0");
    // With the library there, the same bytes make a certificate that a trust can be built on (after the death
    // test: the child runs this test's body up to it, and must not have opened the library before).
    const std::shared_ptr<ios::Certificate> certificate =
        ios::Certificate::CreateWithData(fixture.certificateDER.data(), fixture.certificateDER.size());
    ASSERT_NE(nullptr, certificate);
    EXPECT_NE(nullptr, ios::Trust::CreateWithCertificates({certificate}));
}

TEST(LayersWithoutTheirLibrary, AWebRequestCompletesWithAnErrorAndTheReasonIsPrinted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RequestWithoutLibcurl(), ::testing::ExitedWithCode(0),
                "Web requests cannot be made: .*libzorva-absent\\.so\\.0");
}

TEST(LayersWithoutTheirLibrary, TheWindowAndTheAudioDeviceDoNotOpenAndSayWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenWithoutSDL(), ::testing::ExitedWithCode(0),
                "The window could not be opened: .*libzorva-absent\\.so\\.0(.|\n)*"
                "The audio device could not be started: .*libzorva-absent\\.so\\.0");
}

/*
 * Loads a media source whole into memory, parses it and plays it against a clock. AVURLAsset reads
 * bytes through a delegate, a URL session or a file on a background queue and publishes tracks; an
 * AVPlayerItem becomes ready or failed from that asset once a player takes it. An item's position
 * is a media time, the clock reading it belongs to and a rate, rewritten together under
 * m_TimeLock. The player's render thread reads them to feed audio through taps and report the end,
 * while video outputs decode on request. Keys must load before an item is made, since it copies
 * the track list when constructed.
 */
#include "iOS/AVFoundation.h"

#include "iOS/Dispatch.h"
#include "iOS/MediaDecode.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/URLSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ios
{
const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVAudioTimePitchAlgorithmTimeDomain = "TimeDomain";
const char* const AVAudioTimePitchAlgorithmVarispeed = "Varispeed";
const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";
const char* const AVPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
const char* const AVPlayerItemFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const char* const AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

namespace
{
// Larger sources are refused: the stand-in holds a whole source in memory.
const int64_t kMaxSourceBytes = int64_t(512) << 20;
// Ticks per second of the item times made here, so 2.5 s is 2500000 ticks.
const int32_t kItemTimeScale = 1000000;
// Upper bound of one audio chunk. Taps are told it in Prepare and the channel buffers are sized by
// it, so a larger chunk would overrun them.
const long kTapMaxFrames = 4096;
// Seconds a delegate has to finish a request, and again to wind it up after a cancel.
const double kRequestTimeout = 30.0;

std::atomic<avtest::Clock> g_Clock{nullptr};
// Guards g_FailingKeys, g_KeyDelay and g_ItemFailure. The background blocks copy the values out
// under it and then work without it, so a key delay does not hold up the setters.
std::mutex g_HookLock;
std::set<std::string> g_FailingKeys;
double g_KeyDelay = 0.0;
std::string g_ItemFailure;
std::atomic<bool> g_UnknownDurations{false};
std::atomic<uint64_t> g_KeyLoads{0};

// Returns 0 to 15 for a hex digit of either case, and -1 for anything else, which
// RemovePercentEscapes uses to spot a malformed escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void SleepSeconds(double seconds)
{
    if (seconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
} // namespace

namespace avtest
{
void SetClock(Clock clock)
{
    g_Clock.store(clock);
}
// Positions and render passes take their time from here, so a clock set by a test moves playback
// without real waiting. A null clock falls back to MonotonicSeconds.
double Now()
{
    const Clock clock = g_Clock.load();
    return clock != nullptr ? clock() : MonotonicSeconds();
}
void SetFailingKeys(std::set<std::string> keys)
{
    std::lock_guard<std::mutex> lock(g_HookLock);
    g_FailingKeys = std::move(keys);
}
void SetKeyDelay(double seconds)
{
    std::lock_guard<std::mutex> lock(g_HookLock);
    g_KeyDelay = seconds;
}
void SetItemFailure(const std::string& description)
{
    std::lock_guard<std::mutex> lock(g_HookLock);
    g_ItemFailure = description;
}
void SetUnknownDurations(bool unknown)
{
    g_UnknownDurations.store(unknown);
}
// Counts calls of LoadValuesAsynchronously, not keys and not reads: a call for three keys adds
// one, and so does a call on an asset that is already loaded.
uint64_t GetKeyLoadCount()
{
    return g_KeyLoads.load();
}
} // namespace avtest

// ---- URLs ----

URLValue URLValue::FromString(const std::string& text)
{
    // A URL needs a scheme before its first colon: a letter, then letters, digits, '+', '-' or
    // '.'. So "a1:x" is accepted, while "1a:x", ":x" and "/path" give the null URL.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return URLValue();
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return URLValue();
    }
    // Read as unsigned char so that bytes from 0x80 up compare as large values and are refused.
    // Spaces, control characters and non-ASCII text have to arrive percent-escaped.
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7f)
            return URLValue();
    return URLValue{text};
}

URLValue URLValue::FileURLWithPath(const std::string& path)
{
    return URLValue{"file://" + AddPercentEscapes(path)};
}

std::string URLValue::Scheme() const
{
    const size_t colon = absoluteString.find(':');
    return colon == std::string::npos ? std::string() : absoluteString.substr(0, colon);
}

std::string URLValue::Path() const
{
    const size_t colon = absoluteString.find(':');
    if (colon == std::string::npos)
        return std::string();
    std::string rest = absoluteString.substr(colon + 1);
    // Drops the authority: "//host/v/a.webm" becomes "/v/a.webm", and the empty authority of
    // "///v" leaves "/v". With no slash after the host the path is empty.
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // The query and fragment are cut before unescaping. The other way round, an escaped %3F in a
    // file name would turn into '?' and truncate the path.
    const size_t query = rest.find_first_of("?#");
    if (query != std::string::npos)
        rest.resize(query);
    return RemovePercentEscapes(rest);
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. '/' stays plain to
// keep path separators, and '%' is escaped too, so that RemovePercentEscapes restores the input. A
// space (0x20) gives the digits 2 and 0, hence "%20".
std::string AddPercentEscapes(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            out += char(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string RemovePercentEscapes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Needs two characters after the '%'. In "%41" the last index is 2, which is below the
        // size 3, so it decodes to 'A'; a trailing "%4" or a "%zz" is copied through unchanged.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---- resource loading ----

AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(URLValue url, bool withContentInformation, bool withData,
                                                             int64_t offset, int64_t length)
    : m_URL(std::move(url)), m_HasInformation(withContentInformation), m_HasData(withData)
{
    // The current offset starts at the requested one and moves on with each RespondWithData, so a
    // delegate answering in pieces can see where it stands.
    m_Data.requestedOffset = offset;
    m_Data.requestedLength = length;
    m_Data.currentOffset = offset;
}

void AVAssetResourceLoadingRequest::RespondWithData(const DataRef& data)
{
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Data that arrives after the request is finished is dropped, as is a null block; neither
        // counts as a response.
        if (m_Done || data == nullptr)
            return;
        length = data->Length();
        m_Bytes.insert(m_Bytes.end(), data->Bytes(), data->Bytes() + length);
        m_Data.currentOffset += int64_t(length);
        ++m_Responses;
    }
    // Called with the lock released, so the observer may query this request without deadlocking.
    if (m_Observer)
        m_Observer(length);
}

void AVAssetResourceLoadingRequest::FinishLoading()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock that WaitUntilFinished tests it with, so a finish that comes before
        // or during the wait is not missed.
        m_Done = true;
    }
    m_Finished.notify_all();
}

// Keeps just the fact of failure; the error passed in is not stored. Waiters wake as they do on
// success and have to ask FailedWithError.
void AVAssetResourceLoadingRequest::FinishLoadingWithError(const Error&)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Done = true;
        m_Failed = true;
    }
    m_Finished.notify_all();
}

bool AVAssetResourceLoadingRequest::IsFinished() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

bool AVAssetResourceLoadingRequest::FailedWithError() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Failed;
}

// False means the time ran out, not that the request failed. The request stays valid, and a later
// finish can still be waited for.
bool AVAssetResourceLoadingRequest::WaitUntilFinished(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Finished.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; });
}

// Moves the bytes out and leaves the request empty, so a second call returns just what arrived in
// between.
std::vector<uint8_t> AVAssetResourceLoadingRequest::TakeBytes()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<uint8_t> bytes;
    bytes.swap(m_Bytes);
    return bytes;
}

size_t AVAssetResourceLoadingRequest::GetResponseCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Responses;
}

void AVAssetResourceLoader::SetDelegate(std::weak_ptr<AVAssetResourceLoaderDelegate> delegate, DispatchQueue* queue)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Delegate = std::move(delegate);
    m_Queue = queue;
}

// Null when no delegate was set or its owner has let it go. The returned pointer keeps the
// delegate alive for as long as the caller holds it.
std::shared_ptr<AVAssetResourceLoaderDelegate> AVAssetResourceLoader::GetDelegate() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Delegate.lock();
}

DispatchQueue* AVAssetResourceLoader::GetDelegateQueue() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Queue;
}

// ---- assets ----

std::vector<AVAssetTrackRef> AVAsset::TracksWithMediaType(const std::string& type) const
{
    std::vector<AVAssetTrackRef> found;
    for (const AVAssetTrackRef& track : GetTracks())
        if (track->mediaType == type)
            found.push_back(track);
    return found;
}

std::shared_ptr<AVURLAsset> AVURLAsset::Create(const URLValue& url, bool)
{
    if (url.IsNull())
        return nullptr;
    return std::shared_ptr<AVURLAsset>(new AVURLAsset(url));
}

AVURLAsset::~AVURLAsset() = default;

// Marks the keys as loading, then reads the source on a background queue and settles them all
// together. The block holds a strong reference, so the asset lives until the completion has run.
void AVURLAsset::LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion)
{
    g_KeyLoads.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Done before the block is queued: a caller asking right after this call sees kLoading,
        // and the block's final status cannot be overwritten by it.
        for (const std::string& key : keys)
            m_Keys[key] = AVKeyValueStatus::kLoading;
    }
    std::shared_ptr<AVURLAsset> self = shared_from_this();
    DispatchQueue::Global(DispatchPriority::kDefault).Async([self, keys, completion] {
        double delay = 0.0;
        std::set<std::string> failing;
        {
            std::lock_guard<std::mutex> lock(g_HookLock);
            delay = g_KeyDelay;
            failing = g_FailingKeys;
        }
        SleepSeconds(delay);
        self->LoadBytes();
        {
            std::lock_guard<std::mutex> lock(self->m_Lock);
            for (const std::string& key : keys)
            {
                // A key fails when a test named it or when the read itself failed, in which case
                // the whole set fails.
                const bool failed = failing.count(key) != 0 || !self->m_LoadError.empty();
                self->m_Keys[key] = failed ? AVKeyValueStatus::kFailed : AVKeyValueStatus::kLoaded;
            }
        }
        // Runs on the background queue with m_Lock released, so it can ask for key statuses and
        // tracks.
        if (completion)
            completion();
    });
}

// A key that was not requested is kUnknown. The error is written just for a failed key and
// otherwise left as the caller had it.
AVKeyValueStatus AVURLAsset::StatusOfValueForKey(const std::string& key, Error* error) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Keys.find(key);
    const AVKeyValueStatus status = found == m_Keys.end() ? AVKeyValueStatus::kUnknown : found->second;
    if (error != nullptr && status == AVKeyValueStatus::kFailed)
        *error = Error{-11800, m_LoadError.empty() ? std::string("The operation could not be completed") : m_LoadError, {}};
    return status;
}

// Reads and parses the source, then publishes the media, the tracks and any error in one locked
// step. Once a load has been published, later calls return at once.
void AVURLAsset::LoadBytes()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Loaded)
            return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string scheme = m_URL.Scheme();
    bool read = false;
    // The delegate is held weakly and its owner may let it go on another thread: the one taken here is the one
    // asked, so a delegate gone since is no delegate rather than a null one asked.
    const std::shared_ptr<AVAssetResourceLoaderDelegate> delegate = m_ResourceLoader.GetDelegate();
    // A delegate is asked only for schemes the loader has no reader for, as in AVFoundation; http,
    // https and file bypass it. A custom scheme without a delegate ends in the last branch as an
    // error.
    if (delegate != nullptr && scheme != "http" && scheme != "https" && scheme != "file")
        read = ReadThroughDelegate(delegate, bytes, error);
    else if (scheme == "http" || scheme == "https")
        read = ReadThroughURLSession(bytes, error);
    else if (scheme == "file")
    {
        FILE* file = std::fopen(m_URL.Path().c_str(), "rb");
        if (file != nullptr)
        {
            uint8_t block[65536];
            size_t got = 0;
            // Stops once the limit is reached. The size test after the loop then refuses the file,
            // so a truncated source is not parsed.
            while ((got = std::fread(block, 1, sizeof(block), file)) > 0 && int64_t(bytes.size()) < kMaxSourceBytes)
                bytes.insert(bytes.end(), block, block + got);
            std::fclose(file);
            read = int64_t(bytes.size()) < kMaxSourceBytes;
        }
        if (!read)
            error = "The file could not be opened";
    }
    else
        error = "The requested URL was not found on this server";

    // Parsing happens before the lock is taken, so getters on other threads do not wait for it.
    std::shared_ptr<const media::Media> parsed = read ? media::Media::Parse(std::move(bytes)) : nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Set after a failed read too, so later key loads report the same outcome without reading
    // again.
    m_Loaded = true;
    // Reflects the read alone. If the bytes arrive but parse to nothing, the keys still load, and
    // the null media shows through IsPlayable and the empty track list.
    m_LoadError = read ? std::string() : error;
    m_Media = parsed;
    BuildTracks();
}

// Fetches the resource in steps: a two-byte request that also asks for the content length, then
// requests for the remainder until it is complete. For a length of 1000, the second asks for 998
// bytes at offset 2; if 500 arrive, the third asks for 498 at offset 502. Blocks the calling
// thread while the delegate answers on its queue.
bool AVURLAsset::ReadThroughDelegate(const std::shared_ptr<AVAssetResourceLoaderDelegate>& delegate,
                                     std::vector<uint8_t>& bytes, std::string& error)
{
    DispatchQueue* queue = m_ResourceLoader.GetDelegateQueue();
    if (queue == nullptr)
        queue = &DispatchQueue::Global(DispatchPriority::kDefault);
    AVAssetResourceLoader* loader = &m_ResourceLoader;
    // Answers the request's bytes, or false when the delegate refused or failed it.
    auto ask = [&](const AVAssetResourceLoadingRequestRef& request) {
        // Lives on this stack frame and is captured by reference, so the frame must not end before
        // the queued block has. The wait on `answered` below ensures that.
        std::atomic<bool> refused{false};
        std::shared_ptr<std::atomic<bool>> answered = std::make_shared<std::atomic<bool>>(false);
        queue->Async([delegate, loader, request, answered, &refused] {
            if (!delegate->ShouldWaitForLoadingOfRequestedResource(*loader, request))
            {
                refused.store(true);
                request->FinishLoadingWithError(Error{-11800, "The delegate refused the request", {}});
            }
            answered->store(true);
        });
        const bool finished = request->WaitUntilFinished(kRequestTimeout);
        // After a timeout the delegate is told to stop and gets a second wait to wind up. The
        // answer is false even if it finishes then, since `finished` keeps its first value.
        if (!finished)
        {
            request->Cancel();
            delegate->DidCancelLoadingRequest(*loader, request);
            request->WaitUntilFinished(kRequestTimeout);
        }
        // The delegate's block may still be returning; it touches only what it captured by value then.
        while (!answered->load())
            std::this_thread::yield();
        return finished && !refused.load() && !request->FailedWithError();
    };

    AVAssetResourceLoadingRequestRef first =
        std::make_shared<AVAssetResourceLoadingRequest>(m_URL, true, true, 0, 2);
    if (!ask(first))
    {
        error = "The operation could not be completed";
        return false;
    }
    const int64_t length = first->GetContentInformationRequest()->contentLength;
    // The length drives the loop below and the size of the requests, so zero, negative and
    // oversized values end the read here.
    if (length <= 0 || length > kMaxSourceBytes)
    {
        error = "The content length is not usable";
        return false;
    }
    bytes = first->TakeBytes();
    // A delegate may serve more than the two bytes asked for. The extra bytes are kept, but not
    // beyond the announced length.
    if (int64_t(bytes.size()) > length)
        bytes.resize(size_t(length));
    while (int64_t(bytes.size()) < length)
    {
        const int64_t offset = int64_t(bytes.size());
        AVAssetResourceLoadingRequestRef request =
            std::make_shared<AVAssetResourceLoadingRequest>(m_URL, false, true, offset, length - offset);
        if (!ask(request))
        {
            error = "The operation could not be completed";
            return false;
        }
        std::vector<uint8_t> got = request->TakeBytes();
        // An empty answer that counts as finished would repeat the same request without end, so it
        // is an error.
        if (got.empty())
        {
            error = "The resource loader served no data";
            return false;
        }
        got.resize(std::min<size_t>(got.size(), size_t(length - offset)));
        bytes.insert(bytes.end(), got.begin(), got.end());
    }
    return true;
}

namespace
{
// Collects one HTTP download. The session's callbacks fill the fields on its operation queue while
// ReadThroughURLSession sleeps on `done`; `lock` guards all of them.
class AssetDownload : public URLSessionDelegate
{
public:
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    int errorCode = 0;
    bool tooLarge = false;
    std::vector<uint8_t> bytes;

    bool DidReceiveResponse(URLSessionTask&, const HTTPURLResponse& response) override
    {
        std::lock_guard<std::mutex> guard(lock);
        status = response.statusCode;
        return true;
    }
    void DidReceiveData(URLSessionTask& task, const uint8_t* data, size_t length) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Tested before the insert, so the buffer does not grow past the limit. `tooLarge` records
        // the reason and makes the reader discard what has come so far.
        if (int64_t(bytes.size() + length) > kMaxSourceBytes)
        {
            tooLarge = true;
            task.Cancel();
            return;
        }
        bytes.insert(bytes.end(), data, data + length);
    }
    bool WillPerformHTTPRedirection(URLSessionTask&, const HTTPURLResponse&) override { return false; }
    AuthChallengeDisposition DidReceiveServerTrustChallenge(URLSessionTask&, const ServerTrust&) override
    {
        return AuthChallengeDisposition::kPerformDefaultHandling;
    }
    std::shared_ptr<BoundStreamPair> NeedNewBodyStream(URLSessionTask&) override { return nullptr; }
    void DidSendBodyData(URLSessionTask&, int64_t, int64_t) override {}
    void DidCompleteWithError(URLSessionTask&, int code) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            errorCode = code;
            finished = true;
        }
        done.notify_all();
    }
};
} // namespace

// Turns the asynchronous download into a blocking read: it starts the task and sleeps until
// DidCompleteWithError sets `finished`. It must therefore not run on the queue that delivers the
// callbacks.
bool AVURLAsset::ReadThroughURLSession(std::vector<uint8_t>& bytes, std::string& error)
{
    // One queue for all asset downloads, made on first use and not deleted, so it is still there
    // for callbacks during static destruction.
    static OperationQueue* queue = new OperationQueue("AVFoundation", 4);
    std::shared_ptr<AssetDownload> download = std::make_shared<AssetDownload>();
    std::shared_ptr<URLSession> session =
        URLSession::Create(URLSessionConfiguration::DefaultSessionConfiguration(), download, *queue);
    URLRequest request;
    request.url = m_URL.absoluteString;
    std::shared_ptr<URLSessionTask> task = session->DataTask(request);
    task->Resume();
    {
        std::unique_lock<std::mutex> lock(download->lock);
        download->done.wait(lock, [&] { return download->finished; });
    }
    session->InvalidateAndCancel();
    std::lock_guard<std::mutex> lock(download->lock);
    // Success needs a clean completion and a 2xx status. If no response came, the status is still
    // 0 and fails the test as well.
    if (download->errorCode != 0 || download->tooLarge || download->status < 200 || download->status > 299)
    {
        error = download->errorCode != 0 ? "The network connection failed" : "The server answered with an error";
        return false;
    }
    bytes.swap(download->bytes);
    return true;
}

// Rebuilds m_Tracks from the parsed media. The caller holds m_Lock, which is not recursive, so
// this must not call the locking getters such as GetTracks or GetDuration.
void AVURLAsset::BuildTracks()
{
    m_Tracks.clear();
    if (m_Media == nullptr)
        return;
    const double duration = m_Media->GetDurationSeconds();
    const double period = m_Media->GetFramePeriod();
    const std::vector<media::Track>& tracks = m_Media->GetTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const media::Track& source = tracks[i];
        std::shared_ptr<AVAssetTrack> track = std::make_shared<AVAssetTrack>();
        // The source's number may be wider than 32 bits; larger ones are capped at INT32_MAX
        // instead of wrapping to a negative ID.
        track->trackID = int32_t(std::min<uint64_t>(source.number, INT32_MAX));
        // The index in the media's own table, not in m_Tracks, which leaves out other kinds of
        // track. RunAudio uses it to find the track and its decoded samples.
        track->mediaTrack = i;
        track->languageCode = source.language == "und" ? std::string() : source.language;
        track->timeRange = CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(duration, 1000));
        track->naturalTimeScale = 1000;
        if (source.kind == media::Track::kVideo)
        {
            track->mediaType = AVMediaTypeVideo;
            // Just the video track the media itself selects can be playable; further video tracks
            // are listed but marked as not playable.
            track->playable = &source == m_Media->GetVideoTrack() && m_Media->IsPlayable();
            track->naturalWidth = source.width;
            track->naturalHeight = source.height;
            // A frame period of 0.04 s gives 25 frames per second; an unknown period gives 0
            // instead of dividing by zero.
            track->nominalFrameRate = period > 0.0 ? float(1.0 / period) : 0.0f;
            // Average bits per second: 1000000 bytes over 10 s give 800000.
            track->estimatedDataRate = duration > 0.0 ? float(double(source.totalBytes) * 8.0 / duration) : 0.0f;
            CMFormatDescription description;
            description.mediaSubType = source.codecId == "V_VP8" ? FourCharCode("vp08") : 0;
            description.presentationWidth = source.displayWidth;
            description.presentationHeight = source.displayHeight;
            track->formatDescriptions.push_back(description);
        }
        else if (source.kind == media::Track::kAudio)
        {
            track->mediaType = AVMediaTypeAudio;
            track->playable = source.channels > 0;
            // Without channels there is no format description. Such a track is not playable
            // either, and RunAudio relies on that when it takes the first description unchecked.
            if (source.channels > 0)
            {
                CMFormatDescription description;
                description.mediaSubType = FourCharCode("vorb");
                std::shared_ptr<AudioFormatListItem> format = std::make_shared<AudioFormatListItem>();
                format->mASBD.mSampleRate = source.sampleRate;
                format->mASBD.mFormatID = FourCharCode("lpcm");
                format->mASBD.mFormatFlags = 1 | 32; // float, non-interleaved
                // Non-interleaved audio has one buffer per channel, so a frame is one 4-byte float
                // whatever the channel count.
                format->mASBD.mBytesPerPacket = 4;
                format->mASBD.mFramesPerPacket = 1;
                format->mASBD.mBytesPerFrame = 4;
                format->mASBD.mChannelsPerFrame = source.channels;
                format->mASBD.mBitsPerChannel = 32;
                format->mChannelLayoutTag = (100u << 16) | source.channels;
                description.richestDecodableFormat = format;
                track->formatDescriptions.push_back(description);
            }
        }
        else
            continue;
        m_Tracks.push_back(track);
    }
}

bool AVURLAsset::IsPlayable() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Media != nullptr && m_Media->IsPlayable();
}

CMTime AVURLAsset::GetDuration() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Media != nullptr ? CMTimeMakeWithSeconds(m_Media->GetDurationSeconds(), 1000) : kCMTimeZero;
}

std::vector<AVAssetTrackRef> AVURLAsset::GetTracks() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Tracks;
}

std::shared_ptr<const media::Media> AVURLAsset::GetMedia() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Media;
}

// Holds a single source: a second insert replaces the first and resets the scaling. The duration
// has to be numeric, because the compression is computed from it.
bool AVMutableComposition::InsertTimeRange(CMTimeRange range, const std::shared_ptr<const AVURLAsset>& asset, CMTime)
{
    if (asset == nullptr || !CMTimeIsNumeric(range.duration))
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Asset = asset;
    m_SourceSeconds = CMTimeGetSeconds(range.duration);
    m_ScaledSeconds = m_SourceSeconds;
    return true;
}

void AVMutableComposition::ScaleTimeRange(CMTimeRange, CMTime duration)
{
    const double seconds = CMTimeGetSeconds(duration);
    std::lock_guard<std::mutex> lock(m_Lock);
    // Infinite, invalid, zero and negative durations leave the old scaling in place, so
    // GetTimeCompression does not divide by them.
    if (std::isfinite(seconds) && seconds > 0.0)
        m_ScaledSeconds = seconds;
}

CMTime AVMutableComposition::GetDuration() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return CMTimeMakeWithSeconds(m_ScaledSeconds, kItemTimeScale);
}

std::vector<AVAssetTrackRef> AVMutableComposition::GetTracks() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Asset != nullptr ? m_Asset->GetTracks() : std::vector<AVAssetTrackRef>();
}

std::shared_ptr<const AVURLAsset> AVMutableComposition::GetSourceAsset() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Asset;
}

// Media seconds per item second. A 10 s source scaled to 5 s gives 2, so item time 3 s shows media
// time 6 s. Without usable lengths it is 1, which leaves times unchanged.
double AVMutableComposition::GetTimeCompression() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ScaledSeconds > 0.0 && m_SourceSeconds > 0.0 ? m_SourceSeconds / m_ScaledSeconds : 1.0;
}

// ---- taps ----

int MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t, MTAudioProcessingTapRef* tapOut)
{
    // The process callback is required because Process calls it without a null test; the other
    // callbacks are optional.
    if (tapOut == nullptr || callbacks.process == nullptr)
        return -50;
    MTAudioProcessingTapRef tap(new MTAudioProcessingTap());
    tap->m_Callbacks = callbacks;
    // Lets the client set the tap's storage, which its later callbacks get back through
    // MTAudioProcessingTapGetStorage.
    if (callbacks.init != nullptr)
        callbacks.init(tap.get(), callbacks.clientInfo, &tap->m_Storage);
    *tapOut = tap;
    return 0;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTap* tap)
{
    return tap != nullptr ? tap->m_Storage : nullptr;
}

// Pulls source audio into the list from within a process callback. m_Source is set just for the
// duration of Process, so a call at another time is refused.
int MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTap* tap, long numberFrames, AudioBufferList* list,
                                       MTAudioProcessingTapFlags* flagsOut, CMTimeRange* timeRangeOut, long* framesOut)
{
    if (tap == nullptr || tap->m_Source == nullptr || list == nullptr)
        return -50;
    CMTimeRange range = CMTimeRangeMake(kCMTimeInvalid, kCMTimeInvalid);
    const long got = (*tap->m_Source)(numberFrames, *list, range);
    if (flagsOut != nullptr)
        *flagsOut = 0;
    if (timeRangeOut != nullptr)
        *timeRangeOut = range;
    if (framesOut != nullptr)
        *framesOut = got;
    return got >= 0 ? 0 : -50;
}

MTAudioProcessingTap::~MTAudioProcessingTap()
{
    // Runs when the last reference goes, while the storage pointer is still readable, so the
    // client can free what init made.
    if (m_Callbacks.finalize != nullptr)
        m_Callbacks.finalize(this);
}

void MTAudioProcessingTap::Prepare(long maxFrames, const AudioStreamBasicDescription& format)
{
    m_Prepared = true;
    if (m_Callbacks.prepare != nullptr)
        m_Callbacks.prepare(this, maxFrames, &format);
}

// Lends the tap a source to pull from for one call. The pointer refers to this function's own
// parameter and is cleared before returning. A callback that reports no frame count yields 0
// frames.
void MTAudioProcessingTap::Process(long frames, AudioBufferList& list, SourceAudio source, long* framesOut)
{
    m_Source = &source;
    long out = 0;
    MTAudioProcessingTapFlags flags = 0;
    m_Callbacks.process(this, frames, 0, &list, &out, &flags);
    m_Source = nullptr;
    if (framesOut != nullptr)
        *framesOut = out;
}

void PostAudioSessionRouteChange(int reason)
{
    // Posted from a background queue, so observers do not run inside the caller's stack.
    DispatchQueue::Global(DispatchPriority::kDefault).Async([reason] {
        Notification notification;
        notification.name = AVAudioSessionRouteChangeNotification;
        notification.userInfo[AVAudioSessionRouteChangeReasonKey] = std::to_string(reason);
        NotificationCenter::Default().Post(notification);
    });
}

// ---- video output ----

std::shared_ptr<AVPlayerItemVideoOutput> AVPlayerItemVideoOutput::Create(const Attributes& attributes)
{
    if (attributes.pixelFormatType != kCVPixelFormatType_32BGRA)
        return nullptr;
    return std::shared_ptr<AVPlayerItemVideoOutput>(new AVPlayerItemVideoOutput());
}

AVPlayerItemVideoOutput::~AVPlayerItemVideoOutput() = default;

// Binds the output to the media loaded at this moment. With null media there is no decoder, and
// the two frame calls answer with no frame.
void AVPlayerItemVideoOutput::Attach(std::shared_ptr<const media::Media> media, std::shared_ptr<const AVAsset> timeline)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Media = std::move(media);
    m_Timeline = std::move(timeline);
    m_Decoder = m_Media != nullptr ? std::make_unique<media::VideoDecoder>(m_Media) : nullptr;
    // No frame has the index -1, so frame 0 counts as new after each attach.
    m_LastCopied = -1;
}

bool AVPlayerItemVideoOutput::HasNewPixelBufferForItemTime(CMTime itemTime)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Decoder == nullptr || !CMTimeIsNumeric(itemTime))
        return false;
    // Item time becomes media time before the lookup: at compression 2, item time 1.5 s asks for
    // the frame at 3 s. A frame is new if it differs from the last one copied, so going backwards
    // counts as well.
    const int64_t frame = m_Decoder->FrameAt(CMTimeGetSeconds(itemTime) * m_Timeline->GetTimeCompression());
    return frame >= 0 && frame != m_LastCopied;
}

CVPixelBufferRef AVPlayerItemVideoOutput::CopyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Decoder == nullptr || !CMTimeIsNumeric(itemTime))
        return nullptr;
    const double compression = m_Timeline->GetTimeCompression();
    const int64_t frame = m_Decoder->FrameAt(CMTimeGetSeconds(itemTime) * compression);
    if (frame < 0)
        return nullptr;
    std::shared_ptr<CVPixelBuffer> buffer = std::make_shared<CVPixelBuffer>();
    if (!m_Decoder->Decode(frame, buffer->pixels, buffer->width, buffer->height))
        return nullptr;
    ++m_Decoded;
    buffer->pixelFormat = kCVPixelFormatType_32BGRA;
    buffer->bytesPerRow = size_t(buffer->width) * 4;
    // Recorded after a successful decode; a frame that failed to decode is still reported as new.
    m_LastCopied = frame;
    if (displayTime != nullptr)
    {
        // Reports the frame's own start, converted back to item time: a frame stamped 4 s at
        // compression 2 is shown at 2 s, even if the caller asked for 2.01 s.
        const media::Track* track = m_Media->GetVideoTrack();
        *displayTime = CMTimeMakeWithSeconds(double(track->packets[size_t(frame)].timeNs) * 1e-9 / compression,
                                             kItemTimeScale);
    }
    return buffer;
}

uint64_t AVPlayerItemVideoOutput::GetDecodedCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Decoded;
}

// ---- items ----

std::shared_ptr<AVPlayerItem> AVPlayerItem::Create(const std::shared_ptr<AVAsset>& asset)
{
    if (asset == nullptr)
        return nullptr;
    return std::shared_ptr<AVPlayerItem>(new AVPlayerItem(asset));
}

// Takes the track list as it is now. Tracks that the asset gains from a later load do not appear
// in this item.
AVPlayerItem::AVPlayerItem(std::shared_ptr<AVAsset> asset) : m_Asset(std::move(asset))
{
    for (const AVAssetTrackRef& track : m_Asset->GetTracks())
    {
        std::shared_ptr<AVPlayerItemTrack> itemTrack = std::make_shared<AVPlayerItemTrack>();
        itemTrack->assetTrack = track;
        m_Tracks.push_back(itemTrack);
    }
}

Error AVPlayerItem::GetError() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Error;
}

// Registers first and calls the observer afterwards, so a status change in between is still
// delivered. The call is made outside the lock, which lets the observer use the item.
uint64_t AVPlayerItem::AddStatusObserver(StatusObserver observer, bool initial)
{
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        token = m_NextObserver++;
        m_Observers[token] = observer;
    }
    if (initial)
        observer(*this);
    return token;
}

void AVPlayerItem::RemoveStatusObserver(uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Observers.erase(token);
}

void AVPlayerItem::SetAudioMix(AVAudioMixRef mix)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Mix = std::move(mix);
}

AVAudioMixRef AVPlayerItem::GetAudioMix() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Mix;
}

void AVPlayerItem::SetAudioTimePitchAlgorithm(const std::string& algorithm)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PitchAlgorithm = algorithm;
}

std::string AVPlayerItem::GetAudioTimePitchAlgorithm() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PitchAlgorithm;
}

void AVPlayerItem::AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    if (output == nullptr)
        return;
    // Only the media present now is attached; before the asset's keys have loaded it is null and
    // the output gives no frames.
    std::shared_ptr<const AVURLAsset> source = m_Asset->GetSourceAsset();
    output->Attach(source != nullptr ? source->GetMedia() : nullptr, m_Asset);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Outputs.push_back(output);
}

void AVPlayerItem::RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
}

size_t AVPlayerItem::GetOutputCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Outputs.size();
}

double AVPlayerItem::Compression() const
{
    return m_Asset->GetTimeCompression();
}

double AVPlayerItem::FramePeriodSeconds() const
{
    std::shared_ptr<const AVURLAsset> source = m_Asset->GetSourceAsset();
    std::shared_ptr<const media::Media> media = source != nullptr ? source->GetMedia() : nullptr;
    return media != nullptr ? media->GetFramePeriod() : 0.0;
}

bool AVPlayerItem::CanStepForward() const
{
    return GetStatus() == AVPlayerItemStatus::kReadyToPlay && FramePeriodSeconds() > 0.0;
}

// Moves by whole frame periods in media time: three frames at 0.04 s add 0.12 s, and a negative
// count goes back but not below 0. The time played since the last update is added first, so a step
// during playback starts from the current position.
void AVPlayerItem::StepByCount(int count)
{
    if (!CanStepForward())
        return;
    const double step = FramePeriodSeconds() * count;
    const double end = CMTimeGetSeconds(GetDuration()) * Compression();
    std::lock_guard<std::mutex> lock(m_TimeLock);
    const double now = avtest::Now();
    m_MediaPosition = std::clamp(m_MediaPosition + (now - m_PositionClock) * m_MediaRate + step, 0.0, end);
    m_PositionClock = now;
    // Audio resumes from the new position, so the next render pass does not play the stretch that
    // was stepped over.
    m_AudioMediaTime = m_MediaPosition;
}

// The position is computed on demand: stored position + (now - its clock) * rate, kept inside the
// source. With 3 s stored at clock 10 and media rate 2, clock 11 gives 5 s of media, or 2.5 s of
// item time at compression 2.
double AVPlayerItem::ItemSeconds() const
{
    const double end = CMTimeGetSeconds(m_Asset->GetSourceAsset() != nullptr ? m_Asset->GetSourceAsset()->GetDuration()
                                                                              : kCMTimeZero);
    std::lock_guard<std::mutex> lock(m_TimeLock);
    const double media = std::clamp(m_MediaPosition + (avtest::Now() - m_PositionClock) * m_MediaRate, 0.0,
                                    std::isfinite(end) ? std::max(end, 0.0) : 0.0);
    return media / Compression();
}

CMTime AVPlayerItem::GetCurrentTime() const
{
    return CMTimeMakeWithSeconds(ItemSeconds(), kItemTimeScale);
}

// Invalid until the item is ready. SetUnknownDurations forces the same answer for a ready item.
CMTime AVPlayerItem::GetDuration() const
{
    if (GetStatus() != AVPlayerItemStatus::kReadyToPlay || g_UnknownDurations.load())
        return kCMTimeInvalid;
    return m_Asset->GetDuration();
}

void AVPlayerItem::PostStall()
{
    // The block's reference keeps the item alive while the notification carries its bare address.
    std::shared_ptr<AVPlayerItem> self = shared_from_this();
    DispatchQueue::Global(DispatchPriority::kDefault).Async([self] {
        Notification notification;
        notification.name = AVPlayerItemPlaybackStalledNotification;
        notification.object = self.get();
        NotificationCenter::Default().Post(notification);
    });
}

// Decides the item's status once, on a background queue; attaching it again changes nothing. The
// asset has to be loaded by then, or the item fails for good as not decodable.
void AVPlayerItem::Attach()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Attached)
            return;
        m_Attached = true;
    }
    std::shared_ptr<AVPlayerItem> self = shared_from_this();
    DispatchQueue::Global(DispatchPriority::kDefault).Async([self] {
        std::string failure;
        {
            std::lock_guard<std::mutex> lock(g_HookLock);
            failure = g_ItemFailure;
        }
        std::shared_ptr<const AVURLAsset> source = self->m_Asset->GetSourceAsset();
        // A failure set by a test wins over the real state of the asset.
        if (!failure.empty())
            self->SetStatus(AVPlayerItemStatus::kFailed, failure);
        else if (source == nullptr || !source->IsPlayable())
            self->SetStatus(AVPlayerItemStatus::kFailed, "Cannot Decode");
        else
            self->SetStatus(AVPlayerItemStatus::kReadyToPlay, std::string());
    });
}

void AVPlayerItem::SetStatus(AVPlayerItemStatus status, const std::string& error)
{
    std::vector<StatusObserver> observers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Stored before the status, so an observer or reader that sees kFailed finds the error
        // already in place.
        if (!error.empty())
            m_Error = Error{-11829, error, {}};
        m_Status.store(status);
        // The observers are copied and called after the lock is released, so they can read the
        // item or remove themselves. One removed in the meantime by another thread may still get
        // this call.
        for (const auto& entry : m_Observers)
            observers.push_back(entry.second);
    }
    for (const StatusObserver& observer : observers)
        observer(*this);
}

// ---- players ----

struct AVPlayer::RenderState
{
    // Shared by the player and its thread, so it outlives whichever goes first. `lock` guards the
    // counters and the stop flag.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    // Passes asked for and passes delivered, as running numbers. WaitForRenderPass compares them
    // to find out whether its own request was served.
    uint64_t requested = 0;
    uint64_t served = 0;
    bool stopping = false;
    std::thread thread;
};

std::shared_ptr<AVPlayer> AVPlayer::Create(const std::shared_ptr<AVPlayerItem>& item)
{
    if (item == nullptr)
        return nullptr;
    std::shared_ptr<AVPlayer> player(new AVPlayer());
    player->m_Render = std::make_shared<RenderState>();
    player->ReplaceCurrentItemWithPlayerItem(item);
    // The thread holds the player weakly, since a strong reference would keep it alive for ever.
    // It takes a strong one just for the length of a pass.
    std::weak_ptr<AVPlayer> weak = player;
    std::shared_ptr<RenderState> state = player->m_Render;
    state->thread = std::thread([weak, state] {
        std::unique_lock<std::mutex> lock(state->lock);
        while (!state->stopping)
        {
            // A pass runs about every 10 ms without being asked, and at once when one is
            // requested.
            state->wake.wait_for(lock, std::chrono::milliseconds(10),
                                 [&] { return state->stopping || state->requested > state->served; });
            if (state->stopping)
                break;
            // Noted before the pass starts. A request that arrives during the pass gets a higher
            // number and waits for the next one.
            const uint64_t serving = state->requested;
            // Released for the pass so that others can queue requests. It also has to be free when
            // the strong reference is dropped, because that may run ~AVPlayer here, which takes
            // the same lock.
            lock.unlock();
            {
                std::shared_ptr<AVPlayer> player = weak.lock();
                if (player != nullptr)
                    player->RenderPass();
            }
            lock.lock();
            state->served = std::max(state->served, serving);
            state->done.notify_all();
        }
        state->done.notify_all();
    });
    return player;
}

AVPlayer::~AVPlayer()
{
    {
        std::lock_guard<std::mutex> lock(m_Render->lock);
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        m_Render->stopping = true;
    }
    m_Render->wake.notify_all();
    // The render thread may hold the last reference; it then ends by itself.
    if (m_Render->thread.get_id() == std::this_thread::get_id())
        m_Render->thread.detach();
    else if (m_Render->thread.joinable())
        m_Render->thread.join();
}

float AVPlayer::GetRate() const
{
    return m_Rate.load();
}

// Stores the rate and, if there is an item, settles its position under the old rate before
// switching to the new one.
void AVPlayer::SetRate(float rate)
{
    std::shared_ptr<AVPlayerItem> item = GetCurrentItem();
    m_Rate.store(rate);
    if (item == nullptr)
        return;
    const double compression = item->Compression();
    const double end = CMTimeGetSeconds(item->m_Asset->GetSourceAsset() != nullptr
                                            ? item->m_Asset->GetSourceAsset()->GetDuration()
                                            : kCMTimeZero);
    std::lock_guard<std::mutex> lock(item->m_TimeLock);
    const double now = avtest::Now();
    // Playing at rate 1 from 3 s at clock 10, a change at clock 12 stores 5 s at clock 12. Without
    // this step the new rate would apply to the two seconds already played.
    item->m_MediaPosition = std::clamp(item->m_MediaPosition + (now - item->m_PositionClock) * item->m_MediaRate, 0.0,
                                       std::isfinite(end) ? std::max(end, 0.0) : 0.0);
    item->m_PositionClock = now;
    // In media seconds per real second: rate 1 on an item compressed by 2 runs the media at 2.
    item->m_MediaRate = double(rate) * compression;
}

void AVPlayer::GetLastSeekTolerances(CMTime& before, CMTime& after) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    before = m_LastToleranceBefore;
    after = m_LastToleranceAfter;
}

// Queues the move and returns. The tolerances are recorded for GetLastSeekTolerances, while the
// position goes to the requested time itself, clamped to the source.
void AVPlayer::SeekToTime(CMTime time, CMTime before, CMTime after, std::function<void(bool)> completion)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LastToleranceBefore = before;
        m_LastToleranceAfter = after;
    }
    // Numbers each seek so that a newer one replaces those still waiting: if seek 6 is issued
    // before the block of seek 5 runs, seek 5 does nothing and completes with false.
    const uint64_t generation = ++m_SeekGeneration;
    std::shared_ptr<AVPlayer> self = shared_from_this();
    DispatchQueue::Global(DispatchPriority::kDefault).Async([self, generation, time, completion] {
        std::shared_ptr<AVPlayerItem> item = self->GetCurrentItem();
        bool finished = false;
        if (item != nullptr && generation == self->m_SeekGeneration.load() && CMTimeIsNumeric(time))
        {
            const double compression = item->Compression();
            std::shared_ptr<const AVURLAsset> source = item->m_Asset->GetSourceAsset();
            const double end = source != nullptr ? CMTimeGetSeconds(source->GetDuration()) : 0.0;
            std::lock_guard<std::mutex> lock(item->m_TimeLock);
            item->m_MediaPosition = std::clamp(CMTimeGetSeconds(time) * compression, 0.0, std::max(end, 0.0));
            item->m_PositionClock = avtest::Now();
            // Brings the audio along, so the next pass does not render the jump as sound.
            item->m_AudioMediaTime = item->m_MediaPosition;
            // Lets the end be reported again after seeking away from it.
            item->m_EndPosted = false;
            finished = true;
        }
        // Called once for each seek, with false if it was replaced, had no item or got a time that
        // is not numeric. The time lock is already released, so the callback can read the
        // position.
        if (completion)
            completion(finished);
    });
}

CMTime AVPlayer::GetCurrentTime() const
{
    std::shared_ptr<AVPlayerItem> item = GetCurrentItem();
    return item != nullptr ? item->GetCurrentTime() : kCMTimeZero;
}

std::shared_ptr<AVPlayerItem> AVPlayer::GetCurrentItem() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Item;
}

void AVPlayer::ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    std::vector<CurrentItemObserver> observers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Item = item;
        // Copied under the lock and called after it, so an observer may call back into the player.
        // The item is attached before they run.
        for (const auto& entry : m_Observers)
            observers.push_back(entry.second);
    }
    if (item != nullptr)
        item->Attach();
    for (const CurrentItemObserver& observer : observers)
        observer(item);
}

uint64_t AVPlayer::AddCurrentItemObserver(CurrentItemObserver observer, bool initial)
{
    uint64_t token = 0;
    std::shared_ptr<AVPlayerItem> item;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        token = m_NextObserver++;
        m_Observers[token] = observer;
        // Read under the same lock as the registration, so a replacement is either in this value
        // or delivered to the new observer.
        item = m_Item;
    }
    if (initial)
        observer(item);
    return token;
}

void AVPlayer::RemoveCurrentItemObserver(uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Observers.erase(token);
}

// Blocks until a pass that began after this call has ended: with pass 3 under way, the request
// gets number 4 and waits for that one. A tap callback must not call it, since the render thread
// would then wait for itself.
void AVPlayer::WaitForRenderPass()
{
    std::unique_lock<std::mutex> lock(m_Render->lock);
    const uint64_t target = ++m_Render->requested;
    m_Render->wake.notify_all();
    m_Render->done.wait(lock, [&] { return m_Render->served >= target || m_Render->stopping; });
}

// The volume from the first matching parameters that carry one, otherwise full volume. RunAudio
// just tests it against zero.
float AVPlayer::EffectiveVolume(const AVAudioMixRef& mix, int32_t trackID)
{
    if (mix == nullptr)
        return 1.0f;
    for (const AVAudioMixInputParametersRef& parameters : mix->inputParameters)
        if (parameters->trackID == trackID && parameters->hasVolume)
            return parameters->volume;
    return 1.0f;
}

void AVPlayer::RenderPass()
{
    std::shared_ptr<AVPlayerItem> item = GetCurrentItem();
    const double now = avtest::Now();
    // Real time since the last pass: 0 on the first, and at most 2 s, so a long gap does not
    // produce a flood of audio. A clock that runs backwards also counts as 0.
    const double elapsed = m_LastRenderClock < 0.0 ? 0.0 : std::clamp(now - m_LastRenderClock, 0.0, 2.0);
    m_LastRenderClock = now;
    if (item == nullptr || item->GetStatus() != AVPlayerItemStatus::kReadyToPlay)
        return;

    std::shared_ptr<const AVURLAsset> source = item->m_Asset->GetSourceAsset();
    const double end = source != nullptr ? CMTimeGetSeconds(source->GetDuration()) : 0.0;
    double media = 0.0, from = 0.0, mediaRate = 0.0;
    bool reachedEnd = false;
    {
        // Position, clock and rate are read together, since a seek or rate change between them
        // would give a position that did not exist. The same step claims the stretch from the last
        // audio time to now for this pass.
        std::lock_guard<std::mutex> lock(item->m_TimeLock);
        media = std::clamp(item->m_MediaPosition + (now - item->m_PositionClock) * item->m_MediaRate, 0.0,
                           std::max(end, 0.0));
        mediaRate = item->m_MediaRate;
        from = item->m_AudioMediaTime;
        item->m_AudioMediaTime = media;
        // Reported once, when forward playback reaches the end. The flag keeps later passes at the
        // end quiet until a seek clears it.
        if (mediaRate > 0.0 && media >= end && !item->m_EndPosted)
        {
            item->m_EndPosted = true;
            reachedEnd = true;
        }
    }
    // A paused item still goes through RunAudio with no time to render, which decodes its tracks
    // and prepares its taps before playback starts.
    if (mediaRate != 0.0)
        RunAudio(*item, from, media, elapsed);
    else
        RunAudio(*item, media, media, 0.0);
    if (reachedEnd)
    {
        // Runs after the time lock is released, because SetRate takes it. Pausing before the
        // notification means that a rate set by its handler is not overwritten.
        if (GetActionAtItemEnd() == AVPlayerActionAtItemEnd::kPause)
            SetRate(0.0f);
        Notification notification;
        notification.name = AVPlayerItemDidPlayToEndTimeNotification;
        notification.object = item.get();
        NotificationCenter::Default().Post(notification);
    }
}

// Renders the media stretch from `fromMedia` to `toMedia` into as many output frames as
// `realSeconds` holds, for each enabled and playable audio track, passing them through the track's
// tap if the mix has one.
void AVPlayer::RunAudio(AVPlayerItem& item, double fromMedia, double toMedia, double realSeconds)
{
    std::shared_ptr<const AVURLAsset> source = item.m_Asset->GetSourceAsset();
    std::shared_ptr<const media::Media> mediaData = source != nullptr ? source->GetMedia() : nullptr;
    if (mediaData == nullptr)
        return;
    // The decoded tracks belong to one media; when the item brings another, the cache is emptied
    // and sized to its track table.
    if (m_AudioMedia != mediaData)
    {
        m_AudioMedia = mediaData;
        m_Audio.assign(mediaData->GetTracks().size(), nullptr);
    }
    const AVAudioMixRef mix = item.GetAudioMix();
    const double compression = item.Compression();
    for (const std::shared_ptr<AVPlayerItemTrack>& itemTrack : item.GetTracks())
    {
        const AVAssetTrackRef& track = itemTrack->assetTrack;
        if (track->mediaType != AVMediaTypeAudio || !track->playable || !itemTrack->enabled.load())
            continue;
        std::shared_ptr<media::DecodedAudio>& audio = m_Audio[track->mediaTrack];
        // Decoded whole on first use. The entry stays even if decoding gave nothing, so the work
        // is not repeated on each pass; the test below then skips the track.
        if (audio == nullptr)
        {
            audio = std::make_shared<media::DecodedAudio>();
            media::DecodeVorbisTrack(*mediaData, mediaData->GetTracks()[track->mediaTrack], *audio);
        }
        if (audio->channels == 0 || audio->sampleRate == 0)
            continue;
        MTAudioProcessingTapRef tap;
        if (mix != nullptr)
            for (const AVAudioMixInputParametersRef& parameters : mix->inputParameters)
                if (parameters->trackID == track->trackID)
                    tap = parameters->audioTapProcessor;
        // Prepare is called once per tap and before its first Process, so a client can allocate
        // its buffers there.
        if (tap != nullptr && !tap->IsPrepared())
        {
            AudioStreamBasicDescription format = track->formatDescriptions.front().richestDecodableFormat->mASBD;
            tap->Prepare(kTapMaxFrames, format);
        }
        if (realSeconds <= 0.0)
            continue;
        // The count is cut to whole frames: 0.0101 s at 48000 Hz is 484.8, so 484 are rendered and
        // the 0.8 is stored for the next count.
        const double exact = realSeconds * audio->sampleRate + m_AudioFrameCarry;
        long frames = long(exact);
        // Source frames per output frame. For 0.01 s at 48000 Hz and media rate 2, 480 output
        // frames cover 960 source frames, so the step is 2; backwards it is negative. The lower
        // bound of 1 avoids dividing by zero frames.
        const double step = (toMedia - fromMedia) * audio->sampleRate / std::max(1.0, double(frames));
        double position = fromMedia * audio->sampleRate;
        std::vector<std::vector<float>> channels(audio->channels, std::vector<float>(size_t(kTapMaxFrames)));
        while (frames > 0)
        {
            // Two seconds at 48000 Hz are 96000 frames, rendered as 23 chunks of 4096 and one of
            // 1792.
            const long chunk = std::min(frames, kTapMaxFrames);
            const double chunkStart = position;
            MTAudioProcessingTap::SourceAudio fetch = [&](long wanted, AudioBufferList& list, CMTimeRange& range) {
                // A tap may ask for fewer frames than the chunk, but does not get more, because
                // the buffers are filled for this chunk.
                const long n = std::min(wanted, chunk);
                const size_t total = audio->FrameCount();
                for (uint32_t c = 0; c < list.mNumberBuffers && c < audio->channels; ++c)
                {
                    float* out = static_cast<float*>(list.mBuffers[c].mData);
                    for (long j = 0; j < n; ++j)
                    {
                        const double at = chunkStart + double(j) * step;
                        // A position before the start is mapped to `total`, so it reads as silence
                        // like one past the end; converting a negative value to size_t would not
                        // be defined.
                        const size_t index = at < 0.0 ? total : size_t(at);
                        // The decoded samples are interleaved while the output is not: with two
                        // channels, frame 10 of channel 1 is at index 21.
                        out[j] = index < total ? audio->samples[index * audio->channels + c] : 0.0f;
                    }
                    list.mBuffers[c].mDataByteSize = uint32_t(n * 4);
                }
                // Reported in item time, so the media position is divided by the compression.
                range.start = CMTimeMakeWithSeconds(chunkStart / audio->sampleRate / compression, kItemTimeScale);
                range.duration = CMTimeMake(int64_t(double(n) * std::fabs(step) / compression), int32_t(audio->sampleRate));
                return n;
            };
            AudioBufferList list;
            list.mNumberBuffers = std::min<uint32_t>(audio->channels, 8);
            for (uint32_t c = 0; c < list.mNumberBuffers; ++c)
            {
                list.mBuffers[c].mNumberChannels = 1;
                list.mBuffers[c].mData = channels[c].data();
                list.mBuffers[c].mDataByteSize = uint32_t(chunk * 4);
            }
            // Without a tap the whole chunk counts as played; a tap overwrites this with the
            // number it reports.
            long played = chunk;
            if (tap != nullptr)
                tap->Process(chunk, list, fetch, &played);
            else
            {
                CMTimeRange range;
                fetch(chunk, list, range);
            }
            // A tap can keep the audio for itself by setting the first buffer's size to 0; those
            // frames, and those at volume 0, are not counted as direct output.
            if (list.mNumberBuffers > 0 && list.mBuffers[0].mDataByteSize > 0 &&
                EffectiveVolume(mix, track->trackID) > 0.0f)
                m_DirectFrames.fetch_add(uint64_t(played));
            position += double(chunk) * step;
            frames -= chunk;
        }
        m_AudioFrameCarry = exact - std::floor(exact);
    }
}
} // namespace ios

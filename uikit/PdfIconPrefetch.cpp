#include "uikit/PdfIconPrefetch.h"

#include "uikit/PdfIcon.h"
#include "uikit/PdfIconStore.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

constexpr int kMaxThreads = 4;
constexpr int kPagesPerIcon = 4;

using Key = std::tuple<QString, int, int>;
using Result = std::optional<QList<QImage>>;

// The results of the living prefetches; several may live at once (nested windows), the
// innermost one's results simply join the others.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<Key, std::vector<std::pair<const CPdfIconPrefetch*, Result>>>& Registry()
{
    static std::map<Key, std::vector<std::pair<const CPdfIconPrefetch*, Result>>> registry;
    return registry;
}

std::vector<Key> DistinctKeys(const std::vector<CPdfIconPrefetch::Request>& requests)
{
    std::vector<Key> keys;
    for (const CPdfIconPrefetch::Request& request : requests)
        if (!request.path.isEmpty() && request.width > 0 && request.height > 0)
            keys.emplace_back(request.path, request.width, request.height);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Every key: those the picture store holds read on this thread (a file read each), the others
// rendered on a few threads taking the next key in turn. Threads only for more than one
// rendering: after the first start every picture is stored, and starting threads to read a few
// small files costs more than the reads, the more so on a busy machine, where the caller waits
// for each thread to be given a processor.
std::vector<Result> RenderAll(const std::vector<Key>& keys)
{
    std::vector<Result> results(keys.size());
    std::vector<size_t> missing;
    for (size_t i = 0; i < keys.size(); ++i) {
        results[i] = CPdfIconStore::Find(std::get<0>(keys[i]), 0, kPagesPerIcon, std::get<1>(keys[i]),
                                         std::get<2>(keys[i]));
        if (!results[i])
            missing.push_back(i);
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t m = next++; m < missing.size(); m = next++) {
            const Key& key = keys[missing[m]];
            results[missing[m]] = LoadPdfIconPages(std::get<0>(key), std::get<1>(key), std::get<2>(key), kPagesPerIcon);
        }
    };
    const size_t threads =
        std::min<size_t>({size_t(kMaxThreads), std::max(1u, std::thread::hardware_concurrency()), missing.size()});
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return results;
}

}  // namespace

CPdfIconPrefetch::CPdfIconPrefetch(const std::vector<Request>& requests)
{
    const std::vector<Key> keys = DistinctKeys(requests);
    std::vector<Result> results = RenderAll(keys);
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    for (size_t i = 0; i < keys.size(); ++i)
        Registry()[keys[i]].emplace_back(this, std::move(results[i]));
}

CPdfIconPrefetch::~CPdfIconPrefetch()
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();) {
        auto& entries = it->second;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [this](const auto& e) { return e.first == this; }),
                      entries.end());
        it = entries.empty() ? registry.erase(it) : std::next(it);
    }
}

std::optional<Result> CPdfIconPrefetch::Take(const QString& path, int width, int height, int maxPages)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& registry = Registry();
    const auto found = registry.find(Key(path, width, height));
    if (found == registry.end() || maxPages > kPagesPerIcon)
        return std::nullopt;
    Result result = std::move(found->second.back().second);
    found->second.pop_back();
    if (found->second.empty())
        registry.erase(found);
    if (result && result->size() > maxPages)
        result->resize(std::max(0, maxPages));
    return std::optional<Result>(std::in_place, std::move(result));
}

size_t CPdfIconPrefetch::Waiting() const
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    size_t waiting = 0;
    for (const auto& [key, entries] : Registry())
        waiting +=
            size_t(std::count_if(entries.begin(), entries.end(), [this](const auto& e) { return e.first == this; }));
    return waiting;
}

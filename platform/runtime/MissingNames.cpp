/*
 * Keeps one process-wide record behind one mutex: an ordered list for reporting and two sets for
 * quick look-ups. A miss enters the list only when it is neither listed nor noted as probed, and
 * noting a probe also takes back an earlier miss. The readers return copies, so a caller holds no
 * reference into the shared state.
 */
#include "platform/runtime/MissingNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace wren {

namespace {

using Key = std::pair<std::wstring, std::wstring>;

struct Recorder {
    std::mutex lock;
    std::vector<MissingName> names;  // in the order first recorded
    std::set<Key> recorded;          // the same names, to find them
    std::set<Key> probes;
    std::size_t dropped = 0;
};

Recorder& TheRecorder()
{
    static Recorder* const recorder = new Recorder();  // outlives the libraries that record into it
    return *recorder;
}

}  // namespace

void RecordMissingName(const std::wstring& kind, const std::wstring& name)
{
    if (name.empty() || !StrictModeRequested()) return;
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    Key key{kind, name};
    // Tested before the limit, so a repeat of a kept name is not counted as dropped: with 10000
    // names kept, only a new one raises the count.
    if (recorder.probes.contains(key) || recorder.recorded.contains(key)) return;
    if (recorder.names.size() >= kMaxMissingNames) {
        ++recorder.dropped;
        return;
    }
    recorder.names.push_back({kind, name});
    recorder.recorded.insert(std::move(key));
}

void NoteProbedName(const std::wstring& kind, const std::wstring& name)
{
    if (name.empty() || !StrictModeRequested()) return;
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    Key key{kind, name};
    // The set tells whether the linear search of the list is needed; both lose the name, so they
    // stay in step.
    if (recorder.recorded.erase(key) != 0) std::erase(recorder.names, MissingName{kind, name});
    if (recorder.probes.size() < kMaxMissingNames) recorder.probes.insert(std::move(key));
}

std::vector<MissingName> RecordedMissingNames()
{
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    return recorder.names;
}

std::size_t DroppedMissingNames()
{
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    return recorder.dropped;
}

void ClearMissingNames()
{
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    recorder.names.clear();
    recorder.recorded.clear();
    recorder.probes.clear();
    recorder.dropped = 0;
}

bool StrictModeRequested()
{
    // Read anew at each call; only the exact value "1" counts, so "true" leaves strict mode off.
    const char* value = std::getenv("WREN_STRICT");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace wren

#include "platform/runtime/MissingNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace wren {

namespace {

struct Recorder {
    std::mutex lock;
    std::vector<MissingName> names;
    std::vector<MissingName> probes;
};

Recorder& TheRecorder()
{
    static Recorder* const recorder = new Recorder();  // outlives the libraries that record into it
    return *recorder;
}

}  // namespace

void RecordMissingName(const std::wstring& kind, const std::wstring& name)
{
    if (name.empty()) return;
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    MissingName missing{kind, name};
    if (std::find(recorder.probes.begin(), recorder.probes.end(), missing) != recorder.probes.end()) return;
    if (std::find(recorder.names.begin(), recorder.names.end(), missing) == recorder.names.end()) {
        recorder.names.push_back(std::move(missing));
    }
}

void NoteProbedName(const std::wstring& kind, const std::wstring& name)
{
    if (name.empty()) return;
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    MissingName probe{kind, name};
    std::erase(recorder.names, probe);
    if (std::find(recorder.probes.begin(), recorder.probes.end(), probe) == recorder.probes.end()) {
        recorder.probes.push_back(std::move(probe));
    }
}

std::vector<MissingName> RecordedMissingNames()
{
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    return recorder.names;
}

void ClearMissingNames()
{
    Recorder& recorder = TheRecorder();
    const std::lock_guard<std::mutex> guard(recorder.lock);
    recorder.names.clear();
    recorder.probes.clear();
}

bool StrictModeRequested()
{
    const char* value = std::getenv("WREN_STRICT");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace wren

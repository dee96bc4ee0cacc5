// Upload traffic: the requests a full upload sends to the simulated device against the distinct
// requests among them (command and data); a command that carries several items is needed once.

#include "bench/Bench.h"

#include "frame/Session.h"

#include <memory>

namespace wren::bench {

namespace {

constexpr char kUploadMeasure[] = "upload";

}  // namespace

bool MeasureUpload(const Options& options, Table& table)
{
    const BenchSession started = StartSession(options);
    if (!started.session) return false;
    frame::Session& session = *started.session;
    const double items = static_cast<double>(session.UploadList().size());
    for (int run = 0; run < options.runs; ++run) {
        DevSim::WrenSimulator& device = session.Device();
        device.ResetCounters();
        const auto start = Clock::now();
        if (session.Upload() != frame::Session::Transfer::Done) {
            std::fprintf(options.err, "wren-bench: the upload failed\n");
            return false;
        }
        const double wallMs = Microseconds(Clock::now() - start) / 1000;
        const double sent = static_cast<double>(device.RequestCount());
        const double distinct = static_cast<double>(device.DistinctRequestCount());
        table.Add(kUploadMeasure, "commands sent", "").samples.push_back(sent);
        table.Add(kUploadMeasure, "distinct commands needed", "").samples.push_back(distinct);
        Row& ratio = table.Add(kUploadMeasure, "sent vs needed", "ratio");
        ratio.samples.push_back(distinct == 0 ? 0 : sent / distinct);
        ratio.goal = Goal::Equal(1.0);
        table.Add(kUploadMeasure, "items uploaded", "").samples.push_back(items);
        table.Add(kUploadMeasure, "upload time", "ms").samples.push_back(wallMs);
    }
    return session.Release();
}

}  // namespace wren::bench

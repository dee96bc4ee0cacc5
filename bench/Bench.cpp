#include "bench/Bench.h"

#include "platform/windows/WinUser.h"

#include <malloc.h>
#include <unistd.h>
#include <fstream>

namespace wren::bench {

BenchSession StartSession(const Options& options)
{
    BenchSession started;
    started.devNull.reset(std::fopen("/dev/null", "w"));
    if (!started.devNull) return started;
    auto session = std::make_unique<frame::Session>(frame::SessionOptions{},
                                                    frame::FrameConsole{started.devNull.get(), options.err, true});
    if (!session->Start() || !session->Connect()) {
        std::fprintf(options.err, "wren-bench: the session against the simulated device did not start\n");
        return started;
    }
    started.session = std::move(session);
    return started;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (Clock::now() >= end) return false;
        // Wakes at once for a message.
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

void PumpFor(std::chrono::milliseconds time)
{
    (void)PumpUntil([] { return false; }, time);
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytes() { return mallinfo2().uordblks; }

}  // namespace wren::bench

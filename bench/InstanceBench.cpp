// Instances: DTM instances created by ProgID, initialised (InitNew, Environment, IDtm::InitNew)
// and released in one process, all of them on the one data folder. Time and resident memory per
// instance while they live; after each release the process must be back where it was: the same
// threads, and held memory (HeldBytes) that does not grow from one round to the next.

#include "bench/Bench.h"

#include "frame/ReferenceFrame.h"
#include "frame/Session.h"

#include "platform/activation/Activation.h"
#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/persist/Persist.h"

#include <malloc.h>

#include <memory>
#include <vector>

namespace wren::bench {

namespace {

constexpr char kInstancesMeasure[] = "instances";
constexpr wchar_t kProgId[] = L"DTMWrenRev1.DtmBO";
constexpr wchar_t kDeviceTypes[] =
    L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<fdt:BusCategories><fdt:BusCategory busCategory=\"036D1498-387B-11D4-86E1-00E0987270B9\"/>"
    L"</fdt:BusCategories></FDT>";
constexpr wchar_t kUserInformation[] =
    L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<FDTUserInformation projectName=\"wren-bench\" administrator=\"false\" oemService=\"false\" "
    L"userName=\"bench\" userLevel=\"Maintenance\"/></FDT>";
constexpr auto kReleaseLimit = std::chrono::seconds(120);
// Goals per instance for 100 instances and more (fewer are noise): creating and initialising one
// took 2 to 4 ms and about 200 KiB; each instance building a definition of its own for every item
// of its offline data set made that 10 ms and 900 KiB.
constexpr double kMostCreateUs = 5000;
constexpr double kMostResidentKiB = 300;

struct Instance {
    CComPtr<CComObject<frame::ReferenceFrame>> frame;
    CComPtr<IDtm> dtm;
};

// Resident memory once the heap has given back what it can.
std::size_t SettledResidentBytes()
{
    (void)malloc_trim(0);
    return ResidentBytes();
}

// Creates and initialises one instance; the step that failed, or null.
const char* Create(const CLSID& clsid, const std::wstring& schemas, std::FILE* devNull, int index, Instance& instance)
{
    instance.frame = MakeComObject<frame::ReferenceFrame>();
    if (!instance.frame) return "the frame";
    instance.frame->SetConsole({devNull, devNull, true});
    instance.frame->SetSchemaPath(schemas);
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDtm,
                                reinterpret_cast<void**>(&instance.dtm)))) {
        return "CoCreateInstance";
    }
    CComQIPtr<IPersistStreamInit> persist(instance.dtm.p);
    if (!persist || FAILED(persist->InitNew())) return "IPersistStreamInit::InitNew";
    VARIANT_BOOL done = VARIANT_FALSE;
    const std::wstring tag = L"wren-" + std::to_wstring(index);
    if (FAILED(
            instance.dtm->Environment(CComBSTR(tag.c_str()), static_cast<IFdtContainer*>(instance.frame.p), &done)) ||
        done == VARIANT_FALSE) {
        return "Environment";
    }
    done = VARIANT_FALSE;
    if (FAILED(instance.dtm->InitNew(CComBSTR(kDeviceTypes), &done)) || done == VARIANT_FALSE) return "IDtm::InitNew";
    done = VARIANT_FALSE;
    if (FAILED(instance.dtm->Config(CComBSTR(kUserInformation), &done)) || done == VARIANT_FALSE) return "Config";
    return nullptr;
}

// Releases every instance (those half made too); false when one did not release cleanly.
bool ReleaseAll(std::vector<Instance>& instances)
{
    bool released = true;
    std::vector<const Instance*> preparing;
    for (Instance& instance : instances) {
        if (!instance.dtm) continue;
        VARIANT_BOOL done = VARIANT_FALSE;
        if (FAILED(instance.dtm->PrepareToRelease(&done)) || done == VARIANT_FALSE) {
            released = false;
        } else {
            preparing.push_back(&instance);
        }
    }
    released = PumpUntil(
                   [&] {
                       for (const Instance* instance : preparing) {
                           if (!instance->frame->State().preparedToRelease) return false;
                       }
                       return true;
                   },
                   kReleaseLimit) &&
               released;
    instances.clear();
    return released;
}

// Lets what the workers posted on their way out arrive.
void Settle() { PumpFor(std::chrono::milliseconds(50)); }

}  // namespace

bool MeasureInstances(const Options& options, const std::wstring& dataFolder, Table& table)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kProgId, &clsid))) {
        std::fprintf(options.err, "wren-bench: %ls is not registered\n", kProgId);
        return false;
    }
    std::FILE* devNull = std::fopen("/dev/null", "w");
    if (devNull == nullptr) return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closeDevNull(devNull, &std::fclose);
    const std::wstring schemas = dataFolder + L"schemas/";

    // One round first: the libraries loaded, their one-time set-up done.
    {
        std::vector<Instance> warm(1);
        if (const char* failed = Create(clsid, schemas, devNull, 0, warm[0])) {
            std::fprintf(options.err, "wren-bench: a DTM instance cannot be created: %s failed\n", failed);
            (void)ReleaseAll(warm);
            return false;
        }
        const bool released = ReleaseAll(warm);
        Settle();
        if (!released) {
            std::fprintf(options.err, "wren-bench: a DTM instance cannot be released\n");
            return false;
        }
    }
    // The frame's thread frees much of what the instances allocated; its cache of freed blocks would
    // otherwise fill over the first rounds and count as held.
    FillThreadCache();
    const std::size_t threadsBefore = frame::ProcessThreadCount();
    for (const int count : options.instanceCounts) {
        const std::string prefix = std::to_string(count) + (count == 1 ? " instance: " : " instances: ");
        std::size_t firstAfter = 0;
        std::size_t firstHeap = 0;
        std::size_t firstHeld = 0;
        for (int run = 0; run < options.runs; ++run) {
            const std::size_t before = SettledResidentBytes();
            std::vector<Instance> instances(static_cast<std::size_t>(count));
            auto start = Clock::now();
            for (int i = 0; i < count; ++i) {
                if (const char* failed = Create(clsid, schemas, devNull, i, instances[static_cast<std::size_t>(i)])) {
                    std::fprintf(options.err, "wren-bench: instance %d of %d cannot be created: %s failed\n", i + 1,
                                 count, failed);
                    (void)ReleaseAll(instances);
                    return false;
                }
            }
            const double createUs = Microseconds(Clock::now() - start) / count;
            const std::size_t living = SettledResidentBytes();
            start = Clock::now();
            const bool released = ReleaseAll(instances);
            const double releaseUs = Microseconds(Clock::now() - start) / count;
            Settle();
            if (!released) {
                std::fprintf(options.err, "wren-bench: %d instances were not all released\n", count);
                return false;
            }
            const std::size_t after = SettledResidentBytes();
            const std::size_t heap = HeapBytes();
            const std::size_t held = HeldBytes();
            if (run == 0) {
                firstAfter = after;
                firstHeap = heap;
                firstHeld = held;
            }

            Row& create = table.Add(kInstancesMeasure, prefix + "create and initialise, per instance", "us");
            create.samples.push_back(createUs);
            table.Add(kInstancesMeasure, prefix + "release, per instance", "us").samples.push_back(releaseUs);
            Row& resident = table.Add(kInstancesMeasure, prefix + "resident memory per instance", "KiB");
            resident.samples.push_back((static_cast<double>(living) - static_cast<double>(before)) / 1024 / count);
            if (count >= 100) {
                create.goal = Goal::AtMost(kMostCreateUs);
                resident.goal = Goal::AtMost(kMostResidentKiB);
            }
            if (run > 0) {
                // Growth from the first round's end, per instance and round.
                const auto perRound = [&](std::size_t now, std::size_t first) {
                    return (static_cast<double>(now) - static_cast<double>(first)) / count / run;
                };
                // What a leak adds: blocks in use, and anonymous pages outside the allocator's heaps.
                Row& growth =
                    table.Add(kInstancesMeasure, prefix + "held memory growth per instance and round", "bytes");
                growth.samples.push_back(perRound(held, firstHeld));
                // A page more or less is noise for a few instances.
                if (count >= 100) growth.goal = Goal::AtMost(256);
                // Beside it, every resident page: also the pages the allocator keeps after a round's
                // blocks were freed among the blocks still in use, which settle after some rounds.
                table.Add(kInstancesMeasure, prefix + "resident growth per instance and round", "bytes")
                    .samples.push_back(perRound(after, firstAfter));
                table.Add(kInstancesMeasure, prefix + "heap growth per instance and round", "bytes")
                    .samples.push_back(perRound(heap, firstHeap));
            }
            Row& threads = table.Add(kInstancesMeasure, prefix + "threads left after release", "");
            threads.samples.push_back(static_cast<double>(frame::ProcessThreadCount()) -
                                      static_cast<double>(threadsBefore));
            threads.goal = Goal::AtMost(0);
        }
    }
    return true;
}

}  // namespace wren::bench

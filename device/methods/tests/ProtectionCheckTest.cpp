// Every method that changes the device reads write protection and lock from the device before it
// chooses its first page: a protected or locked device gets the page that says so and nothing is
// written; a read that fails ends the method on the abort page with its reason, never on the
// method's first page.
#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/text/Utf8.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace {

using ::testing::IsEmpty;

// One row holds what a method must show for each of the three device states. The page names are
// kept per method because the methods do not share one set of pages.
struct ProtectedMethod {
    const wchar_t* useCase;
    int id;
    const wchar_t* protectedPage;
    const wchar_t* lockedPage;
    const wchar_t* abortPage;
};

// The loop in the test runs over this table, so a new row is tested against every device state
// without further code. Most rows share the same three pages. The two trims have their own
// protected and locked pages but the common abort page, while AdvancedBroadcasting and
// ConfigureUpdateRate differ in all three.
constexpr ProtectedMethod kProtectedMethods[] = {
    {L"JoinDeviceToNetwork", 125, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"ReplacePowerModule", 126, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"MasterReset", 138, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"ProcessAlarms", 143, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"DeviceVariableTrimReset", 890, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"DefaultConfiguration", 1900, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"ConfigureProcessAlert5", 325, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"LocalDisplay", 347, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"ConfigureSensor", 891, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"SimulateSupplyVoltage", 142, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"SimulateSensor", 144, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"SimulateElectronicsTemperature", 145, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"LowerSensorTrim", 860, L"WriteLockEnabled", L"HartLockEnabled", L"AbortOnError"},
    {L"UpperSensorTrim", 880, L"WriteLockEnabled", L"HartLockEnabled", L"AbortOnError"},
    {L"CalibrateSensor", 907, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
    {L"AdvancedBroadcasting", 1037, L"DtmMethodMessageBroadCast", L"HartLockMessageBroadCast",
     L"AbortOnErrorBroadCast"},
    {L"ConfigureUpdateRate", 4000, L"DtmMethodMessageBroadCast", L"HartLockMessageBroadCast", L"AbortOnErrorBroadCast"},
    {L"ConfigureDataHistory", 9000, L"DtmMethodMessage", L"HartLockMessage", L"AbortOnError"},
};

class ProtectionCheckTest : public MethodFixture {
protected:
    // The trims look at the device status first: a device without a malfunction.
    void ScriptHealthyDevice()
    {
        // The test scripts this for every method, not only the trims, so the loop needs no special
        // case.
        bench.ScriptRead(L"device_specific_status_0",
                         {MethodBench::Value(L"device_specific_status_0", CComVariant(0))});
    }
};

TEST_F(ProtectionCheckTest, EveryConfiguringMethodReadsProtectionAndLockFromTheDevice)
{
    // The outcome is kept as a kind rather than a page name, because the name depends on the
    // method and is looked up in its row later.
    enum class Shown { Protected, Locked, Abort };
    // Each device departs from the normal state in one value only, so the page reached can be
    // traced to that value. In the busy case the lock reads 0, which leaves the failed protection
    // read as the sole cause of the abort.
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> protect;
        std::vector<DtmLib::ItemValueResult> lock;
        Shown shown;
    } devices[] = {
        {"write-protected",
         {MethodBench::Value(L"write_protect", CComVariant(1))},
         {MethodBench::Value(L"lock_device_status_code", CComVariant(0))},
         Shown::Protected},
        {"locked",
         {MethodBench::Value(L"write_protect", CComVariant(0))},
         {MethodBench::Value(L"lock_device_status_code", CComVariant(3))},
         Shown::Locked},
        {"protection read busy",
         {MethodBench::Failure(L"write_protect", kStatusBusy)},
         {MethodBench::Value(L"lock_device_status_code", CComVariant(0))},
         Shown::Abort},
    };
    for (const ProtectedMethod& method : kProtectedMethods) {
        for (const auto& device : devices) {
            // The expectations do not stop the loop, so 18 methods times 3 devices give 54
            // combinations in one test, and this trace tells which of them failed.
            SCOPED_TRACE(testing::Message() << utf8::FromWide(method.useCase) << ", " << device.name);
            // All combinations run on the same fixture object. Without a fresh start, reads from
            // an earlier pass would add to the counts expected to be 1 below.
            Reset();
            dtm->SetProtocolErrorDescription(static_cast<LONG>(kStatusBusy), L"The device is busy");
            ScriptHealthyDevice();
            bench.ScriptRead(L"write_protect", device.protect);
            bench.ScriptRead(L"lock_device_status_code", device.lock);
            // The scripted answers must be in place by now, since the checks run while the method
            // opens and the results are examined straight afterwards.
            Open(method.useCase, method.id);
            // For example, LowerSensorTrim on the locked device gives HartLockEnabled, and
            // AdvancedBroadcasting on the busy one gives AbortOnErrorBroadCast.
            const wchar_t* expected = device.shown == Shown::Protected ? method.protectedPage
                                      : device.shown == Shown::Locked  ? method.lockedPage
                                                                       : method.abortPage;
            EXPECT_EQ(ActiveName(), expected);
            // Both values are expected exactly once in every case, so the lock is read even when
            // protection is on or its read has failed.
            EXPECT_EQ(bench.ReadCount(L"write_protect"), 1);
            EXPECT_EQ(bench.ReadCount(L"lock_device_status_code"), 1);
            EXPECT_THAT(bench.writes, IsEmpty());
            // Only the abort page carries a reason. It must be the text registered above for
            // kStatusBusy, which shows that the status of the failed read reached the page.
            if (device.shown == Shown::Abort) {
                EXPECT_EQ(ControlName(kMethodMessageControl), L"The device is busy");
            }
        }
    }
}

}  // namespace
}  // namespace wren::test

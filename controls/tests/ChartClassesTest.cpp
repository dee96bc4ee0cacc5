// The chart component's classes as the control library registers them: the API object by class
// id, the viewer control by its ProgID.

#include "platform/activation/Activation.h"
#include "platform/automation/ComVariant.h"
#include "platform/chart/ChartViewer.h"
#include "platform/loader/Loader.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

TEST(ChartClasses, AreCreatedFromTheRegisteredControlLibrary)
{
    HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
    ASSERT_NE(module, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_OK(registerServer());

    CComPtr<IChartApi> api;
    ASSERT_OK(
        CoCreateInstance(CLSID_ChartApi, nullptr, CLSCTX_INPROC_SERVER, IID_IChartApi, reinterpret_cast<void**>(&api)));
    CComPtr<IMeterChart> meter;
    ASSERT_OK(api->createMeter(208, 145, CComVariant(-1), 0, 0, &meter));

    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(kChartViewerProgId, &clsid));
    EXPECT_EQ(clsid, CLSID_ChartViewer);
    CComPtr<IChartViewer> viewer;
    ASSERT_OK(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IChartViewer, reinterpret_cast<void**>(&viewer)));
    EXPECT_OK(viewer->updateRequest(VARIANT_TRUE, VARIANT_FALSE));
}

}  // namespace
}  // namespace wren::test

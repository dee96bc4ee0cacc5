#pragma once
// The fixture of the transfer handlers' tests: a business object configured with an offline data
// set and connected to a scripted device, and readers of what the frame was told.

#include "DeviceDtmTestSupport.h"

#include <string>
#include <vector>

namespace wren::test {

// The offline data set of the fixture.
inline constexpr wchar_t kTransferDataSet[] =
    L"<configuration><dataSection>"
    L"<dataItem name=\"tag\" isValueModified=\"false\">TT-101</dataItem>"
    L"<dataItem name=\"damping\" isValueModified=\"false\">0.5</dataItem>"
    L"<dataItem name=\"descriptor\" isValueModified=\"false\">boiler</dataItem>"
    L"</dataSection></configuration>";

class TransferFixture : public OnlineObject {
protected:
    // Configured with the offline data set and connected to the scripted device.
    void GoOnline(const wchar_t* userLevel = L"Maintenance");
    // The device's answer for every item the transfers use.
    void AnswerAll();
    // The progress the frame was shown, as "text|percent|shown".
    std::vector<std::wstring> Progress() const;
    std::vector<std::wstring> Args(const wchar_t* method) const;
    // Pumps until every handler has ended.
    void AwaitHandlers();
    VARIANT_BOOL Upload(const wchar_t* invokeId = L"up-1");
    VARIANT_BOOL Download(const wchar_t* invokeId = L"down-1");
    VARIANT_BOOL Cancel();
};

}  // namespace wren::test

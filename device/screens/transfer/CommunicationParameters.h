#pragma once
// CommunicationParameters: the DTM instance's communication parameters that the business object
// keeps as application data (the device tag, DEVICE_TAG). The page never reads or writes the
// device: it shows the application data when it opens and, on apply, stores the changed values
// after taking the frame's lock on the data set.
//
// User-interface thread only.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/gendtm/GenericDtm.h"

#include <string>
#include <vector>

namespace Wren {

inline constexpr UINT kCommunicationParametersTemplate = 5049;
inline constexpr int kDeviceTagControl = 5011;
// The status of a value the data set lock kept from being stored.
inline constexpr std::uint32_t kStatusDataSetNotLocked = 0x8000002Bu;
inline constexpr wchar_t kWriteAccessDeniedText[] =
    L"Frame application denied write access. Data exchange impossible!!!";

// The read results of the application data of names: status 0 only for a value the business
// object reports found, the generic failure otherwise.
[[nodiscard]] HRESULT LoadApplicationDataResults(IGenericDtm* dtm, const std::vector<std::wstring>& names,
                                                 DtmLib::ItemValueResultCollection& results);
// Takes the data set lock and stores the values (results per value, in order); without the lock
// stores nothing, tells the frame and gives each value kStatusDataSetNotLocked. Returns whether
// the lock was held.
[[nodiscard]] HRESULT StoreApplicationData(IGenericDtm* dtm, DtmLib::ItemValueCollection& values,
                                           DtmLib::ItemResultCollection& results, bool& locked);

class CommunicationParameters : public DtmLib::DtmPropertyPage {
    DECLARE_DYNCREATE(CommunicationParameters)

public:
    CommunicationParameters();
    ~CommunicationParameters() override;

    BOOL OnInitDialog() override;
    // DtmUIBase
    long WriteHotItems(DtmLib::ItemResultCollection& results) override;
    // Apply keeps the values in the DTM's own parameters.
    bool AppliesToDevice() const override { return false; }
    // The page's refresh (activation, subscription) shows the application data again and never
    // reads through the data source, whose answer for an application-data item is its empty
    // default, not the business object's value. A control the user is editing keeps the edit.
    void RefreshDataAsync() override;
    using DtmLib::DtmPropertyPage::AsyncReadItems;
    void AsyncReadItems(DtmLib::ItemCollection& items) override;

protected:
    void LoadApplicationData();
};

}  // namespace Wren

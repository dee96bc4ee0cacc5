#pragma once
// UploadDownloadBase: what the upload and the download handler share: the choice of the items
// to transfer (the configuration's "uploadSection" or "downloadSection", each entry kept when
// its "includeIf" condition holds, or the user's own download selection), progress to the
// frame, the labels of data items, and the reads a condition function makes (the handler is
// the IReadWrite it is given).
//
// Handler thread only (HandlerThread.h).

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/updown/HandlerThread.h"

#include <map>
#include <string>
#include <vector>

namespace DtmLib {

class ConfigurationElementDefinition;
class FeatureDefinition;

// The status the protocol layer gives an item of a device that stayed busy through its resends.
inline constexpr StatusCode kStatusDeviceBusy{0x800000BAu};

// The statuses of a failed exchange with the device: the channel lost, refused or timed out the
// transaction, or the DTM is not connected.
bool IsConnectionLost(StatusCode status);
// A failed exchange, or a device that stayed busy: the device cannot be reached for now.
bool IsDeviceUnreachable(StatusCode status);

// One item to transfer: its name and its configuration entry (null for a selected name without
// a data item definition).
struct TransferItem {
    std::wstring name;
    ConfigurationElementDefinition* definition = nullptr;
};
using TransferItemList = std::vector<TransferItem>;

// What the device DTM knows that the item lists depend on, copied when the handler is made.
struct TransferContext {
    bool testFrame = false;               // the frame's schema folder names the test frame
    unsigned short frameRelease = 0;      // the release number of the frame's FDT version
    bool selectableDownloadList = false;  // the device lets the user pick the items
    std::vector<std::wstring> downloadSelection;
    long downloadListFlag = 0;  // the application data "DOWNLOAD_LIST"
};

class UploadDownloadBase : public HandlerThread, public IReadWrite {
public:
    UploadDownloadBase();
    ~UploadDownloadBase() override;

    void SetContext(TransferContext context) { _Context = std::move(context); }

    // IReadWrite: reads of condition functions, through the business object.
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::ReadItem;
    using IReadWrite::WriteDataToCache;
    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    // Handlers do not write into the cache: always -1.
    long WriteDataToCache(ItemValueCollection values) override;

protected:
    void ClearDaItemResults();
    void DisplayStatusBar(const std::wstring& text, int percent);
    void CloseStatusBar();
    void GetUploadItemCollection(TransferItemList& list);
    void GetDownloadItemCollection(TransferItemList& list);
    // The "label" of the data item (a string key); empty without a definition.
    std::wstring GetDataItemLabel(const std::wstring& name);
    void ReadFeatureItems(FeatureDefinition& feature);

    ItemValueCollection _DaItemValues;
    ItemValueResultCollection _DaItemResults;
    TransferContext _Context;

private:
    // The entries of the section whose conditions hold; operation names the log texts.
    void CollectSection(ConfigurationElementList* section, TransferItemList& list, const char* operation);
    // Whether the entry's condition holds, from or into the cache of this listing.
    bool IsIncluded(const std::wstring& condition, std::map<std::wstring, bool>& cache, const char* operation);
};

}  // namespace DtmLib

#pragma once
// DownloadHandler: the FDT download. Takes the values of the download list from the offline data
// set, writes them to the device in one synchronous write, reports progress and every failed
// item to the frame and tells the business object and the frame how it ended: success only when
// every item was written. A cancel, seen between the offline reads and before the write, ends
// the download as a failure without writing anything; so do values that the items' validators
// refuse (each named with its reason), checked before the write.
//
// Handler thread only (HandlerThread.h).

#include "DtmLib/updown/UploadDownloadBase.h"

namespace DtmLib {

class DownloadHandler : public UploadDownloadBase {
public:
    DownloadHandler();
    ~DownloadHandler() override;

    void Run() override;

protected:
    // Tells the business object (all data loaded, on success only) and the frame that the
    // download has ended, then closes the progress display.
    void DownloadFinished(bool success);
    // The item's value in the offline data set; false when it cannot be read.
    bool ReadOffLineValue(const std::wstring& name, ItemValue& value);
    // The text of a status the device or the communication gave, with its code.
    std::wstring StatusDescription(StatusCode status);
    // One line per value the business object's validators refuse: label, name, value and why.
    std::vector<std::wstring> RefusedValues(const ItemValueCollection& values);

    TransferItemList _DownloadItems;
};

}  // namespace DtmLib

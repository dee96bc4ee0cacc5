#pragma once
// UploadHandler: the FDT upload. Reads every item of the upload list from the device, one at a
// time, with progress to the frame, inside a transfer of the online data source (a command that
// carries several items is then sent once); tells the business object (which moves the data-set state
// and gives the data-set lock back) and the frame how it ended, asks the user to save the
// project, and stores the values it read in the offline data set; an item read with a warning
// keeps its value and is named in the message beside the failures. A cancel ends the reading
// before the next item; the upload then ends as a failure, without the user message.
//
// Handler thread only (HandlerThread.h).

#include "DtmLib/updown/UploadDownloadBase.h"

namespace DtmLib {

// Reads that found the device unreachable (no answer, a time-out, a lost connection, busy),
// after which an upload stops reading: in all, or one after the other.
inline constexpr int kUploadAbortedReadLimit = 10;
inline constexpr int kUploadUnreachableInARowLimit = 3;

class UploadHandler : public UploadDownloadBase {
public:
    UploadHandler();
    ~UploadHandler() override;

    void Run() override;

private:
    // The printed label of the item, else its label, translated; empty without a definition.
    std::wstring DisplayText(const std::wstring& name);
    // ": " and the DTM's text of a warning status; empty when it has none.
    std::wstring WarningText(StatusCode warning);
    void StoreValuesOffline();
};

}  // namespace DtmLib

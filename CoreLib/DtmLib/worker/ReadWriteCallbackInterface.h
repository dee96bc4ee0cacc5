#pragma once
// ReadWriteCallbackInterface: the receiver of the completion of an asynchronous read or write
// (a screen binding, a user-interface object). The completion callbacks call it on the
// user-interface thread; requestId is the id the receiver gave when it queued the request.
// The receiver is never destroyed through this interface.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <string>

namespace DtmLib {

class ReadWriteCallbackInterface {
public:
    // results holds one result per requested item; status is the overall code of the read.
    virtual void ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode status) = 0;
    virtual void WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode status) = 0;

protected:
    ~ReadWriteCallbackInterface() = default;
};

}  // namespace DtmLib

#pragma once
// The handlers of the frame's single-device requests, one request each (SingleDeviceAccess.h):
// - SingleDeviceItemListHandler: the items of "dtmItemListSection" the frame may read and write;
// - SingleDeviceReadRequestHandler: reads the selected items and answers value, quality and time
//   of each, or why there is none;
// - SingleDeviceWriteRequestHandler: writes the items of the frame's request one by one and
//   answers each; a request the user may not make is refused item by item without a write.
// A read or write request the frame cancelled before its answer was sent is not answered.
//
// Handler thread only (HandlerThread.h).

#include "DtmLib/updown/SingleDeviceAccess.h"

#include <vector>

struct _SingleDeviceData;
struct _SingleDevReadResponse;
struct _SingleDevWriteResponse;

namespace DtmLib {

class SingleDeviceItemListHandler : public SingleDeviceAccess {
public:
    void Run() override;

private:
    void BuildSingleDeviceItemList(_SingleDeviceData* document);
};

class SingleDeviceReadRequestHandler : public SingleDeviceAccess {
public:
    explicit SingleDeviceReadRequestHandler(std::vector<short> itemIds) : _ItemIds(std::move(itemIds)) {}
    void Run() override;

private:
    void BuildSingleDeviceReadResponse(_SingleDevReadResponse* document);

    std::vector<short> _ItemIds;
};

class SingleDeviceWriteRequestHandler : public SingleDeviceAccess {
public:
    // refused: the user may not change the device; every item is answered as not written.
    SingleDeviceWriteRequestHandler(std::wstring request, bool refused)
        : _Request(std::move(request)), _Refused(refused)
    {}
    void Run() override;

private:
    // False when the request does not parse (the answer is then an empty text).
    bool BuildSingleDeviceWriteResponse(_SingleDevWriteResponse* document);

    std::wstring _Request;
    bool _Refused;
};

}  // namespace DtmLib

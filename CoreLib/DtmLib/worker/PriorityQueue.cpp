/*
 * Keeps requests in a heap ordered by priority and arrival, and removes entries from its middle by
 * id. Removal works directly on the base class's vector, which breaks the heap order, so the heap
 * is rebuilt afterwards.
 */
#include "DtmLib/worker/PriorityQueue.h"

#include <algorithm>
#include <cwchar>

namespace DtmLib {

namespace {

bool IdEquals(BSTR id, const wchar_t* text) { return std::wcscmp(id != nullptr ? id : L"", text) == 0; }

}  // namespace

PriorityQueue::~PriorityQueue() = default;

void PriorityQueue::push(Request* request)
{
    if (request != nullptr) {
        // The stamp must be set before the base push, which already compares arrivals to place the
        // entry.
        request->SetArrival(m_nextArrival++);
    }
    std::priority_queue<Request*, std::vector<Request*>, LowPriority>::push(request);
}

void PriorityQueue::RemoveByInvokeID(const wchar_t* invokeId)
{
    if (invokeId == nullptr) {
        return;
    }
    const auto removed = std::erase_if(
        c, [&](const Request* request) { return request != nullptr && IdEquals(request->GetInvokeIdRef(), invokeId); });
    if (removed != 0) {
        // Rebuilding may move entries in storage, but the arrival stamps still serve equal
        // priorities in their old order.
        std::make_heap(c.begin(), c.end(), comp);
    }
}

bool PriorityQueue::RemoveByRequestID(const wchar_t* requestId)
{
    if (requestId == nullptr) {
        return false;
    }
    const auto found = std::find_if(c.begin(), c.end(), [&](const Request* request) {
        return request != nullptr && IdEquals(request->GetRequestIdRef(), requestId);
    });
    if (found == c.end()) {
        return false;
    }
    c.erase(found);
    std::make_heap(c.begin(), c.end(), comp);
    return true;
}

void PriorityQueue::Clear() { c.clear(); }

}  // namespace DtmLib

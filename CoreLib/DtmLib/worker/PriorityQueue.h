#pragma once
// The transaction manager's queue of requests, highest priority first. It holds pointers
// only: it never creates, completes or destroys a request, and removing one changes nothing
// in it. Requests of equal priority come out in no promised order.
//
// No lock of its own: the transaction manager calls every operation under its queue lock.

#include "DtmLib/worker/Request.h"

#include <queue>
#include <vector>

namespace DtmLib {

// Orders the queue: a before b when a's priority is less than b's (signed, priority only).
// A null entry sorts below every request.
struct LowPriority {
    bool operator()(const Request* a, const Request* b) const noexcept
    {
        if (a == nullptr || b == nullptr) {
            return a == nullptr && b != nullptr;
        }
        return a->GetPriority() < b->GetPriority();
    }
};

class PriorityQueue : public std::priority_queue<Request*, std::vector<Request*>, LowPriority> {
public:
    PriorityQueue() = default;
    virtual ~PriorityQueue();

    // Removes every queued request whose invoke id equals invokeId exactly (a null id of a
    // request counts as ""); a null invokeId removes nothing.
    void RemoveByInvokeID(const wchar_t* invokeId);
    // Removes the first request, in storage order, whose request id equals requestId exactly,
    // skipping null entries; a null requestId removes nothing. True when one was removed.
    bool RemoveByRequestID(const wchar_t* requestId);
    void Clear();
};

}  // namespace DtmLib

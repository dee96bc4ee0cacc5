#pragma once
// The transaction manager's queue of requests, highest priority first and, among equal
// priorities, first in first out (a read queued after a write of the same item sees the new
// value). It holds pointers only: it never creates, completes or destroys a request, and
// removing one changes nothing in it but leaves the order of the others as it was.
//
// No lock of its own: the transaction manager calls every operation under its queue lock.

#include "DtmLib/worker/Request.h"

#include <cstdint>
#include <queue>
#include <vector>

namespace DtmLib {

// Orders the queue: a is served after b when a's priority is less than b's (signed), or when
// both are equal and a arrived later. A null entry sorts below every request.
struct LowPriority {
    bool operator()(const Request* a, const Request* b) const noexcept
    {
        if (a == nullptr || b == nullptr) {
            return a == nullptr && b != nullptr;
        }
        if (a->GetPriority() != b->GetPriority()) {
            return a->GetPriority() < b->GetPriority();
        }
        return a->GetArrival() > b->GetArrival();
    }
};

class PriorityQueue : public std::priority_queue<Request*, std::vector<Request*>, LowPriority> {
public:
    PriorityQueue() = default;
    virtual ~PriorityQueue();

    // Queues the request, stamped with its arrival.
    void push(Request* request);

    // Removes every queued request whose invoke id equals invokeId exactly (a null id of a
    // request counts as ""); a null invokeId removes nothing.
    void RemoveByInvokeID(const wchar_t* invokeId);
    // Removes the first request, in storage order, whose request id equals requestId exactly,
    // skipping null entries; a null requestId removes nothing. True when one was removed.
    bool RemoveByRequestID(const wchar_t* requestId);
    void Clear();

private:
    std::uint64_t m_nextArrival = 0;
};

}  // namespace DtmLib

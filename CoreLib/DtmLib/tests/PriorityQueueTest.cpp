/*
 * Checks in which order the request queue gives out its entries, and what removal, clearing and
 * cancelling leave behind. QueueFixture builds the requests from short tables, owns them and
 * pushes plain pointers, so the queue never decides how long a request lives. A test then removes
 * or cancels some entries and compares the ids that Drain collects with the expected order.
 * Draining empties the queue, so checks of its size have to come first. The state of a request is
 * kept in the request itself, which is why it can still be examined after it has left the queue.
 */
#include "DtmLib/worker/PriorityQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace DtmLib;

namespace {

// The pointers refer to string literals in the tests, so the entries can be copied and kept
// freely.
struct Queued {
    const wchar_t* name;  // request id
    std::int32_t priority;
    const wchar_t* invokeId = L"";
};

// Owns the requests of a test and queues them in the order given.
class QueueFixture {
public:
    explicit QueueFixture(std::initializer_list<Queued> entries)
    {
        for (const Queued& entry : entries) {
            auto request = std::make_unique<DtmReadRequest>();
            request->SetRequestId(entry.name);
            request->SetInvokeId(entry.invokeId);
            // Set before the push, because the queue places the request by its priority.
            request->SetPriority(entry.priority);
            queue.push(request.get());
            // Moving the unique_ptr doesn't move the request, so the pointer already in the queue
            // stays valid.
            requests.push_back(std::move(request));
        }
    }

    // The request ids in the order the queue gives them out; empties the queue.
    std::vector<std::wstring> Drain()
    {
        std::vector<std::wstring> order;
        while (!queue.empty()) {
            // The id is read before the pop takes the entry away. The entry must not be null, so
            // the test with null entries doesn't use Drain.
            order.push_back(queue.top()->GetRequestId());
            queue.pop();
        }
        return order;
    }

    std::vector<std::unique_ptr<Request>> requests;
    // Declared after the requests and so destroyed before them: the queue never holds pointers to
    // requests already freed.
    PriorityQueue queue;
};

using Order = std::vector<std::wstring>;

}  // namespace

TEST(PriorityQueue, PopsByPriorityAndEqualPrioritiesInArrivalOrderNotHeapOrder)
{
    struct Case {
        const char* what;
        std::initializer_list<Queued> queued;
        Order expected;
    };
    // With mixed priorities B (3) comes first, then A before C (both 2, in arrival order), then D
    // (1). A read queued behind a write of the same item must not overtake it. The extremes would
    // break a comparison by subtraction, as INT32_MAX - INT32_MIN overflows.
    const Case cases[] = {
        {"equal priorities", {{L"A", 2}, {L"B", 2}, {L"C", 2}, {L"D", 2}}, {L"A", L"B", L"C", L"D"}},
        {"mixed priorities", {{L"A", 2}, {L"B", 3}, {L"C", 2}, {L"D", 1}}, {L"B", L"A", L"C", L"D"}},
        {"a write, then a read of the same item",
         {{L"write", 2}, {L"other", 2}, {L"read", 2}, {L"urgent", 5}, {L"late", 2}},
         {L"urgent", L"write", L"other", L"read", L"late"}},
        {"many of each",
         {{L"a1", 1}, {L"b1", 3}, {L"a2", 1}, {L"c1", 2}, {L"b2", 3}, {L"a3", 1}, {L"c2", 2}, {L"b3", 3}, {L"c3", 2}},
         {L"b1", L"b2", L"b3", L"c1", L"c2", L"c3", L"a1", L"a2", L"a3"}},
        {"ascending", {{L"A", 1}, {L"B", 2}, {L"C", 3}}, {L"C", L"B", L"A"}},
        {"negative below zero", {{L"A", -1}, {L"B", 0}, {L"C", -5}}, {L"B", L"A", L"C"}},
        {"extremes", {{L"A", INT32_MIN}, {L"B", INT32_MAX}, {L"C", 0}}, {L"B", L"C", L"A"}},
        {"single", {{L"A", 7}}, {L"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueueFixture fixture(c.queued);
        EXPECT_EQ(fixture.queue.size(), c.expected.size());
        EXPECT_EQ(fixture.Drain(), c.expected);
    }
}

// Two requests share an id and only one may go per call. The ids can't tell them apart, so the
// remaining entries are compared by pointer, in any order.
TEST(PriorityQueue, RemoveByRequestIdRemovesOnlyTheFirstInStorageOrder)
{
    QueueFixture fixture({{L"same", 2}, {L"other", 2}, {L"same", 2}});
    Request* first = fixture.requests[0].get();

    EXPECT_TRUE(fixture.queue.RemoveByRequestID(L"same"));
    ASSERT_EQ(fixture.queue.size(), 2u);
    EXPECT_EQ(first->GetState(), kRequestQueued);  // removal leaves the request alone

    std::vector<Request*> left;
    while (!fixture.queue.empty()) {
        left.push_back(fixture.queue.top());
        fixture.queue.pop();
    }
    EXPECT_THAT(left, ::testing::UnorderedElementsAre(fixture.requests[1].get(), fixture.requests[2].get()));
}

TEST(PriorityQueue, RemovalByRequestIdKeepsThePriorityAndArrivalOrder)
{
    // Every single removal out of a queue of mixed priorities leaves the others in order.
    const std::initializer_list<Queued> queued = {{L"A", 2}, {L"B", 5}, {L"C", 1}, {L"D", 5}, {L"E", 2},
                                                  {L"F", 3}, {L"G", 1}, {L"H", 2}, {L"I", 5}};
    // Priority 5 gives B, D, I, then 3 gives F, 2 gives A, E, H and 1 gives C, G. Each expected
    // result is this list without the removed name.
    const Order served = {L"B", L"D", L"I", L"F", L"A", L"E", L"H", L"C", L"G"};
    for (const Queued& removed : queued) {
        SCOPED_TRACE(::testing::Message() << removed.name);
        QueueFixture fixture(queued);
        ASSERT_TRUE(fixture.queue.RemoveByRequestID(removed.name));
        Order expected;
        std::copy_if(served.begin(), served.end(), std::back_inserter(expected),
                     [&](const std::wstring& name) { return name != removed.name; });
        EXPECT_EQ(fixture.Drain(), expected);
    }
    // Removals between pushes and pops as well.
    QueueFixture fixture(queued);
    fixture.queue.pop();  // B
    ASSERT_TRUE(fixture.queue.RemoveByRequestID(L"I"));
    ASSERT_TRUE(fixture.queue.RemoveByRequestID(L"A"));
    auto late = std::make_unique<DtmReadRequest>();
    late->SetRequestId(L"J");
    late->SetPriority(2);
    // J arrives last with priority 2, so it comes behind E and H but ahead of C and G.
    fixture.queue.push(late.get());
    EXPECT_EQ(fixture.Drain(), (Order{L"D", L"F", L"E", L"H", L"J", L"C", L"G"}));
}

TEST(PriorityQueue, RemoveByRequestIdWithoutMatchRemovesNothing)
{
    QueueFixture fixture({{L"A", 2}, {L"B", 3}});
    EXPECT_FALSE(fixture.queue.RemoveByRequestID(L"a"));  // case-sensitive
    // A null id is a plain miss, not an error.
    EXPECT_FALSE(fixture.queue.RemoveByRequestID(nullptr));
    EXPECT_EQ(fixture.Drain(), (Order{L"B", L"A"}));
}

TEST(PriorityQueue, RemoveByInvokeIdRemovesAllOfThatObjectAndKeepsTheOrder)
{
    QueueFixture fixture({{L"A", 1, L"page"},
                          {L"B", 5, L"wizard"},
                          {L"C", 3, L"page"},
                          {L"D", 4, L"Page"},
                          {L"E", 2, L"wizard"},
                          {L"F", 6, L"page"}});
    // A, C and F go in one call. D stays because "Page" differs in letter case, and the rest come
    // out by priority 5, 4, 2.
    fixture.queue.RemoveByInvokeID(L"page");
    EXPECT_EQ(fixture.Drain(), (Order{L"B", L"D", L"E"}));
}

TEST(PriorityQueue, RemoveByInvokeIdMatchesANullIdAsEmpty)
{
    QueueFixture fixture({{L"A", 1}, {L"B", 2, L"x"}});
    fixture.requests[0]->SetInvokeId(nullptr);
    // A null argument matches nothing, not even the request whose own invoke id is null. Only the
    // empty string finds that one.
    fixture.queue.RemoveByInvokeID(nullptr);
    EXPECT_EQ(fixture.queue.size(), 2u);
    fixture.queue.RemoveByInvokeID(L"");
    EXPECT_EQ(fixture.Drain(), (Order{L"B"}));
}

TEST(PriorityQueue, ClearEmptiesWithoutTouchingTheRequests)
{
    QueueFixture fixture({{L"A", 1}, {L"B", 2}});
    fixture.queue.Clear();
    EXPECT_TRUE(fixture.queue.empty());
    // The fixture still owns the requests, so they can be examined and queued again after the
    // clear.
    for (const auto& request : fixture.requests) {
        EXPECT_EQ(request->GetState(), kRequestQueued);
    }
    // Usable again afterwards.
    fixture.queue.push(fixture.requests[1].get());
    EXPECT_EQ(fixture.Drain(), (Order{L"B"}));
}

TEST(PriorityQueue, NullEntriesSortLowestAndAreSkippedByRemoval)
{
    QueueFixture fixture({{L"A", -3}});
    fixture.queue.push(nullptr);
    // The same request is now queued twice, around a null entry. The queue doesn't drop
    // duplicates, hence the size of 3 below.
    fixture.queue.push(fixture.requests[0].get());
    EXPECT_FALSE(fixture.queue.RemoveByRequestID(L"B"));
    fixture.queue.RemoveByInvokeID(L"x");
    ASSERT_EQ(fixture.queue.size(), 3u);
    // Even a priority of -3 ranks above a null entry.
    EXPECT_EQ(fixture.queue.top(), fixture.requests[0].get());
    EXPECT_TRUE(fixture.queue.RemoveByRequestID(L"A"));
    // Each call takes out one of the two entries, after which only the null one is left.
    EXPECT_TRUE(fixture.queue.RemoveByRequestID(L"A"));
    ASSERT_EQ(fixture.queue.size(), 1u);
    EXPECT_EQ(fixture.queue.top(), nullptr);
}

TEST(PriorityQueue, CancelledRequestIsPoppedButNotTaken)
{
    // The issuer cancels a queued request; the worker still pops it, and skips it.
    QueueFixture fixture({{L"A", 2}, {L"B", 3}, {L"C", 1}});
    // Cancelling changes only the request's state. The entry stays in the queue, so whoever pops
    // it has to ask TryTake before working on it.
    ASSERT_EQ(fixture.requests[1]->Cancel(), kCancelledQueued);
    std::vector<std::wstring> taken;
    std::vector<std::wstring> skipped;
    while (!fixture.queue.empty()) {
        Request* request = fixture.queue.top();
        // The pointer stays usable after the pop, since the queue doesn't own the request. They
        // come out as B, A, C, and TryTake refuses only B.
        fixture.queue.pop();
        (request->TryTake() ? taken : skipped).push_back(request->GetRequestId());
    }
    EXPECT_EQ(taken, (Order{L"A", L"C"}));
    EXPECT_EQ(skipped, (Order{L"B"}));
    EXPECT_EQ(fixture.requests[1]->GetState(), kRequestCancelled);
    // A request the worker holds can still be cancelled, a completed one no longer.
    EXPECT_EQ(fixture.requests[0]->Cancel(), kCancelledTaken);
    // C was taken in the loop above, so completing it is the last step of its course.
    fixture.requests[2]->Complete();
    EXPECT_EQ(fixture.requests[2]->Cancel(), kNotCancelled);
}

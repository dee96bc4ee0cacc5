#pragma once
// FDT communication: the channel a communication DTM lends a device DTM (IFdtCommunication),
// the device DTM's answer sink (IFdtCommunicationEvents, IFdtCommunicationEvents2) and the
// channel objects a DTM offers its frame (IFdtChannel, IFdtChannelCollection).
//
// All are dual interfaces; texts are FDT XML documents unless said otherwise, flags are
// VARIANT_BOOL (VARIANT_TRUE for yes).

#include "platform/automation/Dispatch.h"

DECLARE_IID(IFdtCommunication, "039ECFC4-9CA8-44E6-944D-B37F288A34D8");
DECLARE_IID(IFdtCommunicationEvents, "036D1485-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IFdtCommunicationEvents2, "7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D");
DECLARE_IID(IFdtChannel, "036D1488-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IFdtChannelCollection, "E4F31A10-45BF-11D4-BBB3-0060080993FF");

// Answers of the channel, called by the frame on the device DTM that sent the request.
struct IFdtCommunicationEvents : IDispatch {
    // The connection was lost; communicationReference names it.
    STDMETHOD(OnAbort)(BSTR communicationReference) PURE;
    STDMETHOD(OnConnectResponse)(BSTR invokeId, BSTR response) PURE;
    STDMETHOD(OnDisconnectResponse)(BSTR invokeId, BSTR response) PURE;
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) PURE;

protected:
    ~IFdtCommunicationEvents() = default;
};

// The FDT 1.2.1 connect answer, which also carries the parent (channel) information document.
struct IFdtCommunicationEvents2 : IDispatch {
    STDMETHOD(OnConnectResponse2)(BSTR invokeId, BSTR parentInformation, BSTR response) PURE;

protected:
    ~IFdtCommunicationEvents2() = default;
};

// The frame's communication channel. Declares the methods this DTM uses.
// Every request is answered later through the IFdtCommunicationEvents given to ConnectRequest,
// under the request's invoke id; accepted tells whether the channel took the request.
struct IFdtCommunication : IDispatch {
    STDMETHOD(ConnectRequest)
    (IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* accepted) PURE;
    STDMETHOD(DisconnectRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) PURE;
    STDMETHOD(TransactionRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) PURE;

protected:
    ~IFdtCommunication() = default;
};

// A process channel of a DTM. This DTM only creates and hands on channel objects; it calls
// none of their methods, so none is declared.
struct IFdtChannel : IDispatch {
protected:
    ~IFdtChannel() = default;
};

// The channels of a DTM, as the frame reads them. This DTM only hands the collection on; it
// calls none of its methods, so none is declared.
struct IFdtChannelCollection : IDispatch {
protected:
    ~IFdtChannelCollection() = default;
};

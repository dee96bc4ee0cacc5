/*
 * A frame's call arrives either through an interface's method table or by name through the
 * dispatch maps, and both routes end in the same methods. Each forwarding method wraps its work in
 * a lambda and gives it to Traced or Direct, which run it at once and convert a thrown exception
 * into an HRESULT. The lambda calls the device DTM through _Dtm, the one piece of state held here,
 * so the derived constructor has to set that pointer before the first forwarded call. The few
 * methods that answer locally check their own out-pointers, because no device DTM call does it for
 * them.
 */
#pragma once
// DtmImpl<T, pclsid, ThreadModel>: the business object's interface layer. It implements the
// FDT interfaces a frame drives a device DTM through and the business object's own interfaces
// (IGenericDtm and its companions), and hands every call unchanged to the operation of the
// same name of its device DTM (_Dtm): arguments, result and out-values pass through as they
// are. Only a few methods answer here (GetClassID, the single-instance data access, Info,
// WriteAsyncCallback, the data-set lock calls).
//
// Most methods open a scope trace named "<interface>::<method>" (a few keep the names under
// which the frame's logs know them); every method turns an exception into a failure HRESULT
// at the boundary (ComBoundary.h). Every dual interface also answers late binding with its own
// members (GetIDsOfNames, Invoke); there is no type information (GetTypeInfoCount gives 0).
//
// The business object class derives from it and adds construction and release:
//
//   class CDtmBO : public DtmLib::DtmImpl<CDtmBO, &CLSID_DtmBO, CComSingleThreadModel> {
//       // the constructor sets _Dtm, the destructor deletes it
//   };
//
// Dtm is the device DTM's type; tests put a recording class there.
//
// User-interface thread only (the frame's single-threaded apartment); worker threads reach
// the object through the Global Interface Table.

#include "DtmLib/bo/ComBoundary.h"
#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/logging/BlockEntryLog.h"

#include "platform/automation/DispatchMap.h"
#include "platform/automation/RecordInfo.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"
#include "platform/persist/Persist.h"

namespace DtmLib {

// The item list of IDtmSingleInstanceDataAccess::GetItemList: this DTM offers no item.
inline constexpr wchar_t kSingleInstanceItemList[] =
    L"<?xml version='1.0'?>"
    L"<FDT xmlns='x-schema:DTMItemListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L" <DtmItemInfoList>  </DtmItemInfoList>"
    L"</FDT>";

// Each dual interface brings its own IDispatch and IUnknown base, so a bare conversion of this
// object to either is ambiguous and must name the interface it goes through. The two persistence
// interfaces are listed plainly because they have no late binding. T and pclsid feed CComCoClass,
// and pclsid is also what GetClassID returns. A further dual interface needs a base here, an entry
// in the COM map, a member map and a DISPATCH_INTERFACE line; leaving one out still lets the
// others work, which makes the gap easy to miss.
template <class T, const CLSID* pclsid, class ThreadModel, class Dtm = CDeviceDtmBase>
class DtmImpl : public IDispatchImpl<IDtm>,
                public IDispatchImpl<IDtmInformation>,
                public IDispatchImpl<IDtmDocumentation>,
                public IDispatchImpl<IDtmActiveXInformation>,
                public IDispatchImpl<IDtmParameter>,
                public IDispatchImpl<IFdtCommunicationEvents>,
                public IDispatchImpl<IDtmOnlineDiagnosis>,
                public IDispatchImpl<IFdtEvents>,
                public IDispatchImpl<IDtmChannel>,
                public IDispatchImpl<IGenericDtm>,
                public IDispatchImpl<IGenericDtm1>,
                public IDispatchImpl<IGenericDtm2>,
                public IDispatchImpl<IGenericAuditTrail>,
                public IDispatchImpl<ITypeInfoProvider>,
                public IDispatchImpl<IDtmDataExchange>,
                public IPersistPropertyBag,
                public IPersistStreamInit,
                public IDispatchImpl<IDtm2>,
                public IDispatchImpl<IDtmInformation2>,
                public IDispatchImpl<IDtmDiagnosis>,
                public IDispatchImpl<IDtmSingleInstanceDataAccess>,
                public IDispatchImpl<IFdtCommunicationEvents2>,
                public IDispatchImpl<IDtmSingleDeviceDataAccess>,
                public IDispatchImpl<IDtmOnlineParameter>,
                public IDispatchImpl<IGenericDtmExternal>,
                public CComObjectRootEx<ThreadModel>,
                public CComCoClass<T, pclsid> {
public:
    // The interface map's look-up lives in a base that depends on the template's arguments.
    using CComObjectRootEx<ThreadModel>::InternalQueryInterface;

    // IDispatch is answered through IDtm because many bases derive from it and one has to be
    // picked. A script that asks the object just for IDispatch therefore reaches IDtm's members,
    // where DISPID 1 is Environment; to call Validate by name it must hold the IGenericDtm
    // interface, whose own map has GetFrameApplication at DISPID 1. AnswersInterface walks this
    // same table, so an entry added here changes both the query and that test.
    BEGIN_COM_MAP(DtmImpl)
        COM_INTERFACE_ENTRY(IDtm)
        COM_INTERFACE_ENTRY2(IDispatch, IDtm)
        COM_INTERFACE_ENTRY(IDtmInformation)
        COM_INTERFACE_ENTRY(IDtmDocumentation)
        COM_INTERFACE_ENTRY(IGenericAuditTrail)
        COM_INTERFACE_ENTRY(IPersistPropertyBag)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
        COM_INTERFACE_ENTRY(IDtmActiveXInformation)
        COM_INTERFACE_ENTRY(IDtmParameter)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
        COM_INTERFACE_ENTRY(IDtmOnlineDiagnosis)
        COM_INTERFACE_ENTRY(IFdtEvents)
        COM_INTERFACE_ENTRY(IGenericDtm)
        COM_INTERFACE_ENTRY(IGenericDtm1)
        COM_INTERFACE_ENTRY(IGenericDtm2)
        COM_INTERFACE_ENTRY(ITypeInfoProvider)
        COM_INTERFACE_ENTRY(IDtmChannel)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY(IDtm2)
        COM_INTERFACE_ENTRY(IDtmInformation2)
        COM_INTERFACE_ENTRY(IDtmDiagnosis)
        COM_INTERFACE_ENTRY(IDtmSingleInstanceDataAccess)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents2)
        COM_INTERFACE_ENTRY(IDtmOnlineParameter)
        COM_INTERFACE_ENTRY(IDtmSingleDeviceDataAccess)
        COM_INTERFACE_ENTRY(IGenericDtmExternal)
    END_COM_MAP()

    // One IUnknown for all bases; CComObject implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    // Being pure, this keeps the class abstract: neither DtmImpl nor a derived business object
    // that leaves these three open can be created by itself, only wrapped in the class that
    // implements them. The redeclaration also gives all the interface bases one common overrider,
    // so a reference taken through one interface counts for the whole object.
    STDMETHOD_(ULONG, AddRef)() override = 0;
    // A reference obtained through one interface pointer may be released through another, since
    // the count belongs to the object and not to the interface.
    STDMETHOD_(ULONG, Release)() override = 0;

    // Whether QueryInterface answers iid (IUnknown included), without an object.
    static bool AnswersInterface(REFIID iid)
    {
        // IUnknown has no entry of its own in the COM map, so the loop below would miss it and
        // report false for an interface that every COM object must answer.
        if (iid == IID_IUnknown) return true;
        // The table ends with an entry whose iid is null, which is why the loop tests the pointer
        // before it dereferences it and needs no length. For IID_IDispatch the second entry
        // matches and the walk stops there.
        for (const ComMapEntry* entry = _GetEntries(); entry->iid != nullptr; ++entry) {
            if (*entry->iid == iid) return true;
        }
        // An interface that is merely a base class, without an entry in the map, ends here too:
        // inheritance alone does not make an interface available to clients.
        return false;
    }

    // IDtm
    STDMETHOD(Environment)(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        // Capturing the arguments by reference is sound here and in the other forwarders, because
        // the wrapper calls the lambda before it returns and does not keep it. Should a body ever
        // be queued for later, the parameters would be gone by then and would have to be captured
        // by value, with the strings and interface pointers copied or referenced. The pointers are
        // not checked at this layer; that is left to the device DTM.
        return Traced("IDtm::Environment", [&] { return _Dtm->Environment(systemTag, container, result); });
    }
    // There are two InitNew overloads: this one belongs to IDtm and takes a device type, the one
    // without parameters belongs to the persistence interfaces. They reach different overloads of
    // the device DTM. Because the name is overloaded, the dispatch map has to cast the member
    // pointer to this signature, and a change of the parameters must be repeated in that cast.
    STDMETHOD(InitNew)(BSTR deviceType, VARIANT_BOOL* result) override
    {
        return Traced("IDtm::InitNew", [&] { return _Dtm->InitNew(deviceType, result); });
    }
    STDMETHOD(Config)(BSTR userInformation, VARIANT_BOOL* result) override
    {
        // Two results travel back: the HRESULT as the return value and the VARIANT_BOOL through
        // the pointer. The wrapper looks at neither, so a FALSE from the device DTM reaches the
        // frame with whatever HRESULT accompanied it.
        return Traced("IDtm::Config", [&] { return _Dtm->Config(userInformation, result); });
    }
    STDMETHOD(SetCommunication)(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        // The interface pointer is handed on without AddRef. Under COM's rules a callee that keeps
        // an in-parameter beyond the call takes its own reference, so that duty lies with the
        // device DTM and not with this layer.
        return Traced("IDtm::SetCommunication", [&] { return _Dtm->SetCommunication(communication, result); });
    }
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL* result) override
    {
        // The request is passed on and this object changes nothing in itself: _Dtm stays set and
        // later calls are still forwarded. The device DTM is deleted only when the derived class
        // is destroyed, so calls that arrive between this one and the final release still have a
        // target.
        return Traced("IDtm::PrepareToRelease", [&] { return _Dtm->PrepareToRelease(result); });
    }
    STDMETHOD(PrepareToReleaseCommunication)(VARIANT_BOOL* result) override
    {
        // Preparing and releasing the communication are two separate calls, and no state here
        // records that the first has happened. Any order between them, or a repeated call, has to
        // be handled by the device DTM.
        return Traced("IDtm::PrepareToReleaseCommunication",
                      [&] { return _Dtm->PrepareToReleaseCommunication(result); });
    }
    STDMETHOD(ReleaseCommunication)(VARIANT_BOOL* result) override
    {
        return Traced("IDtm::ReleaseCommunication", [&] { return _Dtm->ReleaseCommunication(result); });
    }
    STDMETHOD(PrepareToDelete)(VARIANT_BOOL* result) override
    {
        return Traced("IDtm::PrepareToDelete", [&] { return _Dtm->PrepareToDelete(result); });
    }
    STDMETHOD(SetLanguage)(LONG languageId, VARIANT_BOOL* result) override
    {
        // The language id is forwarded without a check. IsLanguageSupported is a separate question
        // on IGenericDtm2, and this layer neither asks it first nor remembers the answer.
        return Traced("IDtm::SetLanguage", [&] { return _Dtm->SetLanguage(languageId, result); });
    }
    STDMETHOD(GetFunctions)(BSTR operationPhase, BSTR* functions) override
    {
        // The string that comes back is an out-parameter, so by COM's convention the caller owns
        // it and frees it with SysFreeString. The same holds for the other methods that return a
        // BSTR this way.
        return Traced("IDtm::GetFunctions", [&] { return _Dtm->GetFunctions(operationPhase, functions); });
    }
    STDMETHOD(InvokeFunctionRequest)(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override
    {
        // Both strings are BSTR, so the compiler would accept them in the wrong order: the invoke
        // id comes first and the function call document second, here and in the device DTM's
        // operation.
        return Traced("IDtm::InvokeFunctionRequest",
                      [&] { return _Dtm->InvokeFunctionRequest(invokeId, functionCall, result); });
    }
    STDMETHOD(PrivateDialogEnabled)(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        // Direct instead of Traced means that the call leaves no scope trace, while the exception
        // boundary is the same. The name given to Direct is used only if the body throws.
        return Direct("IDtm::PrivateDialogEnabled", [&] { return _Dtm->PrivateDialogEnabled(enabled, result); });
    }

    // Not part of an interface the object answers.
    HRESULT Import(IStream* stream, VARIANT_BOOL* result)
    {
        // Import and Export are ordinary non-virtual members and stand in neither the COM map nor
        // a dispatch map, so only C++ code that has the object's class can call them. They still
        // go through the exception boundary and return an HRESULT like the interface methods.
        return Direct("DtmImpl::Import", [&] { return _Dtm->Import(stream, result); });
    }
    HRESULT Export(IStream* stream, VARIANT_BOOL* result)
    {
        return Direct("DtmImpl::Export", [&] { return _Dtm->Export(stream, result); });
    }

    // IDtmInformation, IDtmDocumentation, IDtmActiveXInformation
    STDMETHOD(GetInformation)(BSTR* information) override
    {
        // GetInformation takes no selector, whereas GetDocumentation and the two ActiveX queries
        // below are each asked about one function call document. All four return a single string,
        // which is also the result of the call under late binding.
        return Traced("IDtmInformation::GetInformation", [&] { return _Dtm->GetInformation(information); });
    }
    STDMETHOD(GetDocumentation)(BSTR functionCall, BSTR* documentation) override
    {
        return Direct("IDtmDocumentation::GetDocumentation",
                      [&] { return _Dtm->GetDocumentation(functionCall, documentation); });
    }
    STDMETHOD(GetActiveXGuid)(BSTR functionCall, BSTR* clsid) override
    {
        // The class id is delivered as text in a BSTR and not as a CLSID structure, which lets a
        // late-bound client receive it as a plain string.
        return Traced("IDtmActiveXInformation::GetActiveXGuid",
                      [&] { return _Dtm->GetActiveXGuid(functionCall, clsid); });
    }
    STDMETHOD(GetActiveXProgId)(BSTR functionCall, BSTR* progId) override
    {
        return Traced("IDtmActiveXInformation::GetActiveXProgId",
                      [&] { return _Dtm->GetActiveXProgId(functionCall, progId); });
    }

    // IDtmParameter
    STDMETHOD(GetParameters)(BSTR parameterPath, BSTR* parameters) override
    {
        return Traced("IDtmParameter::GetParameters", [&] { return _Dtm->GetParameters(parameterPath, parameters); });
    }
    STDMETHOD(SetParameters)(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) override
    {
        // The path and the document are both BSTR and are passed in that order. The outcome is in
        // the VARIANT_BOOL as well as in the HRESULT, so a caller has to look at both to know
        // whether the device DTM took the parameters.
        return Traced("IDtmParameter::SetParameters",
                      [&] { return _Dtm->SetParameters(parameterPath, parameters, result); });
    }

    // IFdtCommunicationEvents, IFdtCommunicationEvents2
    STDMETHOD(OnAbort)(BSTR communicationReference) override
    {
        // The communication events are entry points for the other direction: the communication
        // side calls them, and this layer forwards them on the calling thread without queuing. A
        // response is therefore inside the device DTM before the caller gets control back.
        return Traced("IFdtCommunicationEvents::OnAbort", [&] { return _Dtm->OnAbort(communicationReference); });
    }
    STDMETHOD(OnConnectResponse)(BSTR invokeId, BSTR response) override
    {
        // The invoke id is what ties the response to the request it answers, and it is forwarded
        // untouched. No table of open requests exists here, so an unknown or repeated id is not
        // noticed at this level.
        return Traced("IFdtCommunicationEvents::OnConnectResponse",
                      [&] { return _Dtm->OnConnectResponse(invokeId, response); });
    }
    STDMETHOD(OnDisconnectResponse)(BSTR invokeId, BSTR response) override
    {
        return Traced("IFdtCommunicationEvents::OnDisconnectResponse",
                      [&] { return _Dtm->OnDisconnectResponse(invokeId, response); });
    }
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) override
    {
        return Traced("IFdtCommunicationEvents::OnTransactionResponse",
                      [&] { return _Dtm->OnTransactionResponse(invokeId, response); });
    }
    STDMETHOD(OnConnectResponse2)(BSTR invokeId, BSTR parentInformation, BSTR response) override
    {
        // This variant carries the parent information between the invoke id and the response, so
        // it is not the older method with an argument appended at the end. All three are BSTR and
        // only their position tells them apart. It belongs to IFdtCommunicationEvents2 and has
        // DISPID 1 in that interface's own map, although the trace shows it beside the older
        // events.
        return Traced("IFdtCommunicationEvents::OnConnectResponse2",
                      [&] { return _Dtm->OnConnectResponse2(invokeId, parentInformation, response); });
    }

    // IDtmOnlineDiagnosis, IDtmDiagnosis
    STDMETHOD(Compare)(BSTR* compareResult) override
    {
        // Compare exists twice and the out-parameter's type selects the overload: BSTR* for
        // IDtmOnlineDiagnosis, VARIANT_BOOL* for IDtmDiagnosis. Under late binding the first is
        // DISPID 1 of its interface and the second DISPID 3 of the other. Passing a pointer of the
        // wrong type from C++ thus calls a different comparison or fails to compile.
        return Traced("IDtmOnlineDiagnosis::Compare", [&] { return _Dtm->Compare(compareResult); });
    }
    STDMETHOD(GetDeviceStatus)(BSTR* deviceStatus) override
    {
        return Traced("IDtmOnlineDiagnosis::GetDeviceStatus", [&] { return _Dtm->GetDeviceStatus(deviceStatus); });
    }
    STDMETHOD(Verify)(VARIANT_BOOL* result) override
    {
        return Traced("IDtmDiagnosis::Verify", [&] { return _Dtm->Verify(result); });
    }
    STDMETHOD(InitCompare)(BSTR systemTag, VARIANT_BOOL* result) override
    {
        // The system tag is given only here; the Compare that follows in this interface has no
        // input at all. The object to compare with must therefore be remembered by the device DTM
        // between the calls, as this class stores nothing of it.
        return Traced("IDtmDiagnosis::InitCompare", [&] { return _Dtm->InitCompare(systemTag, result); });
    }
    STDMETHOD(Compare)(VARIANT_BOOL* result) override
    {
        return Traced("IDtmDiagnosis::Compare", [&] { return _Dtm->Compare(result); });
    }
    STDMETHOD(ReleaseCompare)(VARIANT_BOOL* result) override
    {
        // No check is made that InitCompare came before, so a call without one is forwarded like
        // any other and the device DTM decides the answer.
        return Traced("IDtmDiagnosis::ReleaseCompare", [&] { return _Dtm->ReleaseCompare(result); });
    }

    // IFdtEvents
    STDMETHOD(OnChildParameterChanged)(BSTR) override
    {
        // The frame's argument is dropped: the device DTM's operation takes none and learns only
        // that some child changed, not which. The parameter stays in the signature because the
        // interface demands it, and a late-bound caller still has to supply the string that the
        // dispatch map declares.
        return Traced("IFdtEvents::OnChildParameterChanged", [&] { return _Dtm->OnChildParameterChanged(); });
    }
    STDMETHOD(OnParameterChanged)(BSTR systemTag, BSTR parameterDocument) override
    {
        return Traced("IFdtEvents::OnParameterChanged",
                      [&] { return _Dtm->OnParameterChanged(systemTag, parameterDocument); });
    }
    STDMETHOD(OnLockDataSet)(BSTR systemTag, BSTR userName) override
    {
        // This is a notification from the frame about a lock. The DTM's own request for the lock
        // is LockDataSet on IGenericDtm2, which goes to the data-set handler instead of to this
        // operation.
        return Traced("IFdtEvents::OnLockDataSet", [&] { return _Dtm->OnLockDataSet(systemTag, userName); });
    }
    STDMETHOD(OnUnlockDataSet)(BSTR systemTag, BSTR userName, VARIANT_BOOL* result) override
    {
        // Unlike the lock notification, this one has an answer, so its late-bound form yields a
        // boolean while OnLockDataSet yields nothing.
        return Traced("IFdtEvents::OnUnlockDataSet",
                      [&] { return _Dtm->OnUnlockDataSet(systemTag, userName, result); });
    }

    // IDtmChannel
    STDMETHOD(GetChannels)(IFdtChannelCollection** channels) override
    {
        // The collection comes back as an interface pointer, and by COM's rules the reference it
        // carries belongs to the caller, who releases it.
        return Direct("IDtmChannel::GetChannels", [&] { return _Dtm->GetChannels(channels); });
    }

    // IDtmOnlineParameter
    STDMETHOD(CancelAction)(BSTR invokeId, VARIANT_BOOL* result) override
    {
        // CancelAction is the cancel call of the online parameter interface; CancelRequest further
        // down is that of the single-device data access. They look alike but lead to separate
        // operations of the device DTM, so an invoke id must go to the one whose interface started
        // the work.
        return Traced("IDtmOnlineParameter::CancelAction", [&] { return _Dtm->CancelAction(invokeId, result); });
    }
    STDMETHOD(DownloadRequest)(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override
    {
        // Download and upload have identical signatures, which means that a mix-up between them
        // would compile. Both return a VARIANT_BOOL for the request itself, and nothing in the
        // signature carries transferred data back.
        return Traced("IDtmOnlineParameter::DownloadRequest",
                      [&] { return _Dtm->DownloadRequest(invokeId, parameterPath, result); });
    }
    STDMETHOD(UploadRequest)(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) override
    {
        return Traced("IDtmOnlineParameter::UploadRequest",
                      [&] { return _Dtm->UploadRequest(invokeId, parameterPath, result); });
    }

    // IDtm2, IDtmInformation2
    STDMETHOD(Environment2)
    (BSTR systemTag, IFdtContainer* container, BSTR frameInformation, VARIANT_BOOL* result) override
    {
        // The extra string stands before the out-parameter and not at the end, because the result
        // must stay last for late binding to return it. The call goes to Environment2 of the
        // device DTM; the older Environment is not called on the way.
        return Direct("IDtm2::Environment2",
                      [&] { return _Dtm->Environment2(systemTag, container, frameInformation, result); });
    }
    STDMETHOD(SetSystemGuiLabel)(BSTR systemGuiLabel, VARIANT_BOOL* result) override
    {
        return Direct("IDtm2::SetSystemGuiLabel", [&] { return _Dtm->SetSystemGuiLabel(systemGuiLabel, result); });
    }
    STDMETHOD(GetDeviceIdentificationInformation)(BSTR deviceTypeId, BSTR protocolId, BSTR* identification) override
    {
        return Traced("IDtmInformation2::GetDeviceIdentificationInformation", [&] {
            // The device type id and the protocol id are both BSTR, and swapping them would go
            // unnoticed by the compiler. The lambda names them in the order in which the interface
            // declares them.
            return _Dtm->GetDeviceIdentificationInformation(deviceTypeId, protocolId, identification);
        });
    }

    // IDtmSingleInstanceDataAccess: no items are offered.
    STDMETHOD(GetItemList)(BSTR* itemList) override
    {
        return Traced("IDtmSingleInstanceDataAccess::GetItemList", [&]() -> HRESULT {
            // The check is needed here because the list is made in this method and no device DTM
            // call tests the pointer. Without it the assignment below would write through null.
            if (itemList == nullptr) return E_POINTER;
            *itemList = SysAllocString(kSingleInstanceItemList);
            // The source text is a constant and not null, so a null result from SysAllocString can
            // only mean that memory ran out. On success the caller owns a fresh copy and frees it;
            // the constant itself is not handed out.
            return *itemList != nullptr ? S_OK : E_OUTOFMEMORY;
        });
    }
    STDMETHOD(Read)(BSTR, BSTR*) override
    {
        // With no item on offer there is nothing to read, so the call succeeds without looking at
        // the selection and without writing the out string. A caller that set its string to null
        // beforehand finds it still null. The lambda captures nothing because it uses neither the
        // arguments nor the object.
        return Traced("IDtmSingleInstanceDataAccess::Read", [] { return S_OK; });
    }
    STDMETHOD(Write)(BSTR, BSTR*) override
    {
        // A write is accepted in the same way and has no effect: the device DTM does not hear of
        // it and no answer document is produced.
        return Traced("IDtmSingleInstanceDataAccess::Write", [] { return S_OK; });
    }

    // IDtmSingleDeviceDataAccess
    STDMETHOD(CancelRequest)(BSTR invokeId, VARIANT_BOOL* result) override
    {
        // This interface works by request: the starting methods return only an HRESULT, and the
        // invoke id given to them is what a caller passes here to name the request to cancel.
        return Traced("IDtmSingleDeviceDataAccess::CancelRequest",
                      [&] { return _Dtm->CancelRequest(invokeId, result); });
    }
    STDMETHOD(ItemListRequest)(BSTR invokeId) override
    {
        // The trace carries the name of the single-instance interface although the method is
        // reached through IDtmSingleDeviceDataAccess. Filter the logs by this text and not by the
        // interface's name.
        return Traced("IDtmSingleInstanceDataAccess::ItemListRequest", [&] { return _Dtm->ItemListRequest(invokeId); });
    }
    STDMETHOD(ReadRequest)(BSTR invokeId, BSTR itemSelectionList) override
    {
        return Traced("IDtmSingleInstanceDataAccess::ReadRequest",
                      [&] { return _Dtm->ReadRequest(invokeId, itemSelectionList); });
    }
    STDMETHOD(WriteRequest)(BSTR invokeId, BSTR itemList) override
    {
        // The logged method name differs from the declared one by its Dtm prefix, so a search of
        // the trace for the plain interface and method name finds no match. The same text goes
        // into the exception handling.
        return Traced("IDtmSingleInstanceDataAccess::DtmWriteRequest",
                      [&] { return _Dtm->WriteRequest(invokeId, itemList); });
    }

    // IPersistPropertyBag, IPersistStreamInit (InitNew and GetClassID serve both)
    STDMETHOD(GetClassID)(CLSID* classId) override
    {
        // The answer comes from the template argument and not from _Dtm, so it does not depend on
        // the device DTM's state. One override serves both persistence interfaces since both
        // inherit the method from IPersist; the trace names the property bag whichever of them was
        // used.
        return Traced("IPersistPropertyBag::GetClassID", [&]() -> HRESULT {
            if (classId == nullptr) return E_POINTER;
            *classId = *pclsid;
            // The CLSID is copied into the caller's structure by value, so nothing has to be
            // freed. It equals the class id given to CComCoClass, because both use the same
            // template argument.
            return S_OK;
        });
    }
    STDMETHOD(InitNew)() override
    {
        // Both persistence interfaces declare this method with the same signature, so this single
        // override answers either, and the device DTM cannot tell which one the frame came
        // through. It must not be confused with IDtm's InitNew, which also brings a device type.
        return Traced("IPersistPropertyBag::InitNew", [&] { return _Dtm->InitNew(); });
    }
    STDMETHOD(Load)(IPropertyBag* propertyBag, IErrorLog* errorLog) override
    {
        // Load and Save are overloaded by the storage they work on, a property bag here and a
        // stream below, and the argument types pick the matching overload of the device DTM. The
        // error log is handed over as it comes, and IPersistPropertyBag allows it to be null.
        return Traced("IPersistPropertyBag::Load", [&] { return _Dtm->Load(propertyBag, errorLog); });
    }
    STDMETHOD(Save)(IPropertyBag* propertyBag, BOOL, BOOL) override
    {
        // The two flags of IPersistPropertyBag::Save, clear-dirty and save-all-properties, stop
        // here. The device DTM does not see them, so what it writes and how it treats its dirty
        // state cannot depend on what the frame asked for.
        return Traced("IPersistPropertyBag::Save", [&] { return _Dtm->Save(propertyBag); });
    }
    STDMETHOD(IsDirty)() override
    {
        // The answer is the HRESULT itself: S_OK means changed and S_FALSE means unchanged. Both
        // are success codes, so it has to be passed on exactly and compared with S_OK; SUCCEEDED
        // would be true for either.
        return Traced("IPersistStreamInit::IsDirty", [&] { return _Dtm->IsDirty(); });
    }
    STDMETHOD(Load)(IStream* stream) override
    {
        return Traced("IPersistStreamInit::Load", [&] { return _Dtm->Load(stream); });
    }
    STDMETHOD(Save)(IStream* stream, BOOL) override
    {
        // The stream's clear-dirty flag is left out just as in the property bag version, so the
        // frame's wish to keep or clear the dirty state does not reach the device DTM.
        return Traced("IPersistStreamInit::Save", [&] { return _Dtm->Save(stream); });
    }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override
    {
        // The size is written through the pointer by the device DTM, as a 64-bit value in a
        // ULARGE_INTEGER.
        return Traced("IPersistStreamInit::GetSizeMax", [&] { return _Dtm->GetSizeMax(size); });
    }

    // IGenericDtm
    STDMETHOD(GetFrameApplication)(IUnknown** frame) override
    {
        // In CDeviceDtmBase the pointer comes from QueryInterface, so the caller gets a reference
        // and has to release it. When no container is held, that implementation logs an error and
        // returns S_OK without writing the pointer. A caller should therefore start with a null
        // pointer and test it afterwards, as the HRESULT alone does not show the difference.
        return Direct("IGenericDtm::GetFrameApplication", [&] { return _Dtm->GetFrameApplication(frame); });
    }
    STDMETHOD(OpenActiveXControl)(int functionId) override
    {
        return Direct("IGenericDtm::OpenActiveXControl", [&] { return _Dtm->OpenActiveXControl(functionId); });
    }
    STDMETHOD(OpenDialogActiveXControl)(int functionId) override
    {
        return Direct("IGenericDtm::OpenDialogActiveXControl",
                      [&] { return _Dtm->OpenDialogActiveXControl(functionId); });
    }
    STDMETHOD(CloseActiveXByInvokeID)(BSTR invokeId) override
    {
        // A control can be closed in two ways: by invoke id here, or by the container control
        // pointer in CloseActiveX. The second has its own name and is not an overload, because
        // late binding finds its methods by name.
        return Direct("IGenericDtm::CloseActiveXByInvokeID", [&] { return _Dtm->CloseActiveXByInvokeID(invokeId); });
    }
    STDMETHOD(RegisterActiveX)(IDispatch* control, BSTR invokeId) override
    {
        // The control is passed as a bare IDispatch together with the invoke id, and this layer
        // stores neither. ReleaseActiveX gets only the id, so the link between the two has to be
        // kept by the device DTM.
        return Direct("IGenericDtm::RegisterActiveX", [&] { return _Dtm->RegisterActiveX(control, invokeId); });
    }
    STDMETHOD(CloseActiveX)(IDtmContainerControl* control) override
    {
        return Direct("IGenericDtm::CloseActiveX", [&] { return _Dtm->CloseActiveX(control); });
    }
    STDMETHOD(ReleaseActiveX)(BSTR invokeId) override
    {
        return Direct("IGenericDtm::ReleaseActiveX", [&] { return _Dtm->ReleaseActiveX(invokeId); });
    }
    STDMETHOD(CloseAllActiveXControls)() override
    {
        return Direct("IGenericDtm::CloseAllActiveXControls", [&] { return _Dtm->CloseAllActiveXControls(); });
    }
    STDMETHOD(DtmFunctionCall)(BSTR moduleName, BSTR functionName, BSTR argument) override
    {
        return Direct("IGenericDtm::DtmFunctionCall",
                      [&] { return _Dtm->DtmFunctionCall(moduleName, functionName, argument); });
    }
    STDMETHOD(Validate)(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted) override
    {
        // CDeviceDtmBase sets accepted to TRUE first and then asks the item's validators in turn.
        // With two validators of which the first refuses, accepted is FALSE, the message is the
        // first one's and the second is not called. An item without a definition or a validator
        // list is accepted with S_OK. A validator whose function cannot be found ends the loop
        // with S_FALSE, leaving accepted as it was, so a caller has to read the HRESULT too. The
        // message pointer may be null.
        return Direct("IGenericDtm::Validate", [&] { return _Dtm->Validate(itemName, value, message, accepted); });
    }
    STDMETHOD(GetSystemTag)(BSTR* systemTag) override
    {
        // The device DTM base gives out a copy of its tag, so the caller frees the string and may
        // change it without touching the tag that is held.
        return Direct("IGenericDtm::GetSystemTag", [&] { return _Dtm->GetSystemTag(systemTag); });
    }
    STDMETHOD(GetCommunicationDtm)(IUnknown** communication) override
    {
        // CDeviceDtmBase returns S_FALSE if the Global Interface Table does not deliver the
        // pointer. That is a success code in COM's sense, so SUCCEEDED would let it pass; compare
        // with S_OK and test the pointer as well, since a missing table gives S_OK with nothing
        // written. A pointer that is delivered carries a reference for the caller to release.
        return Direct("IGenericDtm::GetCommunicationDtm", [&] { return _Dtm->GetCommunicationDtm(communication); });
    }
    STDMETHOD(GetDtmInstanceManager)(IUnknown** manager) override
    {
        // The implementation in CDeviceDtmBase logs an error, returns S_FALSE and does not write
        // the out-pointer. The member still keeps its place in the interface and its DISPID 13,
        // because removing it would shift the methods after it for existing callers.
        return Direct("IGenericDtm::GetDtmInstanceManager", [&] { return _Dtm->GetDtmInstanceManager(manager); });
    }
    STDMETHOD(GetCommunicationReference)(BSTR* communicationReference) override
    {
        return Direct("IGenericDtm::GetCommunicationReference",
                      [&] { return _Dtm->GetCommunicationReference(communicationReference); });
    }
    STDMETHOD(GetAppPath)(BSTR* path) override
    {
        return Direct("IGenericDtm::GetAppPath", [&] { return _Dtm->GetAppPath(path); });
    }
    STDMETHOD(GetAppDataPath)(BSTR* path) override
    {
        return Direct("IGenericDtm::GetAppDataPath", [&] { return _Dtm->GetAppDataPath(path); });
    }
    STDMETHOD(GetFileContentAsBSTR)(BSTR fileName, BSTR* text, VARIANT_BOOL useCache) override
    {
        // The out string stands in the middle and the cache flag comes last. Late binding
        // therefore has no return value for this method: the dispatch map passes the text as a
        // by-reference argument, and a script has to supply a variable for it.
        return Direct("IGenericDtm::GetFileContentAsBSTR",
                      [&] { return _Dtm->GetFileContentAsBSTR(fileName, text, useCache); });
    }
    STDMETHOD(SaveRequest)(VARIANT_BOOL* result) override
    {
        return Direct("IGenericDtm::SaveRequest", [&] { return _Dtm->SaveRequest(result); });
    }
    STDMETHOD(Parse)(BSTR progId, BSTR xml, IXmlObject** object) override
    {
        // The object is created and returned by the device DTM, with the prog id ahead of the XML
        // text. Both are strings, so their order matters and is not checked by the compiler.
        return Direct("IGenericDtm::Parse", [&] { return _Dtm->Parse(progId, xml, object); });
    }
    STDMETHOD(ReadAsync)(SAFEARRAY* items, BSTR invokeId, BSTR requestId) override
    {
        // There is no out-parameter for the values, so the HRESULT speaks only for the request.
        // The object itself offers ReadAsyncCallback as an entry point for results of its own
        // reads, and the request id appears in both calls.
        return Direct("IGenericDtm::ReadAsync", [&] { return _Dtm->ReadAsync(items, invokeId, requestId); });
    }
    STDMETHOD(ReadSync)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override
    {
        // The status is last, so it is what a late-bound call returns, as an unsigned 32-bit
        // value; the result array is a by-reference argument. WriteSync, ReadSyncWithoutMessage
        // and ReadDataFromCache have the same shape, and calls to them could be exchanged without
        // a compile error.
        return Direct("IGenericDtm::ReadSync", [&] { return _Dtm->ReadSync(items, results, status); });
    }
    STDMETHOD(WriteSync)(SAFEARRAY* values, SAFEARRAY** results, ULONG* status) override
    {
        return Direct("IGenericDtm::WriteSync", [&] { return _Dtm->WriteSync(values, results, status); });
    }
    STDMETHOD(ReadOffLineItems)(SAFEARRAY* items, SAFEARRAY** results) override
    {
        // The off-line calls have no status parameter. The result array is thus the last
        // out-parameter and becomes the return value of a late-bound call, where ReadSync returns
        // the status.
        return Direct("IGenericDtm::ReadOffLineItems", [&] { return _Dtm->ReadOffLineItems(items, results); });
    }
    STDMETHOD(WriteOffLineItems)(SAFEARRAY* values, SAFEARRAY** results) override
    {
        return Direct("IGenericDtm::WriteOffLineItems", [&] { return _Dtm->WriteOffLineItems(values, results); });
    }
    STDMETHOD(GetModifiedOffLineItems)(SAFEARRAY** items) override
    {
        return Direct("IGenericDtm::GetModifiedOffLineItems", [&] { return _Dtm->GetModifiedOffLineItems(items); });
    }
    STDMETHOD(SetOffLineFile)(BSTR path) override
    {
        return Direct("IGenericDtm::SetOffLineFile", [&] { return _Dtm->SetOffLineFile(path); });
    }
    STDMETHOD(GetDtmContainerControl)(BSTR invokeId, IDtmContainerControl** control) override
    {
        return Direct("IGenericDtm::GetDtmContainerControl",
                      [&] { return _Dtm->GetDtmContainerControl(invokeId, control); });
    }
    STDMETHOD(GetUserLevel)(BSTR* userLevel) override
    {
        return Direct("IGenericDtm::GetUserLevel", [&] { return _Dtm->GetUserLevel(userLevel); });
    }
    STDMETHOD(UploadFinished)(BSTR invokeId, LONG status) override
    {
        return Direct("IGenericDtm::UploadFinished", [&] { return _Dtm->UploadFinished(invokeId, status); });
    }
    STDMETHOD(SetAllDataLoaded)(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Direct("IGenericDtm::SetAllDataLoaded", [&] { return _Dtm->SetAllDataLoaded(invokeId, success); });
    }
    STDMETHOD(DeviceValidityCallBack)(SAFEARRAY* results, int readOk) override
    {
        return Direct("IGenericDtm::DeviceValidityCallBack",
                      [&] { return _Dtm->DeviceValidityCallBack(results, readOk); });
    }
    STDMETHOD(NotifyModule)(int unused, int functionId, int notification) override
    {
        // The first argument is passed on in spite of its name, so the position of the other two
        // stays the same in the interface, here and in the device DTM.
        return Direct("IGenericDtm::NotifyModule",
                      [&] { return _Dtm->NotifyModule(unused, functionId, notification); });
    }
    STDMETHOD(NotifyPage)(int first, int functionId, BSTR page, int last) override
    {
        // The integers before and after the page string are forwarded by position. Three of the
        // four arguments are int, so a wrong order would not be caught at compile time.
        return Direct("IGenericDtm::NotifyPage", [&] { return _Dtm->NotifyPage(first, functionId, page, last); });
    }
    STDMETHOD(GetApplicationData)(BSTR key, VARIANT* value, VARIANT_BOOL* found) override
    {
        // The device DTM's operation has the Handle prefix here, as it has for setting application
        // data and for both channel data calls. Look for that name when following the call. The
        // found flag is the last parameter and so the result under late binding, while the value
        // is filled in by reference.
        return Traced("IGenericDtm::GetApplicationData",
                      [&] { return _Dtm->HandleGetApplicationData(key, value, found); });
    }
    STDMETHOD(SetApplicationData)(BSTR key, VARIANT value, VARIANT_BOOL* found) override
    {
        // The value arrives as a VARIANT by value, which under COM's rules leaves its contents
        // with the caller. The device DTM has to copy what it wants to keep, because the caller
        // may clear the variant as soon as the call returns.
        return Traced("IGenericDtm::SetApplicationData",
                      [&] { return _Dtm->HandleSetApplicationData(key, value, found); });
    }
    STDMETHOD(GetChannelData)(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document) override
    {
        return Direct("IGenericDtm::GetChannelData",
                      [&] { return _Dtm->HandleGetChannelData(context, protocolId, channelId, document); });
    }
    STDMETHOD(SetChannelData)
    (BSTR context, BSTR protocolId, BSTR channelId, BSTR document, VARIANT_BOOL* accepted) override
    {
        // Four strings come before the flag, and the first three are in the same order as in
        // GetChannelData, so a document that was read can be written back with the same context,
        // protocol and channel arguments.
        return Direct("IGenericDtm::SetChannelData",
                      [&] { return _Dtm->HandleSetChannelData(context, protocolId, channelId, document, accepted); });
    }
    STDMETHOD(GetMenuItem)(BSTR itemName, VARIANT* value) override
    {
        return Direct("IGenericDtm::GetMenuItem", [&] { return _Dtm->GetMenuItem(itemName, value); });
    }
    STDMETHOD(RefreshItems)(SAFEARRAY* items) override
    {
        return Direct("IGenericDtm::RefreshItems", [&] { return _Dtm->RefreshItems(items); });
    }
    STDMETHOD(UserDialog)(BSTR userMessage, BSTR* answer) override
    {
        return Direct("IGenericDtm::UserDialog", [&] { return _Dtm->UserDialog(userMessage, answer); });
    }
    STDMETHOD(ShowUserDialog)
    (BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message, BSTR* answer) override
    {
        return Direct("IGenericDtm::ShowUserDialog", [&] {
            // Five input strings of the same type precede the answer, so the compiler cannot
            // notice an exchange of, say, title and message. Keep the order equal in the
            // interface, in this call and in the device DTM.
            return _Dtm->ShowUserDialog(messageType, buttons, defaultButton, title, message, answer);
        });
    }
    STDMETHOD(GetDtmDataExchangeCallback)(BSTR invokeId, IDtmDataExchange** dataExchange) override
    {
        return Direct("IGenericDtm::GetDtmDataExchangeCallback",
                      [&] { return _Dtm->GetDtmDataExchangeCallback(invokeId, dataExchange); });
    }
    STDMETHOD(ReadSyncWithoutMessage)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override
    {
        return Direct("IGenericDtm::ReadSyncWithoutMessage",
                      [&] { return _Dtm->ReadSyncWithoutMessage(items, results, status); });
    }
    STDMETHOD(GetString)(BSTR key, BSTR* text) override
    {
        return Direct("IGenericDtm::GetString", [&] { return _Dtm->GetString(key, text); });
    }
    STDMETHOD(Fatal)(BSTR source, BSTR text) override
    {
        // The source comes before the text in all the logging methods. What the device DTM returns
        // is handed back, so a caller that ignores the HRESULT loses nothing but the knowledge
        // that logging failed.
        return Direct("IGenericDtm::Fatal", [&] { return _Dtm->Fatal(source, text); });
    }
    STDMETHOD(Error)(BSTR source, BSTR text) override
    {
        return Direct("IGenericDtm::Error", [&] { return _Dtm->Error(source, text); });
    }
    STDMETHOD(Debug)(BSTR source, BSTR text) override
    {
        return Direct("IGenericDtm::Debug", [&] { return _Dtm->Debug(source, text); });
    }
    // Accepted and not logged: only the other three logging methods write.
    STDMETHOD(Info)(BSTR, BSTR) override { return S_OK; }
    STDMETHOD(GetElementXml)(BSTR section, BSTR element, BSTR* xml) override
    {
        return Direct("IGenericDtm::GetElementXml", [&] { return _Dtm->GetElementXml(section, element, xml); });
    }
    STDMETHOD(GetSectionXml)(BSTR section, BSTR* xml) override
    {
        return Direct("IGenericDtm::GetSectionXml", [&] { return _Dtm->GetSectionXml(section, xml); });
    }
    STDMETHOD(GetUseCaseNameByID)(BSTR useCaseId, BSTR* name) override
    {
        return Direct("IGenericDtm::GetUseCaseNameByID", [&] { return _Dtm->GetUseCaseNameByID(useCaseId, name); });
    }
    STDMETHOD(NotifyPreparedToRelease)() override
    {
        // No argument and no out-value: the caller can tell the device DTM only that the moment
        // has come, not who is ready. Telling several callers apart is not possible through this
        // method.
        return Direct("IGenericDtm::NotifyPreparedToRelease", [&] { return _Dtm->NotifyPreparedToRelease(); });
    }
    STDMETHOD(EvaluateExpression)(BSTR expression, VARIANT_BOOL* result) override
    {
        return Direct("IGenericDtm::EvaluateExpression", [&] { return _Dtm->EvaluateExpression(expression, result); });
    }
    STDMETHOD(GetProtocolErrorDescription)(LONG status, BSTR* description) override
    {
        return Direct("IGenericDtm::GetProtocolErrorDescription",
                      [&] { return _Dtm->GetProtocolErrorDescription(status, description); });
    }

    // IGenericDtm1
    STDMETHOD(ReadDataFromCache)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override
    {
        // The cache read sits in an interface of its own, IGenericDtm1, so it has DISPID 1 there.
        // A client has to query for that interface before it can call the method, by name or
        // through the method table.
        return Direct("IGenericDtm1::ReadDataFromCache",
                      [&] { return _Dtm->ReadDataFromCache(items, results, status); });
    }

    // IGenericDtm2
    STDMETHOD(RemoveRequestFromQueueByRequestID)(BSTR requestId) override
    {
        return Direct("IGenericDtm2::RemoveRequestFromQueueByRequestID",
                      [&] { return _Dtm->RemoveRequestFromQueueByRequestID(requestId); });
    }
    STDMETHOD(ReportErrorMessageToFrame)(BSTR message) override
    {
        return Direct("IGenericDtm2::ReportErrorMessageToFrame",
                      [&] { return _Dtm->ReportErrorMessageToFrame(message); });
    }
    STDMETHOD(FdtDeviceTypeSupported)(BSTR busCategory, VARIANT_BOOL* result) override
    {
        // The question is answered through the VARIANT_BOOL; the HRESULT tells only whether it
        // could be asked. A caller that tests just the HRESULT would take a FALSE answer for
        // support.
        return Direct("IGenericDtm2::FdtDeviceTypeSupported",
                      [&] { return _Dtm->FdtDeviceTypeSupported(busCategory, result); });
    }
    STDMETHOD(IsLanguageSupported)(LONG languageId, VARIANT_BOOL* result) override
    {
        return Direct("IGenericDtm2::IsLanguageSupported",
                      [&] { return _Dtm->IsLanguageSupported(languageId, result); });
    }
    STDMETHOD(WriteAsync2)(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority) override
    {
        // Compared with the older request methods a priority is added as the last argument. It is
        // forwarded as a plain int without a range check, so limits and order are the device DTM's
        // affair.
        return Direct("IGenericDtm2::WriteAsync2",
                      [&] { return _Dtm->WriteAsync2(values, invokeId, requestId, priority); });
    }
    STDMETHOD(ReadAsync2)(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority) override
    {
        return Direct("IGenericDtm2::ReadAsync2",
                      [&] { return _Dtm->ReadAsync2(items, invokeId, requestId, priority); });
    }
    // The data-set lock through the device DTM's handler; FALSE without one.
    STDMETHOD(LockDataSet)(VARIANT_BOOL* locked) override
    {
        // The lambda names HRESULT as its return type so that each return statement yields the
        // same type, whatever the constants are defined as. The body lies inside the boundary, so
        // an exception from the handler becomes a failure code as well.
        return Direct("IGenericDtm2::LockDataSet", [&]() -> HRESULT {
            // The pointer is checked before the handler is touched. A call with a null pointer
            // thus fails without taking a lock that the caller could not learn about.
            if (locked == nullptr) return E_POINTER;
            // The handler is fetched anew on every call and may be null, so no stale pointer is
            // kept here. The && below tests it before use.
            DataSetHandler* handler = _Dtm->GetDataSetHandler();
            *locked = handler != nullptr && handler->LockDataSet() ? VARIANT_TRUE : VARIANT_FALSE;
            // S_OK is returned whether or not the lock was obtained. Without a handler, for
            // example, the outcome is S_OK with FALSE, so the caller has to read the flag.
            return S_OK;
        });
    }
    STDMETHOD(UnlockDataSet)(VARIANT_BOOL* unlocked) override
    {
        return Direct("IGenericDtm2::UnlockDataSet", [&]() -> HRESULT {
            // As with locking, a null pointer is refused before anything changes, so the data set
            // stays locked if the result cannot be reported.
            if (unlocked == nullptr) return E_POINTER;
            // A missing handler and a handler that declines both give FALSE, and the caller cannot
            // tell them apart from this method's answer.
            DataSetHandler* handler = _Dtm->GetDataSetHandler();
            *unlocked = handler != nullptr && handler->UnlockDataSet() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
    // TRUE only while this DTM holds the lock.
    STDMETHOD(IsDataSetLocked)(VARIANT_BOOL* locked) override
    {
        return Direct("IGenericDtm2::IsDataSetLocked", [&]() -> HRESULT {
            // Unlike the two calls above, this one changes nothing; it only reads the handler's
            // state, which is why the handler is held as a pointer to const.
            if (locked == nullptr) return E_POINTER;
            // Without a handler the state is not asked for and the answer is FALSE, as for a data
            // set that nobody has locked.
            const DataSetHandler* handler = _Dtm->GetDataSetHandler();
            // The lock counts as held by exclusion: every state except "not locked" and "locked by
            // other" gives TRUE. With kDataSetLockedByOther the first comparison is true and the
            // second false, so the answer is FALSE although a lock exists. A state added to the
            // enumeration later would count as held by this DTM unless it is excluded here too.
            const bool held = handler != nullptr && handler->GetLockState() != kDataSetNotLocked &&
                              handler->GetLockState() != kDataSetLockedByOther;
            *locked = held ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }

    // IGenericAuditTrail
    STDMETHOD(StartAuditSequence)(VARIANT_BOOL* result) override
    {
        // Nothing here pairs the start with an end or counts nested sequences. AuditTrailEvent can
        // likewise be forwarded outside a sequence, and the device DTM decides what that means.
        return Direct("IGenericAuditTrail::StartAuditSequence", [&] { return _Dtm->StartAuditSequence(result); });
    }
    STDMETHOD(EndAuditSequence)(VARIANT_BOOL* result) override
    {
        return Direct("IGenericAuditTrail::EndAuditSequence", [&] { return _Dtm->EndAuditSequence(result); });
    }
    STDMETHOD(AuditTrailEvent)(BSTR eventDocument) override
    {
        return Direct("IGenericAuditTrail::AuditTrailEvent", [&] { return _Dtm->AuditTrailEvent(eventDocument); });
    }

    // ITypeInfoProvider
    STDMETHOD(GetRecordInfo)(BSTR recordName, IRecordInfo** recordInfo) override
    {
        // The item and result arrays of the read and write calls are declared as arrays of records
        // for late binding, and Automation describes such records through IRecordInfo. A client
        // asks for the description by record name. The pointer is returned as VT_UNKNOWN because
        // IRecordInfo is not a dispatch interface.
        return Direct("ITypeInfoProvider::GetRecordInfo", [&] { return _Dtm->GetRecordInfo(recordName, recordInfo); });
    }

    // IDtmDataExchange: the business object's own read results; writes are not its own.
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override
    {
        // The request id is an LPWSTR and not a BSTR, so code that handles it must go by the
        // terminating zero and not rely on a length prefix. A late-bound caller passes a BSTR,
        // which can be read in that way too. The device DTM's operation has a different name,
        // HandleOwnReadResults.
        return Direct("IDtmDataExchange::ReadAsyncCallback",
                      [&] { return _Dtm->HandleOwnReadResults(results, requestId, status); });
    }
    // S_FALSE is a success code, so a caller that uses SUCCEEDED does not see an error; only a
    // comparison with S_OK shows that the results were not taken. Nothing is called that could
    // throw, so there is no wrapper.
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG) override { return S_FALSE; }

    // IGenericDtmExternal
    STDMETHOD(GetFunctionCallDocument)(int functionId, BSTR* functionCall) override
    {
        // The methods of this last interface are traced under the class name DtmImpl and not under
        // IGenericDtmExternal, which is the name to look for in a log.
        return Traced("DtmImpl::GetFunctionCallDocument",
                      [&] { return _Dtm->GetFunctionCallDocument(functionId, functionCall); });
    }
    STDMETHOD(GetMeta)(int functionId, BSTR* meta) override
    {
        return Traced("DtmImpl::GetMeta", [&] { return _Dtm->GetMeta(functionId, meta); });
    }
    STDMETHOD(RegisterMethodHost)(IUnknown* host, BSTR invokeId, int functionId) override
    {
        // A host is registered with both an invoke id and a function id, but removed by the invoke
        // id alone and looked up by the function id. The device DTM has to keep the two ids
        // together; this layer holds no list. A host it retains needs a reference of its own,
        // since the pointer is only lent for the call.
        return Traced("DtmImpl::RegisterMethodHost",
                      [&] { return _Dtm->RegisterMethodHost(host, invokeId, functionId); });
    }
    STDMETHOD(UnRegisterMethodHost)(BSTR invokeId) override
    {
        return Traced("DtmImpl::UnRegisterMethodHost", [&] { return _Dtm->UnRegisterMethodHost(invokeId); });
    }
    STDMETHOD(GetMethodHostByFunctionId)(int functionId, IUnknown** host) override
    {
        // The device DTM's operation speaks of an invoke id in its name, yet what it receives here
        // is the integer function id. Go by the argument when following the call, and do not pass
        // it the string used for registering.
        return Traced("DtmImpl::GetMethodHostByFunctionId",
                      [&] { return _Dtm->GetMethodHostByInvokeId(functionId, host); });
    }
    STDMETHOD(IsPrivateDialogEnabled)(VARIANT_BOOL* enabled) override
    {
        // The value is asked of the device DTM on each call. PrivateDialogEnabled leaves no copy
        // in this class, so there is no second state that could drift from the device DTM's.
        return Traced("DtmImpl::IsPrivateDialogEnabled", [&] { return _Dtm->IsPrivateDialogEnabled(enabled); });
    }

    // ---- Late binding: each dual interface answers its own members, the n-th method after those of
    // IDispatch at DISPID n; a method's last out-parameter is the call's result, the others are
    // by-reference arguments.
    // clang-format off
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, DtmMembers)
        DISP_METHOD(L"Environment", 1, &DtmImpl::Environment, VT_BOOL, VT_BSTR, VT_DISPATCH)
        DISP_METHOD(L"InitNew", 2, static_cast<HRESULT (DtmImpl::*)(BSTR, VARIANT_BOOL*)>(&DtmImpl::InitNew), VT_BOOL, VT_BSTR)
        DISP_METHOD(L"Config", 3, &DtmImpl::Config, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"SetCommunication", 4, &DtmImpl::SetCommunication, VT_BOOL, VT_DISPATCH)
        DISP_METHOD(L"PrepareToRelease", 5, &DtmImpl::PrepareToRelease, VT_BOOL)
        DISP_METHOD(L"PrepareToReleaseCommunication", 6, &DtmImpl::PrepareToReleaseCommunication, VT_BOOL)
        DISP_METHOD(L"ReleaseCommunication", 7, &DtmImpl::ReleaseCommunication, VT_BOOL)
        DISP_METHOD(L"PrepareToDelete", 8, &DtmImpl::PrepareToDelete, VT_BOOL)
        DISP_METHOD(L"SetLanguage", 9, &DtmImpl::SetLanguage, VT_BOOL, VT_I4)
        DISP_METHOD(L"GetFunctions", 10, &DtmImpl::GetFunctions, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"InvokeFunctionRequest", 11, &DtmImpl::InvokeFunctionRequest, VT_BOOL, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"PrivateDialogEnabled", 12, &DtmImpl::PrivateDialogEnabled, VT_BOOL, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, InformationMembers)
        DISP_METHOD(L"GetInformation", 1, &DtmImpl::GetInformation, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, DocumentationMembers)
        DISP_METHOD(L"GetDocumentation", 1, &DtmImpl::GetDocumentation, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, ActiveXInformationMembers)
        DISP_METHOD(L"GetActiveXGuid", 1, &DtmImpl::GetActiveXGuid, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetActiveXProgId", 2, &DtmImpl::GetActiveXProgId, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, ParameterMembers)
        DISP_METHOD(L"GetParameters", 1, &DtmImpl::GetParameters, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"SetParameters", 2, &DtmImpl::SetParameters, VT_BOOL, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, CommunicationEventsMembers)
        DISP_METHOD(L"OnAbort", 1, &DtmImpl::OnAbort, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"OnConnectResponse", 2, &DtmImpl::OnConnectResponse, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"OnDisconnectResponse", 3, &DtmImpl::OnDisconnectResponse, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"OnTransactionResponse", 4, &DtmImpl::OnTransactionResponse, VT_EMPTY, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, OnlineDiagnosisMembers)
        DISP_METHOD(L"Compare", 1, static_cast<HRESULT (DtmImpl::*)(BSTR*)>(&DtmImpl::Compare), VT_BSTR)
        DISP_METHOD(L"GetDeviceStatus", 2, &DtmImpl::GetDeviceStatus, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, FdtEventsMembers)
        DISP_METHOD(L"OnChildParameterChanged", 1, &DtmImpl::OnChildParameterChanged, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"OnParameterChanged", 2, &DtmImpl::OnParameterChanged, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"OnLockDataSet", 3, &DtmImpl::OnLockDataSet, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"OnUnlockDataSet", 4, &DtmImpl::OnUnlockDataSet, VT_BOOL, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, ChannelMembers)
        DISP_METHOD(L"GetChannels", 1, &DtmImpl::GetChannels, VT_DISPATCH)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, GenericDtmMembers)
        DISP_METHOD(L"GetFrameApplication", 1, &DtmImpl::GetFrameApplication, VT_UNKNOWN)
        DISP_METHOD(L"OpenActiveXControl", 2, &DtmImpl::OpenActiveXControl, VT_EMPTY, VT_I4)
        DISP_METHOD(L"OpenDialogActiveXControl", 3, &DtmImpl::OpenDialogActiveXControl, VT_EMPTY, VT_I4)
        DISP_METHOD(L"CloseActiveXByInvokeID", 4, &DtmImpl::CloseActiveXByInvokeID, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"RegisterActiveX", 5, &DtmImpl::RegisterActiveX, VT_EMPTY, VT_DISPATCH, VT_BSTR)
        DISP_METHOD(L"CloseActiveX", 6, &DtmImpl::CloseActiveX, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"ReleaseActiveX", 7, &DtmImpl::ReleaseActiveX, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"CloseAllActiveXControls", 8, &DtmImpl::CloseAllActiveXControls, VT_EMPTY)
        DISP_METHOD(L"DtmFunctionCall", 9, &DtmImpl::DtmFunctionCall, VT_EMPTY, VT_BSTR, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Validate", 10, &DtmImpl::Validate, VT_BOOL, VT_BSTR, VT_VARIANT, VT_BYREF | VT_BSTR)
        DISP_METHOD(L"GetSystemTag", 11, &DtmImpl::GetSystemTag, VT_BSTR)
        DISP_METHOD(L"GetCommunicationDtm", 12, &DtmImpl::GetCommunicationDtm, VT_UNKNOWN)
        DISP_METHOD(L"GetDtmInstanceManager", 13, &DtmImpl::GetDtmInstanceManager, VT_UNKNOWN)
        DISP_METHOD(L"GetCommunicationReference", 14, &DtmImpl::GetCommunicationReference, VT_BSTR)
        DISP_METHOD(L"GetAppPath", 15, &DtmImpl::GetAppPath, VT_BSTR)
        DISP_METHOD(L"GetAppDataPath", 16, &DtmImpl::GetAppDataPath, VT_BSTR)
        DISP_METHOD(L"GetFileContentAsBSTR", 17, &DtmImpl::GetFileContentAsBSTR, VT_EMPTY, VT_BSTR, VT_BYREF | VT_BSTR, VT_BOOL)
        DISP_METHOD(L"SaveRequest", 18, &DtmImpl::SaveRequest, VT_BOOL)
        DISP_METHOD(L"Parse", 19, &DtmImpl::Parse, VT_DISPATCH, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"ReadAsync", 20, &DtmImpl::ReadAsync, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"ReadSync", 21, &DtmImpl::ReadSync, VT_UI4, VT_ARRAY | VT_RECORD, VT_BYREF | VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"WriteSync", 22, &DtmImpl::WriteSync, VT_UI4, VT_ARRAY | VT_RECORD, VT_BYREF | VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"ReadOffLineItems", 23, &DtmImpl::ReadOffLineItems, VT_ARRAY | VT_RECORD, VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"WriteOffLineItems", 24, &DtmImpl::WriteOffLineItems, VT_ARRAY | VT_RECORD, VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"GetModifiedOffLineItems", 25, &DtmImpl::GetModifiedOffLineItems, VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"SetOffLineFile", 26, &DtmImpl::SetOffLineFile, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"GetDtmContainerControl", 27, &DtmImpl::GetDtmContainerControl, VT_DISPATCH, VT_BSTR)
        DISP_METHOD(L"GetUserLevel", 28, &DtmImpl::GetUserLevel, VT_BSTR)
        DISP_METHOD(L"UploadFinished", 29, &DtmImpl::UploadFinished, VT_EMPTY, VT_BSTR, VT_I4)
        DISP_METHOD(L"SetAllDataLoaded", 30, &DtmImpl::SetAllDataLoaded, VT_EMPTY, VT_BSTR, VT_BOOL)
        DISP_METHOD(L"DeviceValidityCallBack", 31, &DtmImpl::DeviceValidityCallBack, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_I4)
        DISP_METHOD(L"NotifyModule", 32, &DtmImpl::NotifyModule, VT_EMPTY, VT_I4, VT_I4, VT_I4)
        DISP_METHOD(L"NotifyPage", 33, &DtmImpl::NotifyPage, VT_EMPTY, VT_I4, VT_I4, VT_BSTR, VT_I4)
        DISP_METHOD(L"GetApplicationData", 34, &DtmImpl::GetApplicationData, VT_BOOL, VT_BSTR, VT_BYREF | VT_VARIANT)
        DISP_METHOD(L"SetApplicationData", 35, &DtmImpl::SetApplicationData, VT_BOOL, VT_BSTR, VT_VARIANT)
        DISP_METHOD(L"GetChannelData", 36, &DtmImpl::GetChannelData, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"SetChannelData", 37, &DtmImpl::SetChannelData, VT_BOOL, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetMenuItem", 38, &DtmImpl::GetMenuItem, VT_VARIANT, VT_BSTR)
        DISP_METHOD(L"RefreshItems", 39, &DtmImpl::RefreshItems, VT_EMPTY, VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"UserDialog", 40, &DtmImpl::UserDialog, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"ShowUserDialog", 41, &DtmImpl::ShowUserDialog, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetDtmDataExchangeCallback", 42, &DtmImpl::GetDtmDataExchangeCallback, VT_DISPATCH, VT_BSTR)
        DISP_METHOD(L"ReadSyncWithoutMessage", 43, &DtmImpl::ReadSyncWithoutMessage, VT_UI4, VT_ARRAY | VT_RECORD, VT_BYREF | VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"GetString", 44, &DtmImpl::GetString, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Fatal", 45, &DtmImpl::Fatal, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Error", 46, &DtmImpl::Error, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Debug", 47, &DtmImpl::Debug, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Info", 48, &DtmImpl::Info, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetElementXml", 49, &DtmImpl::GetElementXml, VT_BSTR, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetSectionXml", 50, &DtmImpl::GetSectionXml, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"GetUseCaseNameByID", 51, &DtmImpl::GetUseCaseNameByID, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"NotifyPreparedToRelease", 52, &DtmImpl::NotifyPreparedToRelease, VT_EMPTY)
        DISP_METHOD(L"EvaluateExpression", 53, &DtmImpl::EvaluateExpression, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"GetProtocolErrorDescription", 54, &DtmImpl::GetProtocolErrorDescription, VT_BSTR, VT_I4)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, GenericDtm1Members)
        DISP_METHOD(L"ReadDataFromCache", 1, &DtmImpl::ReadDataFromCache, VT_UI4, VT_ARRAY | VT_RECORD, VT_BYREF | VT_ARRAY | VT_RECORD)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, GenericDtm2Members)
        DISP_METHOD(L"RemoveRequestFromQueueByRequestID", 1, &DtmImpl::RemoveRequestFromQueueByRequestID, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"ReportErrorMessageToFrame", 2, &DtmImpl::ReportErrorMessageToFrame, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"FdtDeviceTypeSupported", 3, &DtmImpl::FdtDeviceTypeSupported, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"IsLanguageSupported", 4, &DtmImpl::IsLanguageSupported, VT_BOOL, VT_I4)
        DISP_METHOD(L"WriteAsync2", 5, &DtmImpl::WriteAsync2, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_BSTR, VT_I4)
        DISP_METHOD(L"ReadAsync2", 6, &DtmImpl::ReadAsync2, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_BSTR, VT_I4)
        DISP_METHOD(L"LockDataSet", 7, &DtmImpl::LockDataSet, VT_BOOL)
        DISP_METHOD(L"UnlockDataSet", 8, &DtmImpl::UnlockDataSet, VT_BOOL)
        DISP_METHOD(L"IsDataSetLocked", 9, &DtmImpl::IsDataSetLocked, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, AuditTrailMembers)
        DISP_METHOD(L"StartAuditSequence", 1, &DtmImpl::StartAuditSequence, VT_BOOL)
        DISP_METHOD(L"EndAuditSequence", 2, &DtmImpl::EndAuditSequence, VT_BOOL)
        DISP_METHOD(L"AuditTrailEvent", 3, &DtmImpl::AuditTrailEvent, VT_EMPTY, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, TypeInfoProviderMembers)
        DISP_METHOD(L"GetRecordInfo", 1, &DtmImpl::GetRecordInfo, VT_UNKNOWN, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, DataExchangeMembers)
        DISP_METHOD(L"ReadAsyncCallback", 1, &DtmImpl::ReadAsyncCallback, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_UI4)
        DISP_METHOD(L"WriteAsyncCallback", 2, &DtmImpl::WriteAsyncCallback, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_UI4)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, Dtm2Members)
        DISP_METHOD(L"Environment2", 1, &DtmImpl::Environment2, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_BSTR)
        DISP_METHOD(L"SetSystemGuiLabel", 2, &DtmImpl::SetSystemGuiLabel, VT_BOOL, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, Information2Members)
        DISP_METHOD(L"GetDeviceIdentificationInformation", 1, &DtmImpl::GetDeviceIdentificationInformation, VT_BSTR, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, DiagnosisMembers)
        DISP_METHOD(L"Verify", 1, &DtmImpl::Verify, VT_BOOL)
        DISP_METHOD(L"InitCompare", 2, &DtmImpl::InitCompare, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"Compare", 3, static_cast<HRESULT (DtmImpl::*)(VARIANT_BOOL*)>(&DtmImpl::Compare), VT_BOOL)
        DISP_METHOD(L"ReleaseCompare", 4, &DtmImpl::ReleaseCompare, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, SingleInstanceMembers)
        DISP_METHOD(L"GetItemList", 1, &DtmImpl::GetItemList, VT_BSTR)
        DISP_METHOD(L"Read", 2, &DtmImpl::Read, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"Write", 3, &DtmImpl::Write, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, CommunicationEvents2Members)
        DISP_METHOD(L"OnConnectResponse2", 1, &DtmImpl::OnConnectResponse2, VT_EMPTY, VT_BSTR, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, SingleDeviceMembers)
        DISP_METHOD(L"CancelRequest", 1, &DtmImpl::CancelRequest, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"ItemListRequest", 2, &DtmImpl::ItemListRequest, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"ReadRequest", 3, &DtmImpl::ReadRequest, VT_EMPTY, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"WriteRequest", 4, &DtmImpl::WriteRequest, VT_EMPTY, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, OnlineParameterMembers)
        DISP_METHOD(L"CancelAction", 1, &DtmImpl::CancelAction, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"DownloadRequest", 2, &DtmImpl::DownloadRequest, VT_BOOL, VT_BSTR, VT_BSTR)
        DISP_METHOD(L"UploadRequest", 3, &DtmImpl::UploadRequest, VT_BOOL, VT_BSTR, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmImpl, ExternalMembers)
        DISP_METHOD(L"GetFunctionCallDocument", 1, &DtmImpl::GetFunctionCallDocument, VT_BSTR, VT_I4)
        DISP_METHOD(L"GetMeta", 2, &DtmImpl::GetMeta, VT_BSTR, VT_I4)
        DISP_METHOD(L"RegisterMethodHost", 3, &DtmImpl::RegisterMethodHost, VT_EMPTY, VT_UNKNOWN, VT_BSTR, VT_I4)
        DISP_METHOD(L"UnRegisterMethodHost", 4, &DtmImpl::UnRegisterMethodHost, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"GetMethodHostByFunctionId", 5, &DtmImpl::GetMethodHostByFunctionId, VT_UNKNOWN, VT_I4)
        DISP_METHOD(L"IsPrivateDialogEnabled", 6, &DtmImpl::IsPrivateDialogEnabled, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_DISPATCH_INTERFACES(DtmImpl)
        DISPATCH_INTERFACE(IDtm, DtmMembers)
        DISPATCH_INTERFACE(IDtmInformation, InformationMembers)
        DISPATCH_INTERFACE(IDtmDocumentation, DocumentationMembers)
        DISPATCH_INTERFACE(IDtmActiveXInformation, ActiveXInformationMembers)
        DISPATCH_INTERFACE(IDtmParameter, ParameterMembers)
        DISPATCH_INTERFACE(IFdtCommunicationEvents, CommunicationEventsMembers)
        DISPATCH_INTERFACE(IDtmOnlineDiagnosis, OnlineDiagnosisMembers)
        DISPATCH_INTERFACE(IFdtEvents, FdtEventsMembers)
        DISPATCH_INTERFACE(IDtmChannel, ChannelMembers)
        DISPATCH_INTERFACE(IGenericDtm, GenericDtmMembers)
        DISPATCH_INTERFACE(IGenericDtm1, GenericDtm1Members)
        DISPATCH_INTERFACE(IGenericDtm2, GenericDtm2Members)
        DISPATCH_INTERFACE(IGenericAuditTrail, AuditTrailMembers)
        DISPATCH_INTERFACE(ITypeInfoProvider, TypeInfoProviderMembers)
        DISPATCH_INTERFACE(IDtmDataExchange, DataExchangeMembers)
        DISPATCH_INTERFACE(IDtm2, Dtm2Members)
        DISPATCH_INTERFACE(IDtmInformation2, Information2Members)
        DISPATCH_INTERFACE(IDtmDiagnosis, DiagnosisMembers)
        DISPATCH_INTERFACE(IDtmSingleInstanceDataAccess, SingleInstanceMembers)
        DISPATCH_INTERFACE(IFdtCommunicationEvents2, CommunicationEvents2Members)
        DISPATCH_INTERFACE(IDtmSingleDeviceDataAccess, SingleDeviceMembers)
        DISPATCH_INTERFACE(IDtmOnlineParameter, OnlineParameterMembers)
        DISPATCH_INTERFACE(IGenericDtmExternal, ExternalMembers)
    END_DISPATCH_INTERFACES()
    // clang-format on

protected:
    // Protected, so the class can serve only as a base. It leaves _Dtm null, and the forwarding
    // methods do not test for that; the derived constructor must set the pointer before any
    // interface is handed out.
    DtmImpl() = default;
    // Protected, so outside code cannot delete the object through a DtmImpl pointer and bypass the
    // reference count. The device DTM is not deleted here: by the time this runs, the derived
    // destructor has already done so, and _Dtm must not be used any more.
    ~DtmImpl() = default;

    // The device DTM; the derived class creates and deletes it.
    Dtm* _Dtm = nullptr;

private:
    // A method with a scope trace; no exception leaves it.
    template <class F>
    static HRESULT Traced(const char* scope, F&& body) noexcept
    {
        // The function is noexcept, so an exception that got past the handler would end the
        // process through std::terminate. It also must not cross the COM boundary, where the
        // caller may be written in another language. That is why the whole body, trace included,
        // stands inside the try block.
        try {
            // The trace is opened inside the try block and before the body, so its scope spans the
            // device DTM's whole call. Whatever it set up is ended by leaving the block, in the
            // normal case and when an exception unwinds, before the handler runs. A failure while
            // opening it is caught as well.
            DTM_SCOPE_TRACE(scope);
            // The body's result is returned as it is, so success codes such as S_FALSE survive.
            // This is what keeps the answer of IsDirty intact.
            return body();
        } catch (...) {
            // The conversion has to be called within the handler, because only there is an
            // exception current for it to examine. The scope name tells it which method failed;
            // the names passed in are string literals, so the pointer stays valid.
            return HResultFromCurrentException(scope);
        }
    }
    // A method without one.
    template <class F>
    static HRESULT Direct(const char* scope, F&& body) noexcept
    {
        // Apart from the missing trace this matches Traced, and moving a method from one to the
        // other changes only what is logged, not its result. A new forwarding method should use
        // one of the two, since a call to _Dtm outside them would let an exception reach the
        // frame.
        try {
            return body();
        } catch (...) {
            // Out-values written before the exception are not reset here, so after a failure code
            // the caller cannot rely on what the pointers refer to.
            return HResultFromCurrentException(scope);
        }
    }
};

}  // namespace DtmLib

#pragma once
// Interfaces a device DTM offers its FDT frame: the business object's FDT interfaces (FDT 1.2
// and the 1.2.1 additions) and the interface of its user-interface controls.
//
// All are dual interfaces. Texts are BSTRs holding FDT XML documents unless said otherwise;
// flags are VARIANT_BOOL out-parameters (VARIANT_TRUE for yes) through which the DTM answers
// whether it did what was asked. systemTag is the tag under which the frame knows the instance,
// invokeId names one request of the frame.

#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtFrame.h"

DECLARE_IID(IDtm, "036D1481-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtm2, "51E1F44B-D6A1-423D-B11F-AD38EDE78047");
DECLARE_IID(IDtmInformation, "036D147F-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmInformation2, "C2934CC6-B72D-4611-890F-1C6531D1F8EB");
DECLARE_IID(IDtmDocumentation, "036D147C-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmActiveXInformation, "036D1480-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmParameter, "036D147D-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmOnlineParameter, "036D1483-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmDiagnosis, "036D1476-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmOnlineDiagnosis, "036D1477-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmChannel, "036D1489-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IFdtEvents, "036D1478-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmSingleDeviceDataAccess, "D67240E4-664B-44B0-B692-A1D1ED3FB8F8");
DECLARE_IID(IDtmSingleInstanceDataAccess, "84F9A19A-7E38-40B5-A311-60B14F30C258");
DECLARE_IID(IDtmActiveXControl, "036D1486-387B-11D4-86E1-00E0987270B9");

// Life cycle, functions and language of a DTM instance.
struct IDtm : IDispatch {
    STDMETHOD(Environment)(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) PURE;
    STDMETHOD(InitNew)(BSTR deviceType, VARIANT_BOOL* result) PURE;
    STDMETHOD(Config)(BSTR userInformation, VARIANT_BOOL* result) PURE;
    STDMETHOD(SetCommunication)(IFdtCommunication* communication, VARIANT_BOOL* result) PURE;
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL* result) PURE;
    STDMETHOD(PrepareToReleaseCommunication)(VARIANT_BOOL* result) PURE;
    STDMETHOD(ReleaseCommunication)(VARIANT_BOOL* result) PURE;
    STDMETHOD(PrepareToDelete)(VARIANT_BOOL* result) PURE;
    STDMETHOD(SetLanguage)(LONG languageId, VARIANT_BOOL* result) PURE;
    STDMETHOD(GetFunctions)(BSTR operationPhase, BSTR* functions) PURE;
    STDMETHOD(InvokeFunctionRequest)(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) PURE;
    STDMETHOD(PrivateDialogEnabled)(VARIANT_BOOL enabled, VARIANT_BOOL* result) PURE;

protected:
    ~IDtm() = default;
};

// FDT 1.2.1 life cycle: the environment with the frame information document, and the label
// under which the frame shows the instance.
struct IDtm2 : IDispatch {
    STDMETHOD(Environment2)(BSTR systemTag, IFdtContainer* container, BSTR frameInformation, VARIANT_BOOL* result) PURE;
    STDMETHOD(SetSystemGuiLabel)(BSTR systemGuiLabel, VARIANT_BOOL* result) PURE;

protected:
    ~IDtm2() = default;
};

struct IDtmInformation : IDispatch {
    STDMETHOD(GetInformation)(BSTR* information) PURE;

protected:
    ~IDtmInformation() = default;
};

struct IDtmInformation2 : IDispatch {
    STDMETHOD(GetDeviceIdentificationInformation)(BSTR deviceTypeId, BSTR protocolId, BSTR* identification) PURE;

protected:
    ~IDtmInformation2() = default;
};

struct IDtmDocumentation : IDispatch {
    STDMETHOD(GetDocumentation)(BSTR functionCall, BSTR* documentation) PURE;

protected:
    ~IDtmDocumentation() = default;
};

// Which user-interface class shows the function of a function-call document.
struct IDtmActiveXInformation : IDispatch {
    STDMETHOD(GetActiveXGuid)(BSTR functionCall, BSTR* clsid) PURE;
    STDMETHOD(GetActiveXProgId)(BSTR functionCall, BSTR* progId) PURE;

protected:
    ~IDtmActiveXInformation() = default;
};

struct IDtmParameter : IDispatch {
    STDMETHOD(GetParameters)(BSTR parameterPath, BSTR* parameters) PURE;
    STDMETHOD(SetParameters)(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) PURE;

protected:
    ~IDtmParameter() = default;
};

// Upload and download of the parameter set; answered later through IDtmEvents.
struct IDtmOnlineParameter : IDispatch {
    STDMETHOD(CancelAction)(BSTR invokeId, VARIANT_BOOL* result) PURE;
    STDMETHOD(DownloadRequest)(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) PURE;
    STDMETHOD(UploadRequest)(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) PURE;

protected:
    ~IDtmOnlineParameter() = default;
};

// FDT 1.2.1 diagnosis: comparison with another DTM instance.
struct IDtmDiagnosis : IDispatch {
    STDMETHOD(Verify)(VARIANT_BOOL* result) PURE;
    STDMETHOD(InitCompare)(BSTR systemTag, VARIANT_BOOL* result) PURE;
    STDMETHOD(Compare)(VARIANT_BOOL* result) PURE;
    STDMETHOD(ReleaseCompare)(VARIANT_BOOL* result) PURE;

protected:
    ~IDtmDiagnosis() = default;
};

// Online compare and device status documents.
struct IDtmOnlineDiagnosis : IDispatch {
    STDMETHOD(Compare)(BSTR* compareResult) PURE;
    STDMETHOD(GetDeviceStatus)(BSTR* deviceStatus) PURE;

protected:
    ~IDtmOnlineDiagnosis() = default;
};

struct IDtmChannel : IDispatch {
    STDMETHOD(GetChannels)(IFdtChannelCollection** channels) PURE;

protected:
    ~IDtmChannel() = default;
};

// Notifications of the frame to a DTM instance.
struct IFdtEvents : IDispatch {
    STDMETHOD(OnChildParameterChanged)(BSTR systemTag) PURE;
    STDMETHOD(OnParameterChanged)(BSTR systemTag, BSTR parameterDocument) PURE;
    // Another user locked (resp. unlocked) the data set.
    STDMETHOD(OnLockDataSet)(BSTR systemTag, BSTR userName) PURE;
    STDMETHOD(OnUnlockDataSet)(BSTR systemTag, BSTR userName, VARIANT_BOOL* result) PURE;

protected:
    ~IFdtEvents() = default;
};

// FDT 1.2.1 single-device data access; answered later through IDtmSingleDeviceDataAccessEvents.
struct IDtmSingleDeviceDataAccess : IDispatch {
    STDMETHOD(CancelRequest)(BSTR invokeId, VARIANT_BOOL* result) PURE;
    STDMETHOD(ItemListRequest)(BSTR invokeId) PURE;
    STDMETHOD(ReadRequest)(BSTR invokeId, BSTR itemSelectionList) PURE;
    STDMETHOD(WriteRequest)(BSTR invokeId, BSTR itemList) PURE;

protected:
    ~IDtmSingleDeviceDataAccess() = default;
};

// FDT 1.2.1 single-instance data access, answered at once.
struct IDtmSingleInstanceDataAccess : IDispatch {
    STDMETHOD(GetItemList)(BSTR* itemList) PURE;
    STDMETHOD(Read)(BSTR itemSelectionList, BSTR* itemList) PURE;
    STDMETHOD(Write)(BSTR itemList, BSTR* result) PURE;

protected:
    ~IDtmSingleInstanceDataAccess() = default;
};

// A DTM user-interface control, created by the frame for one function call.
struct IDtmActiveXControl : IDispatch {
    // invokeId names this user interface; functionCall is the FDT function-call document; dtm
    // is the business object. result tells whether the control is ready.
    STDMETHOD(Init)(LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) PURE;
    // result is VARIANT_TRUE when the control has closed, VARIANT_FALSE when it refuses.
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL* result) PURE;

protected:
    ~IDtmActiveXControl() = default;
};

#pragma once
// A fake business object for tests of code that talks to the DTM through IGenericDtm and its
// companions (GUI objects, controls, document objects, configuration helpers, worker threads).
// It records every call, keeps the log lines it is given, serves the XML of configuration
// elements and sections from a configuration text, and answers every other method from
// settings; by default a method succeeds and leaves its out-values empty.
//
// Any thread: calls and settings are guarded by locks.
//
//   CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
//   ASSERT_OK(dtm->LoadConfiguration(L"<configuration><dataItemSection>...</configuration>"));
//   dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", L"/opt/wren/data/");
//   ... code under test ...
//   EXPECT_EQ(dtm->LogCount(wren::test::LogLevel::Error), 0u);

#include "platform/automation/ComVariant.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"
#include "testsupport/CallRecorder.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wren::test {

enum class LogLevel { Fatal, Error, Debug, Info };

struct LogEntry {
    LogLevel level;
    std::wstring source;
    std::wstring text;
};

class FakeGenericDtm : public CComObjectRootEx<CComMultiThreadModel>,
                       public IDispatchImpl<IGenericDtm>,
                       public IDispatchImpl<IGenericDtm1>,
                       public IDispatchImpl<IGenericDtm2>,
                       public IDispatchImpl<IGenericAuditTrail>,
                       public IDispatchImpl<ITypeInfoProvider>,
                       public IDispatchImpl<IGenericDtmExternal> {
public:
    BEGIN_COM_MAP(FakeGenericDtm)
        COM_INTERFACE_ENTRY(IGenericDtm)
        COM_INTERFACE_ENTRY2(IDispatch, IGenericDtm)
        COM_INTERFACE_ENTRY(IGenericDtm1)
        COM_INTERFACE_ENTRY(IGenericDtm2)
        COM_INTERFACE_ENTRY(IGenericAuditTrail)
        COM_INTERFACE_ENTRY(ITypeInfoProvider)
        COM_INTERFACE_ENTRY(IGenericDtmExternal)
    END_COM_MAP()

    // One IUnknown for all bases, so that the class can be used through CComPtr; CComObject
    // implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    // Handles the item calls ReadSync, WriteSync, ReadSyncWithoutMessage, ReadDataFromCache,
    // ReadOffLineItems, WriteOffLineItems and GetModifiedOffLineItems (method as recorded,
    // items null for the last; status null where the method has none).
    using ItemHandler =
        std::function<HRESULT(const std::wstring& method, SAFEARRAY* items, SAFEARRAY** results, ULONG* status)>;
    using ParseHandler =
        std::function<HRESULT(const std::wstring& progId, const std::wstring& xml, IXmlObject** object)>;

    static CComPtr<FakeGenericDtm> Create();

    // Calls ("IGenericDtm::GetElementXml" with section and element, ...) and result overrides.
    CallRecorder& Recorder() { return m_recorder; }

    // Fatal, Error, Debug and Info, in the order received.
    std::vector<LogEntry> LogEntries() const;
    std::size_t LogCount(LogLevel level) const;
    // Forgets the entries (a fuzz target's business object lives for the process).
    void ClearLog();

    // The configuration text that GetElementXml, GetSectionXml and GetUseCaseNameByID read:
    // sections are the children of the first "configuration" element, elements the children of
    // a section, each named by its "name" attribute or, without one, by its tag; the last of
    // equal names counts. E_INVALIDARG for a text that is not well-formed XML (the previous
    // configuration stays).
    HRESULT LoadConfiguration(std::wstring_view xml);

    // The text a BSTR-answering method hands out ("IGenericDtm::GetAppDataPath", ...); default
    // null. GetString answers the translation, else the key; GetFileContentAsBSTR the file's
    // text, else an empty text.
    void SetTextAnswer(std::wstring method, std::optional<std::wstring> text);
    void SetTranslation(std::wstring key, std::wstring text);
    void SetFileContent(std::wstring fileName, std::wstring text);
    // The flag a VARIANT_BOOL-answering method hands out ("IGenericDtm::SaveRequest", ...);
    // default VARIANT_TRUE, except IsDataSetLocked and IsPrivateDialogEnabled (VARIANT_FALSE).
    void SetFlagAnswer(std::wstring method, VARIANT_BOOL answer);
    // The object GetFrameApplication, GetCommunicationDtm or GetDtmInstanceManager hands out.
    void SetObjectAnswer(std::wstring method, IUnknown* object);
    // Validate's message for a refused value (the flag is "IGenericDtm::Validate").
    void SetValidationMessage(std::optional<std::wstring> message);
    // EvaluateExpression: empty text and "$__TRUE__$" are true, "$__FALSE__$" false, others as set
    // (default false).
    void SetExpressionResult(std::wstring expression, bool result);
    // GetProtocolErrorDescription: the text set for the status, else "Unknown Error".
    void SetProtocolErrorDescription(LONG status, std::wstring text);

    // Application data: SetApplicationData stores a copy and answers found; GetApplicationData
    // hands out a copy of a stored value and found, and leaves both untouched for other keys.
    void PutApplicationData(std::wstring key, const VARIANT& value);
    std::optional<CComVariant> ApplicationData(const std::wstring& key) const;

    void SetParseHandler(ParseHandler handler);  // without one, Parse fails with E_NOTIMPL
    void SetItemHandler(ItemHandler handler);    // without one, item calls give no array and status 0
    void SetDataExchangeCallback(std::wstring invokeId, IDtmDataExchange* callback);
    // GetRecordInfo hands out what is set for the name (null: E_FAIL), else the platform's item
    // record of that name (GetItemRecordInfo), else E_FAIL.
    void SetRecordInfo(std::wstring recordName, IRecordInfo* recordInfo);

    // What GUI objects and method hosts registered (null when none or released).
    CComPtr<IDispatch> RegisteredControl(const std::wstring& invokeId) const;
    CComPtr<IUnknown> RegisteredMethodHost(const std::wstring& invokeId) const;

    // IGenericDtm
    STDMETHOD(GetFrameApplication)(IUnknown** frame) override;
    STDMETHOD(OpenActiveXControl)(int functionId) override;
    STDMETHOD(OpenDialogActiveXControl)(int functionId) override;
    STDMETHOD(CloseActiveXByInvokeID)(BSTR invokeId) override;
    STDMETHOD(RegisterActiveX)(IDispatch* control, BSTR invokeId) override;
    STDMETHOD(CloseActiveX)(IDtmContainerControl* control) override;
    STDMETHOD(ReleaseActiveX)(BSTR invokeId) override;
    STDMETHOD(CloseAllActiveXControls)() override;
    STDMETHOD(DtmFunctionCall)(BSTR moduleName, BSTR functionName, BSTR argument) override;
    STDMETHOD(Validate)(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted) override;
    STDMETHOD(GetSystemTag)(BSTR* systemTag) override;
    STDMETHOD(GetCommunicationDtm)(IUnknown** communication) override;
    STDMETHOD(GetDtmInstanceManager)(IUnknown** manager) override;
    STDMETHOD(GetCommunicationReference)(BSTR* communicationReference) override;
    STDMETHOD(GetAppPath)(BSTR* path) override;
    STDMETHOD(GetAppDataPath)(BSTR* path) override;
    STDMETHOD(GetFileContentAsBSTR)(BSTR fileName, BSTR* text, VARIANT_BOOL useCache) override;
    STDMETHOD(SaveRequest)(VARIANT_BOOL* result) override;
    STDMETHOD(Parse)(BSTR progId, BSTR xml, IXmlObject** object) override;
    STDMETHOD(ReadAsync)(SAFEARRAY* items, BSTR invokeId, BSTR requestId) override;
    STDMETHOD(ReadSync)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override;
    STDMETHOD(WriteSync)(SAFEARRAY* values, SAFEARRAY** results, ULONG* status) override;
    STDMETHOD(ReadOffLineItems)(SAFEARRAY* items, SAFEARRAY** results) override;
    STDMETHOD(WriteOffLineItems)(SAFEARRAY* values, SAFEARRAY** results) override;
    STDMETHOD(GetModifiedOffLineItems)(SAFEARRAY** items) override;
    STDMETHOD(SetOffLineFile)(BSTR path) override;
    STDMETHOD(GetDtmContainerControl)(BSTR invokeId, IDtmContainerControl** control) override;
    STDMETHOD(GetUserLevel)(BSTR* userLevel) override;
    STDMETHOD(UploadFinished)(BSTR invokeId, LONG status) override;
    STDMETHOD(SetAllDataLoaded)(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHOD(DeviceValidityCallBack)(SAFEARRAY* results, int readOk) override;
    STDMETHOD(NotifyModule)(int unused, int functionId, int notification) override;
    STDMETHOD(NotifyPage)(int first, int functionId, BSTR page, int last) override;
    STDMETHOD(GetApplicationData)(BSTR key, VARIANT* value, VARIANT_BOOL* found) override;
    STDMETHOD(SetApplicationData)(BSTR key, VARIANT value, VARIANT_BOOL* found) override;
    STDMETHOD(GetChannelData)(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document) override;
    STDMETHOD(SetChannelData)
    (BSTR context, BSTR protocolId, BSTR channelId, BSTR document, VARIANT_BOOL* accepted) override;
    STDMETHOD(GetMenuItem)(BSTR itemName, VARIANT* value) override;
    STDMETHOD(RefreshItems)(SAFEARRAY* items) override;
    STDMETHOD(UserDialog)(BSTR userMessage, BSTR* answer) override;
    STDMETHOD(ShowUserDialog)
    (BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message, BSTR* answer) override;
    STDMETHOD(GetDtmDataExchangeCallback)(BSTR invokeId, IDtmDataExchange** dataExchange) override;
    STDMETHOD(ReadSyncWithoutMessage)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override;
    STDMETHOD(GetString)(BSTR key, BSTR* text) override;
    STDMETHOD(Fatal)(BSTR source, BSTR text) override;
    STDMETHOD(Error)(BSTR source, BSTR text) override;
    STDMETHOD(Debug)(BSTR source, BSTR text) override;
    STDMETHOD(Info)(BSTR source, BSTR text) override;
    STDMETHOD(GetElementXml)(BSTR section, BSTR element, BSTR* xml) override;
    STDMETHOD(GetSectionXml)(BSTR section, BSTR* xml) override;
    STDMETHOD(GetUseCaseNameByID)(BSTR useCaseId, BSTR* name) override;
    STDMETHOD(NotifyPreparedToRelease)() override;
    STDMETHOD(EvaluateExpression)(BSTR expression, VARIANT_BOOL* result) override;
    STDMETHOD(GetProtocolErrorDescription)(LONG status, BSTR* description) override;
    // IGenericDtm1
    STDMETHOD(ReadDataFromCache)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) override;
    // IGenericDtm2
    STDMETHOD(RemoveRequestFromQueueByRequestID)(BSTR requestId) override;
    STDMETHOD(ReportErrorMessageToFrame)(BSTR message) override;
    STDMETHOD(FdtDeviceTypeSupported)(BSTR busCategory, VARIANT_BOOL* result) override;
    STDMETHOD(IsLanguageSupported)(LONG languageId, VARIANT_BOOL* result) override;
    STDMETHOD(WriteAsync2)(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority) override;
    STDMETHOD(ReadAsync2)(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority) override;
    STDMETHOD(LockDataSet)(VARIANT_BOOL* locked) override;
    STDMETHOD(UnlockDataSet)(VARIANT_BOOL* unlocked) override;
    STDMETHOD(IsDataSetLocked)(VARIANT_BOOL* locked) override;
    // IGenericAuditTrail
    STDMETHOD(StartAuditSequence)(VARIANT_BOOL* result) override;
    STDMETHOD(EndAuditSequence)(VARIANT_BOOL* result) override;
    STDMETHOD(AuditTrailEvent)(BSTR eventDocument) override;
    // ITypeInfoProvider
    STDMETHOD(GetRecordInfo)(BSTR recordName, IRecordInfo** recordInfo) override;
    // IGenericDtmExternal
    STDMETHOD(GetFunctionCallDocument)(int functionId, BSTR* functionCall) override;
    STDMETHOD(GetMeta)(int functionId, BSTR* meta) override;
    STDMETHOD(RegisterMethodHost)(IUnknown* host, BSTR invokeId, int functionId) override;
    STDMETHOD(UnRegisterMethodHost)(BSTR invokeId) override;
    STDMETHOD(GetMethodHostByFunctionId)(int functionId, IUnknown** host) override;
    STDMETHOD(IsPrivateDialogEnabled)(VARIANT_BOOL* enabled) override;

protected:
    FakeGenericDtm();
    ~FakeGenericDtm();

private:
    struct Configuration;
    struct MethodHost {
        CComPtr<IUnknown> host;
        int functionId;
    };

    HRESULT Plain(const wchar_t* method, std::vector<std::wstring> args);
    HRESULT AnswerText(const wchar_t* method, std::vector<std::wstring> args, BSTR* out);
    HRESULT AnswerFlag(const wchar_t* method, std::vector<std::wstring> args, VARIANT_BOOL* out);
    HRESULT AnswerObject(const wchar_t* method, IUnknown** out);
    HRESULT Items(const wchar_t* method, SAFEARRAY* items, SAFEARRAY** results, ULONG* status);
    HRESULT Log(const wchar_t* method, LogLevel level, BSTR source, BSTR text);

    CallRecorder m_recorder;
    mutable std::mutex m_lock;
    std::vector<LogEntry> m_log;
    std::unique_ptr<Configuration> m_configuration;
    std::map<std::wstring, std::optional<std::wstring>, std::less<>> m_texts;
    std::map<std::wstring, VARIANT_BOOL, std::less<>> m_flags;
    std::map<std::wstring, CComPtr<IUnknown>, std::less<>> m_objects;
    std::map<std::wstring, std::wstring> m_translations;
    std::map<std::wstring, std::wstring> m_files;
    std::optional<std::wstring> m_validationMessage;
    std::map<std::wstring, bool> m_expressions;
    std::map<LONG, std::wstring> m_protocolErrors;
    std::map<std::wstring, CComVariant> m_applicationData;
    ParseHandler m_parseHandler;
    ItemHandler m_itemHandler;
    std::map<std::wstring, CComPtr<IDtmDataExchange>> m_dataExchange;
    std::map<std::wstring, CComPtr<IRecordInfo>> m_recordInfos;
    std::map<std::wstring, CComPtr<IDispatch>> m_controls;
    std::map<std::wstring, MethodHost> m_methodHosts;
};

}  // namespace wren::test

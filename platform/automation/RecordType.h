#pragma once
// RecordType: IRecordInfo over a description of a plain C++ struct, so that SAFEARRAYs and
// VARIANTs can hold records without a type library.
//
//   struct DataItemValue { BSTR name; VARIANT value; };
//   const RecordDescription kDataItemValue{L"DataItemValue", CLSID_..., sizeof(DataItemValue),
//       {RECORD_FIELD(DataItemValue, name, VT_BSTR), RECORD_FIELD(DataItemValue, value, VT_VARIANT)}};
//   CComPtr<IRecordInfo> info;
//   CreateRecordInfo(kDataItemValue, &info);

#include "platform/automation/RecordInfo.h"
#include "platform/com/ComObject.h"

#include <cstddef>
#include <string>
#include <vector>

struct RecordField {
    std::wstring name;
    // VT_I1 VT_UI1 VT_I2 VT_UI2 VT_BOOL VT_I4 VT_UI4 VT_INT VT_UINT VT_R4 VT_ERROR VT_I8 VT_UI8
    // VT_R8 VT_CY VT_DATE VT_BSTR VT_VARIANT VT_UNKNOWN VT_DISPATCH.
    VARTYPE vt;
    ULONG offset;
};

struct RecordDescription {
    std::wstring name;
    GUID guid;
    ULONG size;  // sizeof the struct
    std::vector<RecordField> fields;
};

// A field entry named after the member.
#define RECORD_FIELD(Struct, member, type) \
    RecordField { L## #member, (type), static_cast<ULONG>(offsetof(Struct, member)) }

// Any thread: a record type never changes after creation.
//
// Records are plain memory of the described size. Bytes outside the fields (padding, reserved
// members) are copied as they are. GetField/PutField work on the fields by name through VARIANTs;
// a name the type lacks is TYPE_E_ELEMENTNOTFOUND. The out-variant of GetField and
// GetFieldNoCopy must hold a valid variant: it is cleared first. PutField converts the value to
// the field's type (VT_VARIANT fields take a copy as it is, references resolved); PutFieldNoCopy
// hands the value's contents over to the record and leaves *pvarField VT_EMPTY. GetTypeInfo is
// E_NOTIMPL: there are no type libraries. Two record types match when name, GUID and size agree.
class RecordType : public CComObjectRootEx<CComMultiThreadModel>, public IRecordInfo {
public:
    BEGIN_COM_MAP(RecordType)
        COM_INTERFACE_ENTRY(IRecordInfo)
    END_COM_MAP()

    // E_INVALIDARG for an empty or duplicate field name, an unsupported type, a field that lies
    // outside the size, overlaps another or is not aligned for its type, or a zero size.
    static HRESULT Create(const RecordDescription& description, IRecordInfo** info);

    STDMETHOD(RecordInit)(PVOID pvNew) override;
    STDMETHOD(RecordClear)(PVOID pvExisting) override;
    STDMETHOD(RecordCopy)(PVOID pvExisting, PVOID pvNew) override;
    STDMETHOD(GetGuid)(GUID* pguid) override;
    STDMETHOD(GetName)(BSTR* pbstrName) override;
    STDMETHOD(GetSize)(ULONG* pcbSize) override;
    STDMETHOD(GetTypeInfo)(ITypeInfo** ppTypeInfo) override;
    STDMETHOD(GetField)(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) override;
    STDMETHOD(GetFieldNoCopy)(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField, PVOID* ppvDataCArray) override;
    STDMETHOD(PutField)(ULONG wFlags, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) override;
    STDMETHOD(PutFieldNoCopy)(ULONG wFlags, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) override;
    STDMETHOD(GetFieldNames)(ULONG* pcNames, BSTR* rgBstrNames) override;
    STDMETHOD_(BOOL, IsMatchingType)(IRecordInfo* pRecordInfo) override;
    STDMETHOD_(PVOID, RecordCreate)() override;
    STDMETHOD(RecordCreateCopy)(PVOID pvSource, PVOID* ppvDest) override;
    STDMETHOD(RecordDestroy)(PVOID pvRecord) override;

protected:
    explicit RecordType(RecordDescription description) : m_description(std::move(description)) {}
    ~RecordType() = default;

private:
    const RecordField* FindField(LPCOLESTR name) const;
    HRESULT StoreField(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField, bool takeOver);

    const RecordDescription m_description;
};

// The IRecordInfo of a described record type.
HRESULT CreateRecordInfo(const RecordDescription& description, IRecordInfo** info);

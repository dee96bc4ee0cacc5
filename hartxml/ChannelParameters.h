#pragma once
// ChannelParameters: builds and reads the FDT HART channel parameter document of one process
// channel (templates "ChannelParameter.xml" and "ChannelParameter1_2.xml").
//
//   x:FDT
//     x:FDTChannelType / fdt:VersionInformation name vendor version date
//     x:FDTChannel fdt:tag fdt:id protectedByChannelAssignment fdt:dataType byteLength fdt:signalType
//       fdt:SemanticInformation applicationDomain semanticId
//       x:ParameterAddress fftypes:communicationReference index subIndex
//       x:ReadCommand commandNumber / x:Reply / fdt:ChannelReference idref ...
//       x:WriteCommand commandNumber / x:Request, x:Reply / fdt:ChannelReference idref ...
//       fdt:Ranges / fdt:Range / fdt:LowerRange, fdt:UpperRange        (one group per command)
//
// Parse detaches the template's read and write command elements and holds them; they come back,
// at the end of the channel element, only through SetReadCommand and SetWriteCommand, so a channel
// without a read or write command is described without one. Every member but AddDummyFDTRanges
// logs its failure (source and text of its own) and succeeds; what it changed before stays.
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class ChannelParameters : public HartXmlDocument<_ChannelParameters>,
                          public CComCoClass<ChannelParameters, &CLSID_ChannelParameters> {
public:
    BEGIN_COM_MAP(ChannelParameters)
        COM_INTERFACE_ENTRY(_ChannelParameters)
        XML_DOCUMENT_INTERFACE_ENTRIES(_ChannelParameters)
    END_COM_MAP()

    ChannelParameters();

    // Writes the first element written "fdt:VersionInformation" anywhere in the document.
    STDMETHOD(put_VendorInfo)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE value) override;
    STDMETHOD(SetFDTChannel)
    (BSTR tag, BSTR id, VARIANT_BOOL channelprotected, BSTR datatype, short byteLength, BSTR signalType) override;
    // channelRef holds the references from index 0; each call appends the command and one range group.
    STDMETHOD(SetReadCommand)(short CommandNumber, short channelRefcount, SAFEARRAY** channelRef) override;
    STDMETHOD(SetWriteCommand)
    (short CommandNumber, short requestChannelRefCount, SAFEARRAY** requestChannelRef, short responseChannelRefCount,
     SAFEARRAY** responseChannelRef) override;
    // Appends one empty range group to the channel element; fails (without logging) like a plain member.
    STDMETHOD(AddDummyFDTRanges)() override;
    STDMETHOD(GetFDTChannel)
    (BSTR* tag, BSTR* id, VARIANT_BOOL* channelprotected, BSTR* datatype, short* byteLength, BSTR* signalType) override;
    STDMETHOD(put_BasicChannel)(BSTR tag, BSTR value) override;
    STDMETHOD(SetVersionInformation)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate) override;
    STDMETHOD(SetSemanticInformation)(BSTR applicationDomain, BSTR semanticId) override;
    STDMETHOD(SetParameterAddress)(BSTR CommunicationReference, short index, short subIndex) override;
    STDMETHOD(GetVersionInformation)(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion, DATE* dtmdate) override;

protected:
    ~ChannelParameters() override;

    // Loads, then detaches the command elements (also after a failed load).
    [[nodiscard]] HRESULT ParseText(BSTR xmlData) override;

private:
    [[nodiscard]] HRESULT CleanupDomDocument();
    [[nodiscard]] HRESULT DetachCommands();
    [[nodiscard]] HRESULT AddRanges();
    [[nodiscard]] HRESULT PutReadCommand(short commandNumber, short count, SAFEARRAY** references);
    [[nodiscard]] HRESULT PutWriteCommand(short commandNumber, short requestCount, SAFEARRAY** requestReferences,
                                          short responseCount, SAFEARRAY** responseReferences);
    // Appends the command element, with "commandNumber", to the channel element.
    [[nodiscard]] HRESULT AttachCommand(IXMLDOMNode* command, short commandNumber);
    // Appends count channel references taken from references to holder.
    [[nodiscard]] HRESULT AddChannelReferences(IXMLDOMNode* holder, short count, SAFEARRAY** references);
    // Runs body; a failure is logged under source as prefix, number, two blanks, description.
    template <class Body>
    [[nodiscard]] HRESULT Handled(std::wstring_view source, std::wstring_view prefix, Body&& body);

    CComPtr<IXMLDOMNode> m_readCommand;
    CComPtr<IXMLDOMNode> m_readReply;
    CComPtr<IXMLDOMNode> m_writeCommand;
    CComPtr<IXMLDOMNode> m_writeRequest;
    CComPtr<IXMLDOMNode> m_writeReply;
};

}  // namespace HartXml

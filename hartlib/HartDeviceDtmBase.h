#pragma once
// CHartDeviceDtmBase: the device DTM base of a HART field device. It fills in the protocol
// hooks of CDeviceDtmBase: it creates the offline data source, the HART configuration, the HART
// transaction manager and (on the first successful connection) the HART data source; builds the
// connect and disconnect documents and takes the connect response; persists the HART part of
// the DTM's state; creates the DTM's channels from the channel module configuration and answers
// the channel, parameter and device identification documents.
//
// Still abstract: the device class adds ExtendInformationDocument and ReservedHook, may create
// its own data source in InitializeHartDataSource and adds its protocol error texts in
// InitializeProtocolErrorDescription after calling this class's version.
//
// The channel configuration text is INI text (UTF-8, the narrow code page here): a section
// "Modules" naming the option chosen for each channel module, then one section per channel,
// named by the channel id. It is built for a new DTM from "DefaultChannelConfiguration.ini",
// persisted as "ChannelData", and read by the channel and parameter documents.
//
// Sources: HartDeviceDtmBase.cpp (construction, initialisation, error texts),
// ...Connection.cpp, ...Persistence.cpp, ...Channels.cpp, ...ChannelData.cpp,
// ...Parameters.cpp, ...Identification.cpp.
//
// User-interface thread only (the business object's apartment). The data sources it creates are
// used afterwards on the transaction manager's worker, which receives the HART data source only
// once it is complete.

#include "hartlib/ChannelComponents.h"

#include "DtmLib/bo/DeviceDtmBase.h"

#include <map>
#include <string>

namespace HartLib {

// Protocol error codes of the HART layer that have a text.
inline constexpr LONG kBadSimulationFileAccessDenied = static_cast<LONG>(0x80000152u);

// Application-data keys answered here.
inline constexpr wchar_t kAddress1Key[] = L"ADDRESS_1";
inline constexpr wchar_t kAddress2Key[] = L"ADDRESS_2";
inline constexpr wchar_t kAddress3Key[] = L"ADDRESS_3";
inline constexpr wchar_t kDeviceTagKey[] = L"DEVICE_TAG";
// The longest device tag taken (from the frame or a saved state): a HART long tag has 32
// characters.
inline constexpr std::size_t kMaxDeviceTagLength = 1024;
inline constexpr wchar_t kChannelModuleDataKey[] = L"DTM_CHANNEL_MODULE_DATA";

// How the channels are created: from "DefaultChannelConfiguration.ini" for a new DTM, from
// the stored channel configuration text for a loaded one.
enum ChannelInitializeType : int { ChannelInitializeNew = 0, ChannelInitializeLoad = 1 };

class CHartDeviceDtmBase : public DtmLib::CDeviceDtmBase {
public:
    CHartDeviceDtmBase();
    ~CHartDeviceDtmBase() override;

    // The text of a protocol error code in the current language; "Unknown Error" for a code
    // without one. Always S_OK.
    HRESULT GetProtocolErrorDescription(LONG code, BSTR* text) override;

    // "ADDRESS_1" to "ADDRESS_3" and "DEVICE_TAG"; "DTM_CHANNEL_MODULE_DATA" is answered with
    // nothing; every other key goes to the base.
    HRESULT HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found) override;
    HRESULT HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* handled) override;

    // The channel parameter document of one channel: the HART document for a supported
    // protocol, the basic one otherwise.
    HRESULT HandleGetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document) override;
    // Takes the protection flag of the channel from a HART channel parameter document.
    HRESULT HandleSetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR document,
                                 VARIANT_BOOL* accepted) override;

    // The pairs "BusAddress", "DeviceTag", "Address1" to "Address3", "OffLineData" and
    // "ChannelData", after the base's, in this order.
    HRESULT WriteToStream(DtmLib::PersistManager& persist) override;
    HRESULT ReadFromStream(DtmLib::PersistManager& persist) override;

protected:
    void InitializeDataSource() override;
    void InitializeProtocolConfiguration() override;
    void InitializeProtocolErrorDescription() override;
    // Creates the HART data source on the first connection and switches to it.
    void OnCommunicationSet() override;
    HRESULT HandleGetParameter(BSTR parameterPath, BSTR* parameters) override;
    HRESULT HandleSetParameter(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* accepted) override;
    // 0 connected; 1 not connected (the frame is told and shown why); otherwise the failure of
    // reading the communication reference.
    HRESULT HandleConnectResponse(BSTR invokeId, BSTR response) override;
    // A new reference the caller owns (null when the template does not parse).
    IXmlObject* PrepareConnectRequest() override;
    IXmlObject* PrepareDisConnectRequest() override;
    // 0 when the device reports a device status of 0, 0x80000000 for any other value, else the
    // failure of reading "DEVICE_STATUS".
    DtmLib::StatusCode GetDeviceStatus() override;
    HRESULT HandleGetChannelsCollection(IFdtChannelCollection** channels) override;
    // Hands the response to the waiting transaction; always S_OK.
    HRESULT HandleTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT HandleDeviceIdentificationInformation(BSTR deviceTypeId, BSTR protocolId, BSTR* identification) override;
    // The base's channel hook: HandleInitializeChannel.
    int InitializeChannels(int mode) override;
    int ReleaseChannels() override;
    int InitializeCommunication() override;
    DtmLib::TransactionManager* CreateTransactionManager() override;

    // Creates the online data source and wires it to the DTM; a derived DTM creates its own
    // source class and performs the same wiring (WireHartDataSource).
    virtual void InitializeHartDataSource();
    void WireHartDataSource(DtmLib::DataSource* dataSource);

    // Channels (HartDeviceDtmBaseChannels.cpp). Always 0.
    long HandleInitializeChannel(ChannelInitializeType type);
    // Creates the channels that the "Modules" section of the INI text names; with keep, appends
    // the full channel configuration text to _ChannelConfiguration.
    void CreateChannels(const std::string& text, bool keep);

    // An FDT 1.2.1 frame reported a release number other than 0.
    bool IsFdt121Frame() const { return _FrameFdtVersion.release != 0; }
    // Parse of a HART document by class name ("ConnectRequest"): the object when it was created
    // and parsed; otherwise the failure (E_FAIL when no object came) and no object.
    [[nodiscard]] HRESULT ParseHartDocument(const wchar_t* className, BSTR xml, CComPtr<IXmlObject>& document);
    // The text of a data-folder template and its parse into a HART document; E_FAIL (logged)
    // when the template cannot be read.
    [[nodiscard]] HRESULT ParseHartTemplate(const wchar_t* className, const wchar_t* templateName,
                                            CComPtr<IXmlObject>& document);

    CComPtr<IChannelDictionary> _ChannelsDictionary;
    bool _HartDataSourceCreated = false;
    std::map<LONG, std::wstring> _ProtocolErrorDescriptions;
    std::string _ChannelConfiguration;
    unsigned char _Address1 = 0;
    unsigned char _Address2 = 0;
    unsigned char _Address3 = 0;
    // The device's tag, persisted and sent with the connect request.
    std::wstring _DeviceTag;
};

}  // namespace HartLib

// CHartDeviceDtmBase: creation of the channel objects from the channel module configuration and
// the channel configuration text of a new DTM.
//
// Without a channel dictionary no channel is created; a channel whose component cannot be
// created, or that has no "channel" element while the text is built, is logged and left out
// (it takes no channel number and no bits).
#include "hartlib/ChannelConfigurationText.h"
#include "hartlib/HartDeviceDtmBase.h"

#include "DtmLib/config/ChannelDefinitions.h"
#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/text/Utf8.h"

#include <cstdint>
#include <exception>
#include <string>

namespace HartLib {

namespace {

// Joined to _AppDataFolder for the fault text, so that path is what the user is told to look at.
constexpr wchar_t kDefaultChannelConfiguration[] = L"DefaultChannelConfiguration.ini";
// The channel type that draws on the input bit counter; any other type text counts as output.
constexpr wchar_t kInputChannel[] = L"input";

std::wstring Number(long value) { return std::to_wstring(value); }

}  // namespace

// The mode is cast unchecked: a value that is neither New nor Load matches no branch in
// HandleInitializeChannel and changes nothing.
int CHartDeviceDtmBase::InitializeChannels(int mode)
{
    return static_cast<int>(HandleInitializeChannel(static_cast<ChannelInitializeType>(mode)));
}

// New reads the default configuration, checks it and has CreateChannels build both the channel
// objects and the text to be saved; Load builds only the objects from the text already held. The
// result is 0 on every path, so a caller learns of a bad default configuration from
// _NewInstanceFault, not from the return value.
long CHartDeviceDtmBase::HandleInitializeChannel(ChannelInitializeType type)
{
    try {
        if (type == ChannelInitializeNew) {
            CComBSTR text;
            if (!GetFileContent(kDefaultChannelConfiguration, &text) || text.Length() == 0) {
                // A new instance without its channels would be saved without them.
                const std::wstring path = _AppDataFolder + kDefaultChannelConfiguration;
                std::wstring why = DtmLib::DescribeUnreadableFile(path);
                if (why.empty()) why = L"it cannot be read";
                // The first fault wins. A later check that fails on the same empty or missing text
                // is still logged but does not replace the original reason.
                if (_NewInstanceFault.empty()) _NewInstanceFault = DtmLib::DataFileFault(path, why);
                DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleInitializeChannel " + DtmLib::DataFileFault(path, why));
            }
            // The configuration helpers take a narrow string, so the wide file text is turned into
            // UTF-8 first and the BSTR is freed before the channels are built.
            std::string configuration = wren::utf8::FromWide(DtmLib::BstrText(text));
            text.Empty();
            if (const std::string fault = ChannelConfigurationFault(configuration); !fault.empty()) {
                const std::wstring path = _AppDataFolder + kDefaultChannelConfiguration;
                const std::wstring why = L"it is no channel configuration: " + wren::utf8::ToWide(fault);
                if (_NewInstanceFault.empty()) _NewInstanceFault = DtmLib::DataFileFault(path, why);
                DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleInitializeChannel " + DtmLib::DataFileFault(path, why));
                // None of the rejected text reaches CreateChannels. The call is still made, so
                // channels of an earlier run are cleared from the dictionary.
                configuration.clear();
            }
            // CreateChannels appends to this member. Without the clear, a second New would leave
            // the configuration text in it twice.
            _ChannelConfiguration.clear();
            CreateChannels(configuration, true);
        } else if (type == ChannelInitializeLoad) {
            // The member is passed by reference as the input. That works because CreateChannels
            // writes to it only when keep is true.
            CreateChannels(_ChannelConfiguration, false);
        }
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleInitializeChannel catch block hr = " +
                      std::to_wstring(error.Error()) + L", Description = " + DtmLib::BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CHartDeviceDtmBase::HandleInitializeChannel ") + error.what());
    }
    return 0;
}

// Walks module, chosen option and channel element in turn. Each element gives a channel object in
// the dictionary and, with keep, a section of its own in the written text, which is appended to
// _ChannelConfiguration once at the end.
void CHartDeviceDtmBase::CreateChannels(const std::string& text, bool keep)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::CreateChannels");
    ChannelIni reader;
    LoadChannelIni(reader, text);
    ChannelIni writer;
    PrepareChannelIniWriter(writer);

    // Each key of this section is a module name and its value is the option chosen for that
    // module.
    const std::list<std::wstring> modules = ChannelIniKeys(reader, kModulesSection);
    if (_ChannelsDictionary) {
        (void)_ChannelsDictionary->Clear();
    } else {
        // The loop below still runs without a dictionary, because with keep the configuration text
        // has to be built all the same.
        DTM_LOG_ERROR("CHartDeviceDtmBase::CreateChannels no channel dictionary: no channel is created");
    }

    // Both counters live outside the module loop, so bit positions go on from one module to the
    // next, separately for input and output.
    std::int16_t inputBits = 0;
    std::int16_t outputBits = 0;
    long channelNumber = 0;
    for (const std::wstring& module : modules) {
        const std::wstring option = ChannelIniText(reader, kModulesSection, module.c_str());
        // Copied before the definitions are looked up, so the choice stays in the new text even
        // when the module or option is not found below.
        if (keep) (void)writer.SetValue(kModulesSection, module.c_str(), option.c_str());
        DtmLib::ChannelModuleDefinition* moduleDefinition = _DtmConfigurationHelper.GetChannelModuleDefinition(module);
        if (moduleDefinition == nullptr) {
            DTM_LOG_ERROR(L"CHartDeviceDtmBase::CreateChannels unable to find the module configuration item = " +
                          module);
            continue;
        }
        DtmLib::ChannelModuleOptionDefinition* optionDefinition = moduleDefinition->GetOption(option);
        if (optionDefinition == nullptr) {
            DTM_LOG_ERROR(L"CHartDeviceDtmBase::CreateChannels unable to find the option configuration item = " +
                          option);
            continue;
        }
        for (const DtmLib::ConfigurationElementDefinition* element : *optionDefinition->GetChildren()) {
            const std::wstring channelName = element->GetName();
            if (_ChannelsDictionary) {
                CComPtr<IGenericFdtChannel> channel;
                CLSID clsid{};
                HRESULT hr = CLSIDFromProgID(kGenericFdtChannelProgId, &clsid);
                if (SUCCEEDED(hr)) {
                    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IGenericFdtChannel,
                                          reinterpret_cast<void**>(&channel));
                }
                // A null channel gives a null fdtChannel, so the test below covers a failed
                // creation as well as a component without IFdtChannel.
                CComQIPtr<IFdtChannel> fdtChannel(channel.p);
                if (FAILED(hr) || !fdtChannel) {
                    DTM_LOG_ERROR(L"CHartDeviceDtmBase::CreateChannels cannot create the channel " + channelName +
                                  L" hr = " + std::to_wstring(hr));
                } else {
                    const CComBSTR name(channelName.c_str());
                    // The _com_error ends the whole run and is caught in HandleInitializeChannel.
                    // As the text is appended only after the loop, no half-built configuration is
                    // stored.
                    if (!name) _com_issue_error(E_OUTOFMEMORY);
                    (void)channel->Initialize(name, m_genericDtm);
                    (void)_ChannelsDictionary->Add(name, fdtChannel);
                }
            }
            // Load is done with the element here; numbers and bit positions matter only for the
            // text being written.
            if (!keep) continue;
            DtmLib::ChannelDefinition* definition = _DtmConfigurationHelper.GetChannelDefinition(channelName);
            if (definition == nullptr) {
                DTM_LOG_ERROR(L"CHartDeviceDtmBase::CreateChannels no channel definition for " + channelName);
                // Leaves before the counters move, so the next channel takes the number and bits
                // this one would have had.
                continue;
            }
            const wchar_t* section = channelName.c_str();
            // A reference, so that the addition after the section is written advances the counter
            // of the right direction.
            std::int16_t& bits = definition->GetChannelType() == kInputChannel ? inputBits : outputBits;
            // The position in the definition is relative to the channel's own data. With a first
            // input of 4 bytes and a second input at position 0, the first is written at 0, the
            // counter becomes 32 and the second is written at 32; an output between them still
            // starts from the output counter.
            const auto bitPosition = static_cast<std::int16_t>(definition->GetBitPosition() + bits);
            // The values are taken here, before the counters advance, so the section holds this
            // channel's own number and offset.
            const std::pair<const wchar_t*, std::wstring> keys[] = {
                {L"name", definition->GetName()},
                {L"dataType", DtmLib::GetFdtDataType(definition->GetDataType())},
                {L"channelType", definition->GetChannelType()},
                {L"label", definition->GetLabel()},
                {L"commandNumber", Number(definition->GetCommandNumber())},
                {L"operation", definition->GetOperation()},
                {L"bitPosition", Number(bitPosition)},
                {L"bitLength", Number(static_cast<std::int16_t>(definition->GetBitLength()))},
                {L"api", Number(static_cast<std::int16_t>(definition->GetApi()))},
                {L"channelNumber", Number(channelNumber)},
                {L"protected", definition->IsProtected() ? L"true" : L"false"},
            };
            for (const auto& [key, value] : keys) (void)writer.SetValue(section, key, value.c_str());
            // Advances by whole bytes, not by the bit length. The sum is held in 16 bits, so one
            // direction must stay below 32768 bits: 4095 bytes give 32760.
            bits = static_cast<std::int16_t>(bits + 8 * definition->GetByteCount());
            ++channelNumber;
            for (const DtmLib::ConfigurationElementDefinition* child : *optionDefinition->GetChildren()) {
                (void)writer.SetValue(section, child->GetType().c_str(), child->GetName().c_str());
            }
        }
    }
    // Load skips this, so the text that was loaded stays exactly as it was.
    if (keep) _ChannelConfiguration += SaveChannelIni(writer);
}

// Drops the channel objects but keeps _ChannelConfiguration, from which a later Load can build
// them again.
int CHartDeviceDtmBase::ReleaseChannels()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::ReleaseChannels");
    if (_ChannelsDictionary) (void)_ChannelsDictionary->Clear();
    return 0;
}

// Hands out the dictionary itself through its collection interface, not a copy. A successful
// QueryInterface adds a reference that the caller must release.
HRESULT CHartDeviceDtmBase::HandleGetChannelsCollection(IFdtChannelCollection** channels)
{
    DTM_LOG_DEBUG("--------- CHartDeviceDtmBase::HandleGetChannelsCollection ---- ChannelSize =  " +
                  std::to_string(_ChannelSize));
    if (channels == nullptr) return E_POINTER;
    *channels = nullptr;
    // The result that stands when there is no dictionary; the caller then gets a null collection
    // with it.
    HRESULT hr = E_NOINTERFACE;
    if (_ChannelsDictionary) {
        hr = _ChannelsDictionary->QueryInterface(IID_IFdtChannelCollection, reinterpret_cast<void**>(channels));
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR(" CHartDeviceDtmBase Failed to create _ChannelsDictionary hr = " + std::to_string(hr));
    }
    return hr;
}

}  // namespace HartLib

// The data types of the FDT document attributes that the DTM reads or writes as typed values.
// The FDT schemas ("x-schema:" XDR files) type these attributes; the XML library cannot read
// XDR, so the types the DTM depends on are listed here instead. They apply to attributes of
// elements in any "x-schema:" namespace; every other attribute reads as its text.

#include "platform/xml/internal/TypedValue.h"

#include <array>

namespace wren::xml {

namespace {

struct TypedAttribute {
    std::string_view element;    // local name of the owner element
    std::string_view attribute;  // local name of the attribute
    XmlDataType type;
};

constexpr std::array kTypedAttributes{
    // HART communication: request and response data, status, addresses.
    TypedAttribute{"CommunicationData", "byteArray", XmlDataType::BinHex},
    TypedAttribute{"CommunicationError", "errorCode", XmlDataType::BinHex},
    TypedAttribute{"DataExchangeRequest", "commandNumber", XmlDataType::UInt16},
    TypedAttribute{"DataExchangeResponse", "commandNumber", XmlDataType::UInt16},
    TypedAttribute{"DataExchangeResponse", "burstFrame", XmlDataType::Boolean},
    TypedAttribute{"Status", "deviceStatus", XmlDataType::UInt8},
    TypedAttribute{"CommunicationStatus", "value", XmlDataType::UInt8},
    TypedAttribute{"CommandResponse", "value", XmlDataType::UInt8},
    TypedAttribute{"ConnectResponse", "preambleCount", XmlDataType::UInt8},
    TypedAttribute{"ConnectResponse", "primaryMaster", XmlDataType::Boolean},
    TypedAttribute{"ShortAddress", "shortAddress", XmlDataType::UInt8},
    TypedAttribute{"LongAddress", "manufacturerId", XmlDataType::UInt16},
    TypedAttribute{"LongAddress", "deviceTypeId", XmlDataType::UInt16},
    TypedAttribute{"LongAddress", "address1", XmlDataType::UInt8},
    TypedAttribute{"LongAddress", "address2", XmlDataType::UInt8},
    TypedAttribute{"LongAddress", "address3", XmlDataType::UInt8},
    // DTM parameters.
    TypedAttribute{"FDT", "modifiedInDevice", XmlDataType::Boolean},
    TypedAttribute{"SlaveAddress", "slaveAddress", XmlDataType::UInt8},
    TypedAttribute{"SlaveAddress", "readAccess", XmlDataType::Boolean},
    TypedAttribute{"SlaveAddress", "writeAccess", XmlDataType::Boolean},
    // Channel parameters.
    TypedAttribute{"FDTChannel", "protectedByChannelAssignment", XmlDataType::Boolean},
    TypedAttribute{"FDTChannel", "byteLength", XmlDataType::UInt16},
    // Version information of DTM information, channel and basic channel documents.
    TypedAttribute{"VersionInformation", "date", XmlDataType::Date},
    // DTM information: access rights and identifiers of the supported device types.
    TypedAttribute{"DtmDeviceType", "readAccess", XmlDataType::Boolean},
    TypedAttribute{"DtmDeviceType", "writeAccess", XmlDataType::Boolean},
    TypedAttribute{"DtmDeviceType", "manufacturerId", XmlDataType::Int32},
    TypedAttribute{"DtmDeviceType", "deviceTypeId", XmlDataType::Int32},
    // Function menus.
    TypedAttribute{"Function", "printable", XmlDataType::Boolean},
};

constexpr std::string_view kSchemaNamespacePrefix = "x-schema:";

}  // namespace

XmlDataType LookUpAttributeType(std::string_view elementNamespace, std::string_view elementLocalName,
                                std::string_view attributeLocalName)
{
    if (!elementNamespace.starts_with(kSchemaNamespacePrefix)) {
        return XmlDataType::None;
    }
    for (const TypedAttribute& entry : kTypedAttributes) {
        if (entry.element == elementLocalName && entry.attribute == attributeLocalName) {
            return entry.type;
        }
    }
    return XmlDataType::None;
}

}  // namespace wren::xml

// The channel trace masks the bytes of secret items (the join keys) and nothing else.
#include "frame/SecretTrace.h"

#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using wren::frame::SecretTraceMask;

// The tests feed whole FDT documents through SecretTraceMask and compare the complete text that
// comes back, so a change outside the secret bytes fails as well. Request and Response differ in
// the element that marks the direction, and carry the data as hex, two digits to a byte. One test
// registers the fields by hand, the other loads them from configuration files.
std::wstring Request(const std::wstring& command, const std::wstring& hex)
{
    return L"<FDT><DataExchangeRequest commandNumber=\"" + command +
           L"\" communicationReference=\"r\"><fdt:CommunicationData byteArray=\"" + hex +
           L"\"/></DataExchangeRequest></FDT>";
}

std::wstring Response(const std::wstring& command, const std::wstring& hex)
{
    return L"<FDT><DataExchangeResponse commandNumber=\"" + command +
           L"\" communicationReference=\"r\"><fdt:CommunicationData byteArray=\"" + hex +
           L"\"/><Status deviceStatus=\"0\"><CommandResponse value=\"0\"/></Status></DataExchangeResponse></FDT>";
}

TEST(SecretTraceMask, MasksTheSecretBytesOfTheCommandsThatCarryThem)
{
    SecretTraceMask mask;
    // The second argument is false for a request and true for a reply; then come the zero-based
    // byte position and the length. 768 is 0x0300, so position 2 skips the leading 03 00, and the
    // four bytes DEADBEEF become eight asterisks.
    mask.AddField(768, false, 2, 4);  // served through command 31: its number leads the data
    mask.AddField(768, true, 2, 4);
    // Only the reply of command 20 is registered: AABBCC becomes AA**CC there, while the same
    // bytes in a request stay readable.
    mask.AddField(20, true, 1, 1);
    const struct {
        const char* what;
        std::wstring document;
        std::wstring expected;
    } cases[] = {
        {"extended request", Request(L"31", L"0300DEADBEEF"), Request(L"31", L"0300********")},
        {"extended response", Response(L"31", L"0300DEADBEEF"), Response(L"31", L"0300********")},
        {"plain command's reply", Response(L"20", L"AABBCC"), Response(L"20", L"AA**CC")},
        {"plain command's request carries no secret", Request(L"20", L"AABBCC"), Request(L"20", L"AABBCC")},
        {"another extended command", Request(L"31", L"0301DEADBEEF"), Request(L"31", L"0301DEADBEEF")},
        {"another command", Response(L"13", L"DEADBEEF"), Response(L"13", L"DEADBEEF")},
        {"short data", Request(L"31", L"0300DE"), Request(L"31", L"0300**")},
        {"no data", L"<FDT><DataExchangeRequest commandNumber=\"31\"/></FDT>",
         L"<FDT><DataExchangeRequest commandNumber=\"31\"/></FDT>"},
        {"a connect document", L"<FDT><ConnectRequest fdt:tag=\"T\"/></FDT>",
         L"<FDT><ConnectRequest fdt:tag=\"T\"/></FDT>"},
        {"a broken number", Request(L"x1", L"0300DEADBEEF"), Request(L"x1", L"0300DEADBEEF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mask.Mask(c.document), c.expected);
    }
}

TEST(SecretTraceMask, FindsTheSecretFieldsInTheDataFolder)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("secret-trace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it. This file marks which item is secret; the next one places the items in a command's
    // data.
    std::ofstream(folder / "DtmConfiguration.xml")
        << "<configuration><dataItemSection><dataItem name='key' type='UInt32' secret='true'/>"
           "<dataItem name='tag' type='PackedAscii'/></dataItemSection></configuration>";
    std::ofstream(folder / "HartConfiguration.xml")
        << "<configuration><commandSection><command name='W' commandNumber='768'><transaction>"
           "<request><param name='key' type='UInt32' position='2' length='4'/></request>"
           "<reply><param name='tag' type='PackedAscii' position='2' length='4'/></reply>"
           "</transaction></command></commandSection></configuration>";
    SecretTraceMask mask;
    ASSERT_TRUE(mask.Load(wren::utf8::ToWide(folder.string() + "/")));
    EXPECT_EQ(mask.Mask(Request(L"31", L"030001020304")), Request(L"31", L"0300********"));
    // The reply has tag at the same position, but tag is not marked secret, so its bytes stay.
    EXPECT_EQ(mask.Mask(Response(L"31", L"030001020304")), Response(L"31", L"030001020304"));
    std::filesystem::remove_all(folder);

    // A fresh mask, loaded after the folder is removed, must report failure.
    SecretTraceMask missing;
    EXPECT_FALSE(missing.Load(wren::utf8::ToWide(folder.string() + "/")));
}

}  // namespace

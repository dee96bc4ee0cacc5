// The checked wide formatter, on formats and arguments from the input.
//
// Input: a mode byte. Mode "free": a format (UTF-8, up to a zero byte) and up to six arguments of
// any kind; the formatter must not crash, must report what it refuses, and copies a format without
// '%' as it is. Mode "differential": directives built from the input (flags, width, precision,
// an integer, text or character conversion) with matching arguments; the result must equal what
// the C library's snprintf gives for the same directive, and nothing is reported.
#include "FuzzSupport.h"

#include "platform/automation/WideFormat.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

std::size_t g_reports = 0;

struct Arguments {
    std::vector<FormatArgument> list;
    std::deque<std::wstring> wideTexts;  // kept in place for the arguments that point into them
    std::deque<std::string> narrowTexts;
};

void AddFreeArgument(fuzz::Input& input, Arguments& args)
{
    switch (input.Pick(8)) {
    case 0: args.list.push_back(WrenFormatArgument(static_cast<int>(input.Dword()))); break;
    case 1: args.list.push_back(WrenFormatArgument(static_cast<long long>(input.Dword()) << 32 | input.Dword())); break;
    case 2: args.list.push_back(WrenFormatArgument(static_cast<unsigned short>(input.Word()))); break;
    case 3: {
        double value = 0;
        input.Fill(&value, sizeof value);
        args.list.push_back(WrenFormatArgument(value));
        break;
    }
    case 4:
        args.wideTexts.push_back(fuzz::Wide(input.Until('\0')));
        args.list.push_back(WrenFormatArgument(std::wstring_view(args.wideTexts.back())));
        break;
    case 5:
        args.narrowTexts.push_back(std::string(input.Until('\0')));
        args.list.push_back(WrenFormatArgument(args.narrowTexts.back().c_str()));
        break;
    case 6: args.list.push_back(WrenFormatArgument(static_cast<const void*>(&args))); break;
    default: args.list.push_back(WrenFormatArgument(nullptr)); break;
    }
}

void FreeMode(fuzz::Input& input)
{
    const std::wstring format = fuzz::Wide(input.Until('\0'));
    Arguments args;
    const std::size_t count = input.Pick(7);
    for (std::size_t i = 0; i < count; ++i) AddFreeArgument(input, args);
    g_reports = 0;
    const std::wstring out = FormatWideArguments(format.c_str(), args.list.data(), args.list.size());
    if (format.find(L'%') == std::wstring::npos) {
        FUZZ_CHECK(out == format, "a format without directives was not copied as it is");
        FUZZ_CHECK(g_reports == 0, "a format without directives was reported");
    }
}

// What the C library's snprintf makes of one directive, however long (the text of a %s is as long as
// the input gives).
template <class T>
std::string CFormat(const std::string& directive, T value)
{
    const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), directive.c_str(), value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// One directive of the differential mode and what snprintf makes of it.
void AddDirective(fuzz::Input& input, std::wstring& format, std::string& expected, Arguments& args)
{
    const std::uint8_t flags = input.Byte();
    const std::uint16_t width = input.Word() % 300;
    const std::uint16_t precision = input.Word() % 300;
    static const char conversions[] = "diuxXoscC";
    const char conversion = conversions[input.Pick(sizeof conversions - 1)];
    // The flags each conversion defines.
    const bool integer = conversion != 's' && conversion != 'c' && conversion != 'C';
    std::string spec = "%";
    if (flags & 1) spec += '-';
    if (integer && (flags & 2)) spec += '+';
    if (integer && (flags & 4)) spec += ' ';
    if (integer && (flags & 8)) spec += '#';
    if (integer && (flags & 16)) spec += '0';
    if (flags & 32) spec += std::to_string(width);
    if (conversion != 'c' && conversion != 'C' && (flags & 64)) spec += "." + std::to_string(precision);
    const std::wstring wideSpec(spec.begin(), spec.end());
    std::string reference;
    std::wstring directive;
    switch (conversion) {
    case 's': {
        // Wide text is %s here and %ls in C; ASCII keeps the C library's byte counts right.
        std::string text(input.Until('\0'));
        for (char& c : text) c = static_cast<char>(0x20 + (static_cast<unsigned char>(c) % 0x5F));
        args.wideTexts.push_back(std::wstring(text.begin(), text.end()));
        args.list.push_back(WrenFormatArgument(args.wideTexts.back()));
        reference = CFormat(spec + "s", text.c_str());
        directive = wideSpec + L's';
        break;
    }
    case 'c':
    case 'C': {
        // %c takes a wide character here, %C a narrow one.
        const char c = static_cast<char>(0x20 + input.Byte() % 0x5F);
        if (conversion == 'c') {
            args.list.push_back(WrenFormatArgument(static_cast<wchar_t>(c)));
        } else {
            args.list.push_back(WrenFormatArgument(c));
        }
        reference = CFormat(spec + "c", c);
        directive = wideSpec + static_cast<wchar_t>(conversion);
        break;
    }
    default: {
        // 64-bit integers: I64 here, ll in C.
        const long long value =
            static_cast<long long>(static_cast<unsigned long long>(input.Dword()) << 32 | input.Dword()) >>
            (input.Byte() % 64);
        args.list.push_back(WrenFormatArgument(value));
        reference = CFormat(spec + "ll" + conversion, value);
        directive = wideSpec + L"I64" + static_cast<wchar_t>(conversion);
        break;
    }
    }
    format += directive;
    expected += reference;
}

void DifferentialMode(fuzz::Input& input)
{
    std::wstring format;
    std::string expected;
    Arguments args;
    const std::size_t count = 1 + input.Pick(4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view literal = input.Until('%');
        for (char c : literal) {
            const char ascii = static_cast<char>(0x20 + (static_cast<unsigned char>(c) % 0x5F));
            if (ascii == '%') {
                format += L"%%";
            } else {
                format += static_cast<wchar_t>(ascii);
            }
            expected += ascii;
        }
        AddDirective(input, format, expected, args);
    }
    g_reports = 0;
    const std::wstring out = FormatWideArguments(format.c_str(), args.list.data(), args.list.size());
    FUZZ_CHECK(g_reports == 0, "a well-formed format was reported: " + fuzz::Narrow(format));
    FUZZ_CHECK(out == std::wstring(expected.begin(), expected.end()),
               fuzz::Narrow(format) + " gives '" + fuzz::Narrow(out) + "' instead of '" + expected + "'");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUpProcess();
    SetFormatErrorHandler([](const std::wstring&) { ++g_reports; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    if ((input.Byte() & 1) == 0) {
        FreeMode(input);
    } else {
        DifferentialMode(input);
    }
    return 0;
}

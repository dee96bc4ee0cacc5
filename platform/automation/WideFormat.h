#pragma once
// FormatWide: printf-style formatting of wide text with the Windows conventions, checked against the
// arguments actually given. Formats often come from data files, so a directive that does not match
// its argument (missing, wrongly typed, unknown) is reported through the format error handler and
// copied into the result literally; formatting goes on with the next directive. Extra arguments are
// ignored, as the C library does.
//
//   FormatWide(L"%s has %d items (%.1f%%)", name, count, share)
//
// Directives: %d %i %u %x %X %o %c %C %s %S %p %f %F %e %E %g %G %a %A %% with the flags - + space # 0,
// a width and a precision (digits or *), and the sizes hh h l ll L w j z t I I32 I64. Windows sizes: an
// unadorned or l-sized integer is 32 bits, ll and I64 are 64 bits. In this wide format %s and %ls take
// wide text and %S and %hs narrow (UTF-8) text; %c is a wide character and %C or %hc a narrow one.
// A null text prints "(null)". %n is refused.
//
// Argument types: integers, enumerations, floating point, wchar_t and char pointers (BSTR included),
// std::wstring, std::string and their views, void pointers, nullptr. Another type may take part by
// declaring WrenFormatArgument(const T&) beside it (ComSupport.h does so for _bstr_t).
// Any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

// One argument as the format walker sees it.
struct FormatArgument {
    enum class Kind { Signed, Unsigned, Real, WideText, NarrowText, Pointer, Null };
    static constexpr std::size_t kZeroTerminated = static_cast<std::size_t>(-1);

    Kind kind = Kind::Null;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    const void* p = nullptr;               // texts and pointers
    std::size_t length = kZeroTerminated;  // texts: characters, or zero-terminated
    const char* typeName = "nullptr";      // for error reports
};

namespace wren::detail {
template <class T>
constexpr const char* IntegerTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, wchar_t>)
        return "wchar_t";
    else if constexpr (std::is_same_v<T, signed char>)
        return "signed char";
    else if constexpr (std::is_same_v<T, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<T, short>)
        return "short";
    else if constexpr (std::is_same_v<T, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, long>)
        return "long";
    else if constexpr (std::is_same_v<T, unsigned long>)
        return "unsigned long";
    else if constexpr (std::is_same_v<T, long long>)
        return "long long";
    else if constexpr (std::is_same_v<T, unsigned long long>)
        return "unsigned long long";
    else
        return "integer";
}
}  // namespace wren::detail

template <class T>
requires std::is_integral_v<T> FormatArgument WrenFormatArgument(T value)
{
    FormatArgument a;
    if constexpr (std::is_signed_v<T>) {
        a.kind = FormatArgument::Kind::Signed;
        a.i = static_cast<long long>(value);
    } else {
        a.kind = FormatArgument::Kind::Unsigned;
        a.u = static_cast<unsigned long long>(value);
    }
    a.typeName = wren::detail::IntegerTypeName<T>();
    return a;
}

template <class T>
requires std::is_enum_v<T> FormatArgument WrenFormatArgument(T value)
{
    FormatArgument a = WrenFormatArgument(static_cast<std::underlying_type_t<T>>(value));
    a.typeName = "enumeration";
    return a;
}

template <class T>
requires std::is_floating_point_v<T> FormatArgument WrenFormatArgument(T value)
{
    FormatArgument a;
    a.kind = FormatArgument::Kind::Real;
    a.d = static_cast<double>(value);
    a.typeName = std::is_same_v<T, float> ? "float" : "double";
    return a;
}

inline FormatArgument WrenFormatArgument(const wchar_t* text)
{
    FormatArgument a;
    a.kind = FormatArgument::Kind::WideText;
    a.p = text;
    a.typeName = "wide text";
    return a;
}
inline FormatArgument WrenFormatArgument(wchar_t* text)
{
    return WrenFormatArgument(static_cast<const wchar_t*>(text));
}

inline FormatArgument WrenFormatArgument(std::wstring_view text)
{
    FormatArgument a = WrenFormatArgument(text.data() != nullptr ? text.data() : L"");
    a.length = text.size();
    return a;
}
inline FormatArgument WrenFormatArgument(const std::wstring& text)
{
    return WrenFormatArgument(std::wstring_view(text));
}

inline FormatArgument WrenFormatArgument(const char* text)
{
    FormatArgument a;
    a.kind = FormatArgument::Kind::NarrowText;
    a.p = text;
    a.typeName = "narrow text";
    return a;
}
inline FormatArgument WrenFormatArgument(char* text) { return WrenFormatArgument(static_cast<const char*>(text)); }

inline FormatArgument WrenFormatArgument(std::string_view text)
{
    FormatArgument a = WrenFormatArgument(text.data() != nullptr ? text.data() : "");
    a.length = text.size();
    return a;
}
inline FormatArgument WrenFormatArgument(const std::string& text) { return WrenFormatArgument(std::string_view(text)); }

template <class T>
FormatArgument WrenFormatArgument(T* pointer)
{
    FormatArgument a;
    a.kind = FormatArgument::Kind::Pointer;
    a.p = static_cast<const void*>(pointer);
    a.typeName = "pointer";
    return a;
}

inline FormatArgument WrenFormatArgument(std::nullptr_t) { return FormatArgument{}; }

// The walker behind FormatWide. A null format is reported and gives an empty text.
std::wstring FormatWideArguments(const wchar_t* format, const FormatArgument* args, std::size_t count);

template <class... Args>
std::wstring FormatWide(const wchar_t* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatWideArguments(format, nullptr, 0);
    } else {
        const FormatArgument list[] = {WrenFormatArgument(args)...};
        return FormatWideArguments(format, list, sizeof...(Args));
    }
}

template <class... Args>
std::wstring FormatWide(const std::wstring& format, const Args&... args)
{
    return FormatWide(format.c_str(), args...);
}

// Receives the report of every format that does not match its arguments. An empty handler restores
// the default, which writes the report to standard error. Returns the previous handler.
using FormatErrorHandler = std::function<void(const std::wstring&)>;
FormatErrorHandler SetFormatErrorHandler(FormatErrorHandler handler);

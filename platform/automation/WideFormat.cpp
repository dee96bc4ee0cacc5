/*
 * Turns a wide printf-style format and an array of tagged arguments into text, checking every
 * directive against the kind of its argument before the value is used. Walker copies literal
 * characters, parses one directive at a time and converts its argument: numbers go to snprintf
 * with a rebuilt narrow spec, while texts and characters are padded here. Arguments are taken
 * strictly left to right through one cursor, so a '*' takes its value before the directive takes
 * its own. Problems go to one process-wide handler under a mutex, and the offending directive
 * lands in the result as written.
 */
#include "platform/automation/WideFormat.h"

#include "platform/text/Utf8.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Widths and precisions beyond this are refused: a data file must not make us allocate gigabytes.
constexpr int kMaxWidth = 4096;

std::mutex g_handlerMutex;
FormatErrorHandler g_handler;

// The handler is copied under the lock and called after it is released, because std::mutex is not
// recursive: a handler may itself call FormatWide or SetFormatErrorHandler without deadlock. The
// copy also means that a handler just replaced can still be running on another thread.
void Report(const std::wstring& message)
{
    FormatErrorHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler) {
        handler(message);
    } else {
        std::fprintf(stderr, "%s\n", wren::utf8::FromWide(message).c_str());
    }
}

// The C library formats numbers in the "C" locale whatever the process has set.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created once and kept for the life of the process. uselocale switches the calling thread
        // only, so other threads keep their locale. If newlocale fails, m_previous stays null and
        // the destructor restores nothing.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (cLocale != locale_t(nullptr)) {
            m_previous = uselocale(cLocale);
        }
    }
    ~CLocaleScope()
    {
        if (m_previous != locale_t(nullptr)) {
            uselocale(m_previous);
        }
    }
    // A copy would restore the previous locale a second time.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

// The spec must match T exactly, since snprintf cannot check it: the callers pair "ll" with 64-bit
// integers and an unsized conversion with double.
template <class T>
void AppendPrintf(std::wstring& out, const std::string& spec, T value)
{
    CLocaleScope cLocale;
    char small[128];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) {
        return;
    }
    // snprintf returns the length without the terminator, so 127 characters still fit in the
    // buffer; at 128 the text was cut and is formatted again below.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, small + n);
        return;
    }
    // One extra element for the terminator, which the append then leaves out.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.begin(), big.begin() + n);
}

// Sizes as written in the directive. Only the integer, character and text conversions look at
// them; None and Long both mean 32 bits for integers.
enum class Size { None, Char, Short, Long, LongLong, Wide, Int32, Int64, PointerSized, LongDouble };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the whole
    // text.
    int precision = -1;
    Size size = Size::None;
    wchar_t conversion = 0;
};

std::wstring WideFromAscii(const char* text)
{
    std::wstring out;
    while (*text) out += static_cast<wchar_t>(*text++);
    return out;
}

// Good for one Run, which moves the result out. It keeps only a view of the format and a pointer
// to the arguments, so both must outlive it.
class Walker {
public:
    Walker(std::wstring_view format, const FormatArgument* args, std::size_t count)
        : m_format(format), m_args(args), m_count(count)
    {}

    std::wstring Run()
    {
        std::size_t i = 0;
        while (i < m_format.size()) {
            const wchar_t c = m_format[i];
            if (c != L'%') {
                m_out += c;
                ++i;
                continue;
            }
            // Directive_ returns a position beyond i even for a lone '%' at the end, so the loop
            // always advances.
            i = Directive_(i);
        }
        return std::move(m_out);
    }

private:
    // Handles the directive that starts at the '%' at position start; returns the position after it.
    std::size_t Directive_(std::size_t start)
    {
        std::size_t i = start + 1;
        const std::size_t n = m_format.size();
        // Only an immediate "%%" is the escape; "%5%" is parsed as a directive and reported as
        // unknown.
        if (i < n && m_format[i] == L'%') {
            m_out += L'%';
            return i + 1;
        }
        Directive d;
        bool failed = false;
        // Flags may come in any order and repeat. A leading 0 is taken here, so "%010d" yields the
        // zero flag and width 10.
        for (; i < n; ++i) {
            const wchar_t f = m_format[i];
            if (f == L'-')
                d.left = true;
            else if (f == L'+')
                d.plus = true;
            else if (f == L' ')
                d.space = true;
            else if (f == L'#')
                d.alternate = true;
            else if (f == L'0')
                d.zero = true;
            else
                break;
        }
        // Width.
        if (i < n && m_format[i] == L'*') {
            ++i;
            long long w = 0;
            if (TakeCount(start, i, &w)) {
                // As in C, a negative '*' width means left alignment: -8 becomes the '-' flag with
                // width 8.
                if (w < 0) {
                    d.left = true;
                    w = -w;
                }
                if (w > kMaxWidth) failed = Fail(L"width too large", start, i);
                d.width = static_cast<int>(w > kMaxWidth ? 0 : w);
            } else {
                failed = true;
            }
        } else {
            long long w = 0;
            while (i < n && m_format[i] >= L'0' && m_format[i] <= L'9') {
                // Clamping at kMaxWidth + 1 keeps a long digit run from overflowing while still
                // marking it as too large: "99999" goes 9, 99, 999, 4097, 4097. The remaining
                // digits are still consumed.
                w = std::min<long long>(w * 10 + (m_format[i] - L'0'), kMaxWidth + 1);
                ++i;
            }
            if (w > kMaxWidth) failed = Fail(L"width too large", start, i);
            d.width = static_cast<int>(w > kMaxWidth ? 0 : w);
        }
        // Precision.
        if (i < n && m_format[i] == L'.') {
            ++i;
            if (i < n && m_format[i] == L'*') {
                ++i;
                long long p = 0;
                if (TakeCount(start, i, &p)) {
                    if (p > kMaxWidth) failed = Fail(L"precision too large", start, i);
                    // A negative '*' precision counts as none given, as in C.
                    d.precision = p < 0 || p > kMaxWidth ? -1 : static_cast<int>(p);
                } else {
                    failed = true;
                }
            } else {
                // A '.' without digits leaves 0 here, so "%.f" means "%.0f".
                long long p = 0;
                while (i < n && m_format[i] >= L'0' && m_format[i] <= L'9') {
                    p = std::min<long long>(p * 10 + (m_format[i] - L'0'), kMaxWidth + 1);
                    ++i;
                }
                if (p > kMaxWidth) failed = Fail(L"precision too large", start, i);
                d.precision = p > kMaxWidth ? -1 : static_cast<int>(p);
            }
        }
        i = ReadSize(i, &d.size);
        // There is no conversion character to act on; the tail is copied and returning n ends Run.
        if (i >= n) {
            Fail(L"format ends inside a directive", start, n);
            m_out.append(m_format.substr(start));
            return n;
        }
        d.conversion = m_format[i];
        const std::size_t end = i + 1;
        if (failed) {
            // Consume the value the directive would have taken so that the next ones stay in step.
            if (IsKnownConversion(d.conversion)) NextArgument();
            m_out.append(m_format.substr(start, end - start));
            return end;
        }
        // Format appends nothing when it returns false, so the literal directive stands alone in
        // the output.
        if (!Format(d, start, end)) {
            m_out.append(m_format.substr(start, end - start));
        }
        return end;
    }

    static bool IsKnownConversion(wchar_t conv)
    {
        // The test for 0 is needed because wcschr also finds the terminator of its string.
        return conv != 0 && std::wcschr(L"diuoxXcCsSpfFeEgGaA", conv) != nullptr;
    }

    std::size_t ReadSize(std::size_t i, Size* size) const
    {
        // Longer prefixes must be tested first: if "I" came before "I64", "%I64d" would leave '6'
        // as the conversion.
        const std::wstring_view rest = m_format.substr(i);
        auto starts = [&](std::wstring_view s) { return rest.substr(0, s.size()) == s; };
        if (starts(L"hh")) return *size = Size::Char, i + 2;
        if (starts(L"ll")) return *size = Size::LongLong, i + 2;
        if (starts(L"I64")) return *size = Size::Int64, i + 3;
        if (starts(L"I32")) return *size = Size::Int32, i + 3;
        if (starts(L"h")) return *size = Size::Short, i + 1;
        if (starts(L"l")) return *size = Size::Long, i + 1;
        if (starts(L"L")) return *size = Size::LongDouble, i + 1;
        if (starts(L"w")) return *size = Size::Wide, i + 1;
        if (starts(L"I") || starts(L"z") || starts(L"t")) return *size = Size::PointerSized, i + 1;
        if (starts(L"j")) return *size = Size::LongLong, i + 1;
        return i;
    }

    const FormatArgument* NextArgument()
    {
        if (m_next >= m_count) {
            return nullptr;
        }
        return &m_args[m_next++];
    }

    // A '*' width or precision: an integer argument.
    bool TakeCount(std::size_t start, std::size_t end, long long* value)
    {
        // Taken before NextArgument moves the cursor, so that the report numbers the argument from
        // 1.
        const std::size_t index = m_next + 1;
        const FormatArgument* a = NextArgument();
        if (a == nullptr) {
            return Fail(L"missing argument " + std::to_wstring(index) + L" for '*'", start, end), false;
        }
        // An unsigned value above the limit is replaced by kMaxWidth + 1 rather than cast, so it
        // cannot turn negative and the caller refuses it as too large.
        if (a->kind == FormatArgument::Kind::Signed) {
            *value = a->i;
        } else if (a->kind == FormatArgument::Kind::Unsigned) {
            *value = a->u > static_cast<unsigned long long>(kMaxWidth) ? kMaxWidth + 1 : static_cast<long long>(a->u);
        } else {
            return Fail(L"argument " + std::to_wstring(index) + L" (" + WideFromAscii(a->typeName) +
                            L") is no integer for '*'",
                        start, end),
                   false;
        }
        return true;
    }

    // Reports the problem with the directive format[start, end); returns true for use as a flag.
    bool Fail(const std::wstring& problem, std::size_t start, std::size_t end)
    {
        Report(L"FormatWide: " + problem + L" in directive \"" + std::wstring(m_format.substr(start, end - start)) +
               L"\" of format \"" + std::wstring(m_format) + L"\"");
        return true;
    }

    // Always false, so that Format can return it directly. The argument has already been consumed,
    // which keeps later directives in step.
    bool Mismatch(const FormatArgument& a, std::size_t index, const wchar_t* expected, std::size_t start,
                  std::size_t end)
    {
        Fail(L"argument " + std::to_wstring(index) + L" (" + WideFromAscii(a.typeName) + L") is no " + expected, start,
             end);
        return false;
    }

    // Builds the spec up to the precision; the caller adds size and conversion. A '*' has become
    // digits by now, so snprintf needs just the one value: left, width 8 and precision 2 give
    // "%-8.2".
    std::string Flags(const Directive& d, bool withPrecision) const
    {
        std::string spec = "%";
        if (d.left) spec += '-';
        if (d.plus) spec += '+';
        if (d.space) spec += ' ';
        if (d.alternate) spec += '#';
        if (d.zero) spec += '0';
        if (d.width > 0) spec += std::to_string(d.width);
        if (withPrecision && d.precision >= 0) spec += "." + std::to_string(d.precision);
        return spec;
    }

    // The width is a minimum and never cuts the body. Left alignment pads with spaces whatever the
    // fill.
    void Pad(std::wstring_view body, const Directive& d, wchar_t fill)
    {
        const std::size_t width = static_cast<std::size_t>(d.width);
        if (body.size() >= width) {
            m_out.append(body);
        } else if (d.left) {
            m_out.append(body);
            m_out.append(width - body.size(), L' ');
        } else {
            m_out.append(width - body.size(), fill);
            m_out.append(body);
        }
    }

    // Formats one directive into m_out; false after reporting a mismatch.
    bool Format(const Directive& d, std::size_t start, std::size_t end)
    {
        const wchar_t conv = d.conversion;
        // Refused before an argument is taken, because %n would write through a pointer instead of
        // printing.
        if (conv == L'n') {
            Fail(L"%n is not supported", start, end);
            return false;
        }
        if (!IsKnownConversion(conv)) {
            Fail(L"unknown directive", start, end);
            return false;
        }
        const std::size_t index = m_next + 1;
        const FormatArgument* a = NextArgument();
        if (a == nullptr) {
            Fail(L"missing argument " + std::to_wstring(index), start, end);
            return false;
        }
        using Kind = FormatArgument::Kind;
        switch (conv) {
        case L'd':
        case L'i':
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            if (a->kind != Kind::Signed && a->kind != Kind::Unsigned) {
                return Mismatch(*a, index, L"integer", start, end);
            }
            // The directive, not the argument's type, decides the signedness: an int of -1 prints
            // as 4294967295 with %u.
            const unsigned long long bits = a->kind == Kind::Signed ? static_cast<unsigned long long>(a->i) : a->u;
            Directive plain = d;
            // C leaves '#' undefined for decimal conversions, so it is dropped there.
            plain.alternate = plain.alternate && conv != L'd' && conv != L'i' && conv != L'u';
            // The size is always "ll" because the value is first cut to the directive's size and
            // then widened to 64 bits. "%5I64d" becomes "%5lld".
            const std::string spec = Flags(plain, true) + "ll" + static_cast<char>(conv);
            if (conv == L'd' || conv == L'i') {
                AppendPrintf(m_out, spec, SignedOfSize(bits, d.size));
            } else {
                AppendPrintf(m_out, spec, UnsignedOfSize(bits, d.size));
            }
            return true;
        }
        case L'c':
        case L'C': {
            if (a->kind != Kind::Signed && a->kind != Kind::Unsigned) {
                return Mismatch(*a, index, L"character", start, end);
            }
            // An h size makes both letters narrow, l or w makes both wide; without these, %c is
            // wide and %C narrow.
            const bool narrow = d.size == Size::Short || (conv == L'C' && d.size != Size::Long && d.size != Size::Wide);
            const unsigned long long bits = a->kind == Kind::Signed ? static_cast<unsigned long long>(a->i) : a->u;
            // The mask removes sign extension: a char of -1 becomes 0xFF. The byte is used as the
            // character code, not decoded as UTF-8.
            const wchar_t ch = narrow ? static_cast<wchar_t>(bits & 0xFF) : static_cast<wchar_t>(bits);
            Pad(std::wstring_view(&ch, 1), d, d.zero && !d.left ? L'0' : L' ');
            return true;
        }
        case L's':
        case L'S': {
            const bool narrow = d.size == Size::Short || (conv == L'S' && d.size != Size::Long && d.size != Size::Wide);
            std::wstring text;
            // An untyped nullptr suits either width, but a null pointer of the wrong text type is
            // still a mismatch.
            if (a->kind == Kind::Null || (a->kind == (narrow ? Kind::NarrowText : Kind::WideText) && a->p == nullptr)) {
                text = L"(null)";
            } else if (narrow && a->kind == Kind::NarrowText) {
                const auto* s = static_cast<const char*>(a->p);
                // A view need not end in a zero, so its stored length is used; only the sentinel
                // length makes the text be read up to its terminator.
                text =
                    wren::utf8::ToWide(a->length == FormatArgument::kZeroTerminated ? std::string_view(s)
                                                                                    : std::string_view(s, a->length));
            } else if (!narrow && a->kind == Kind::WideText) {
                const auto* s = static_cast<const wchar_t*>(a->p);
                text = a->length == FormatArgument::kZeroTerminated ? std::wstring(s) : std::wstring(s, a->length);
            } else {
                return Mismatch(*a, index, narrow ? L"narrow text" : L"wide text", start, end);
            }
            // The cut comes after conversion, so for narrow text it counts wide characters, not
            // UTF-8 bytes; "(null)" is cut too. The whole text is read first, so a plain pointer
            // needs its terminator even with a precision.
            if (d.precision >= 0 && text.size() > static_cast<std::size_t>(d.precision)) {
                text.resize(static_cast<std::size_t>(d.precision));
            }
            // As on Windows, the 0 flag pads texts with zeros.
            Pad(text, d, d.zero && !d.left ? L'0' : L' ');
            return true;
        }
        case L'p': {
            if (a->kind != Kind::Pointer && a->kind != Kind::Null) {
                return Mismatch(*a, index, L"pointer", start, end);
            }
            char digits[32];
            // Sixteen uppercase digits without a prefix; nullptr prints sixteen zeros. Precision
            // and the 0 flag have no effect.
            std::snprintf(digits, sizeof digits, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a->p)));
            Pad(WideFromAscii(digits), d, L' ');
            return true;
        }
        default: {  // f F e E g G a A
            if (a->kind != Kind::Real) {
                return Mismatch(*a, index, L"floating-point number", start, end);
            }
            // The size is left out on purpose: the argument is stored as a double, and passing on
            // an 'L' would make snprintf read a long double.
            AppendPrintf(m_out, Flags(d, true) + static_cast<char>(conv), a->d);
            return true;
        }
        }
    }

    // Keeps the low bits of the directive's size, then extends the sign: 65537 prints as 1 with
    // %hd. %ld is cut to 32 bits even where the platform's long has 64.
    static long long SignedOfSize(unsigned long long bits, Size size)
    {
        switch (size) {
        case Size::Char: return static_cast<signed char>(bits);
        case Size::Short: return static_cast<short>(bits);
        case Size::LongLong:
        case Size::Int64:
        case Size::PointerSized: return static_cast<long long>(bits);
        default: return static_cast<std::int32_t>(bits);  // int and Windows long
        }
    }

    // The same cut without a sign: -1 prints as 255 with %hhu and as ffffffff with %x.
    static unsigned long long UnsignedOfSize(unsigned long long bits, Size size)
    {
        switch (size) {
        case Size::Char: return static_cast<unsigned char>(bits);
        case Size::Short: return static_cast<unsigned short>(bits);
        case Size::LongLong:
        case Size::Int64:
        case Size::PointerSized: return bits;
        default: return static_cast<std::uint32_t>(bits);
        }
    }

    std::wstring_view m_format;
    const FormatArgument* m_args;
    std::size_t m_count;
    // Index of the next unused argument, shared by '*' counts, values and the skipping of failed
    // directives.
    std::size_t m_next = 0;
    std::wstring m_out;
};

}  // namespace

std::wstring FormatWideArguments(const wchar_t* format, const FormatArgument* args, std::size_t count)
{
    if (format == nullptr) {
        Report(L"FormatWide: null format");
        return std::wstring();
    }
    return Walker(format, args, count).Run();
}

// The swap happens under the lock, so each report sees either the old handler or the new one. Keep
// the returned handler to reinstate it later.
FormatErrorHandler SetFormatErrorHandler(FormatErrorHandler handler)
{
    std::lock_guard lock(g_handlerMutex);
    return std::exchange(g_handler, std::move(handler));
}

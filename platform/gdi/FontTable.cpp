/*
 * Turns a Windows face or font file name into a DejaVu path, loads font files through FreeType,
 * and finds a substitute face for a character the chosen face lacks. A caller resolves a name,
 * loads the resulting path, then asks for a face character by character; that last step walks the
 * fallback list and opens its files only as it reaches them. The FreeType library and the map of
 * loaded faces are shared by the whole process under one mutex. The fallback lists are built from
 * the disk once and then stay fixed.
 */
#include "platform/gdi/FontTable.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>

namespace wren::gdi {
namespace {

// The values index the rows of kFiles, so both must keep the same order: Mono is 3, the
// DejaVuSansMono row.
enum class Family { SansCondensed, Sans, Serif, Mono };

// One row of a table searched from the top, where the first match wins. A style of 0 or 1
// overrides what the caller asked for.
struct FontName {
    const wchar_t* name;  // face name or file name, compared without case
    Family family;
    // For file names: the style the file stands for (-1: take the caller's).
    int bold;
    int italic;
};

// Faces and files named by Windows code, and what stands in for them.
constexpr FontName kFontTable[] = {
    {L"MS Shell Dlg", Family::SansCondensed, -1, -1},
    {L"MS Shell Dlg 2", Family::SansCondensed, -1, -1},
    {L"MS Sans Serif", Family::SansCondensed, -1, -1},
    {L"Microsoft Sans Serif", Family::SansCondensed, -1, -1},
    {L"Tahoma", Family::SansCondensed, -1, -1},
    {L"System", Family::SansCondensed, 1, 0},
    {L"SSERIFE.FON", Family::SansCondensed, -1, -1},
    {L"SSERIFF.FON", Family::SansCondensed, -1, -1},
    {L"Arial", Family::Sans, -1, -1},
    {L"Helvetica", Family::Sans, -1, -1},
    {L"Verdana", Family::Sans, -1, -1},
    {L"Segoe UI", Family::Sans, -1, -1},
    {L"arial.ttf", Family::Sans, 0, 0},
    {L"arialbd.ttf", Family::Sans, 1, 0},
    {L"ariali.ttf", Family::Sans, 0, 1},
    {L"arialbi.ttf", Family::Sans, 1, 1},
    // Chart fonts named by style alone.
    {L"normal", Family::Sans, 0, 0},
    {L"bold", Family::Sans, 1, 0},
    {L"italic", Family::Sans, 0, 1},
    {L"bolditalic", Family::Sans, 1, 1},
    {L"Times New Roman", Family::Serif, -1, -1},
    {L"times.ttf", Family::Serif, 0, 0},
    {L"timesbd.ttf", Family::Serif, 1, 0},
    {L"timesi.ttf", Family::Serif, 0, 1},
    {L"timesbi.ttf", Family::Serif, 1, 1},
    {L"Courier New", Family::Mono, -1, -1},
    {L"Courier", Family::Mono, -1, -1},
    {L"cour.ttf", Family::Mono, 0, 0},
    {L"courbd.ttf", Family::Mono, 1, 0},
    {L"Terminal", Family::Mono, -1, -1},
};

// DejaVu files per family: regular, bold, italic, bold italic.
const char* const kFiles[4][4] = {
    {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf",
     "DejaVuSansCondensed-BoldOblique.ttf"},
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"},
};

// The sizes are compared first because std::equal reads as many characters from the second range
// as the first one has.
bool SameName(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// A variable that is set but empty counts as unset; otherwise the paths would begin at the root
// directory.
std::string FontDirectory()
{
    const char* dir = std::getenv("WREN_FONT_DIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/fonts/truetype/dejavu";
}

// Fallback faces tried first, in this order: the general face, then the scripts whose letters
// other Noto faces share (Arabic before Urdu's Nastaliq, the sans before the serif faces), the
// symbols, and the Chinese, Japanese and Korean face. Every other installed Noto Sans face follows
// in name order.
constexpr const char* kPreferredFallbacks[] = {
    "truetype/noto/NotoSans",           "truetype/noto/NotoSansArabic",   "truetype/noto/NotoSansHebrew",
    "truetype/noto/NotoSansDevanagari", "truetype/noto/NotoSansThai",     "truetype/noto/NotoSansArmenian",
    "truetype/noto/NotoSansGeorgian",   "truetype/noto/NotoSansEthiopic", "truetype/noto/NotoSansSymbols",
    "truetype/noto/NotoSansSymbols2",   "truetype/noto/NotoSansMath",     "opentype/noto/NotoSansCJK",
};

// Read only while the fallback lists are built, so changing the variable after that has no effect.
std::string FallbackDirectory()
{
    const char* dir = std::getenv("WREN_FALLBACK_FONT_DIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/fonts";
}

// Probes for files instead of asking a font service. With bold, a family that has no bold file
// still contributes its regular one, so its script is not lost.
std::vector<std::string> FindFallbackFiles(bool bold)
{
    namespace fs = std::filesystem;
    const fs::path root = FallbackDirectory();
    std::vector<std::string> files;
    std::vector<std::string> bases;  // file names without style, as taken
    // The directory scan below meets the preferred families again. Skipping bases already taken
    // keeps each family once, at its preferred place.
    auto take = [&](const std::string& base) {
        if (std::find(bases.begin(), bases.end(), base) != bases.end()) return;
        std::error_code error;
        // Without bold both styles are "-Regular", so the second round only repeats probes that
        // failed.
        for (const char* style : {bold ? "-Bold" : "-Regular", "-Regular"}) {
            for (const char* type : {".ttf", ".ttc"}) {
                const fs::path file = root / (base + style + type);
                // The overload with an error code does not throw; a file that cannot be examined
                // counts as absent.
                if (fs::is_regular_file(file, error)) {
                    bases.push_back(base);
                    files.push_back(file.string());
                    return;
                }
            }
        }
    };
    for (const char* base : kPreferredFallbacks) {
        take(base);
    }
    std::vector<std::string> others;
    std::error_code error;
    // A missing directory sets the error and ends the loop at once, which leaves just the
    // preferred faces.
    for (fs::directory_iterator it(root / "truetype/noto", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = "-Regular.ttf";
        // The size test keeps the subtraction from wrapping below zero. "NotoSansThai-Regular.ttf"
        // has 24 characters and the suffix 12, which leaves "NotoSansThai".
        if (name.rfind("NotoSans", 0) == 0 && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            others.push_back("truetype/noto/" + name.substr(0, name.size() - suffix.size()));
        }
    }
    // Directory order is unspecified; sorting makes the fallback order the same on each run.
    std::sort(others.begin(), others.end());
    for (const std::string& base : others) {
        take(base);
    }
    return files;
}

// Joins a FreeType face with the cairo face made from it. The metrics are read once, in the
// constructor.
class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(FT_Face face, std::string file) : m_face(face), m_file(std::move(file))
    {
        m_cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Without an OS/2 table, or with a zero in it, the face's general metrics stand in.
        // FreeType's descender is negative below the baseline, so its sign is turned: -483 becomes
        // 483.
        m_ascent = os2 != nullptr && os2->usWinAscent != 0 ? os2->usWinAscent : face->ascender;
        m_descent = os2 != nullptr && os2->usWinDescent != 0 ? os2->usWinDescent : -face->descender;
        // Half an em is the estimate without the table: 1024 in a face of 2048 units.
        m_average = os2 != nullptr ? os2->xAvgCharWidth : face->units_per_EM / 2;
        const std::string family = face->family_name != nullptr ? face->family_name : "";
        m_family.assign(family.begin(), family.end());
    }
    // Drops only this object's reference; cairo keeps the face while a scaled font still uses it.
    ~FreeTypeFace() override { cairo_font_face_destroy(m_cairo); }

    cairo_font_face_t* Cairo() const override { return m_cairo; }
    // FreeType returns 0 for a character the face lacks, which is what FaceForCharacter tests for.
    unsigned long GlyphIndex(wchar_t c) const override { return FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c)); }
    int UnitsPerEm() const override { return m_face->units_per_EM; }
    int Ascent() const override { return m_ascent; }
    int Descent() const override { return m_descent; }
    int AverageWidth() const override { return m_average; }
    const std::string& File() const override { return m_file; }
    const std::wstring& Family() const override { return m_family; }

private:
    FT_Face m_face;  // owned by the library for the life of the process (cairo may keep using it)
    std::string m_file;
    std::wstring m_family;
    cairo_font_face_t* m_cairo;
    int m_ascent;
    int m_descent;
    int m_average;
};

}  // namespace

// A file name's own style beats the arguments. "C:\Windows\Fonts\arialbd.ttf" with italic set is
// cut to "arialbd.ttf", whose entry says bold 1 and italic 0, so the result is
// DejaVuSans-Bold.ttf.
std::string ResolveFontFile(const std::wstring& faceOrFile, LONG weight, bool italic)
{
    Family family = Family::Sans;
    int bold = weight >= FW_SEMIBOLD ? 1 : 0;
    int slant = italic ? 1 : 0;
    // Names the table does not know: a path keeps only its file name; dialog faces by default.
    std::wstring name = faceOrFile;
    if (const auto slash = name.find_last_of(L"/\\"); slash != std::wstring::npos) {
        name = name.substr(slash + 1);
    }
    bool known = false;
    for (const FontName& entry : kFontTable) {
        if (SameName(name, entry.name)) {
            family = entry.family;
            bold = entry.bold >= 0 ? entry.bold : bold;
            slant = entry.italic >= 0 ? entry.italic : slant;
            known = true;
            break;
        }
    }
    // Only an empty name gets the condensed dialog face; other unknown names keep Family::Sans.
    if (!known && name.empty()) {
        family = Family::SansCondensed;
    }
    // Bold adds 1 and slant adds 2, matching the column order of kFiles: bold italic is column 3.
    return FontDirectory() + "/" + kFiles[static_cast<int>(family)][bold + 2 * slant];
}

// The lock is held while the file is opened, so two threads cannot load the same file twice.
// Failures are not cached, and a later call tries again.
std::shared_ptr<FontFace> LoadFontFace(const std::string& file)
{
    static std::mutex mutex;
    static FT_Library library = nullptr;
    // Never deleted, so faces stay usable while static objects are destroyed at exit.
    static auto* faces = new std::map<std::string, std::shared_ptr<FontFace>>;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = faces->find(file); found != faces->end()) {
        return found->second;
    }
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    FT_Face face = nullptr;
    // Index 0 takes the first face when the file is a collection (.ttc).
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        return nullptr;
    }
    auto loaded = std::make_shared<FreeTypeFace>(face, file);
    faces->emplace(file, loaded);
    return loaded;
}

// The first call builds both lists, whichever is asked for. The language runs each initialization
// once even with several threads, and the references stay valid until exit.
const std::vector<std::string>& FallbackFontFiles(bool bold)
{
    static const std::vector<std::string> regular = FindFallbackFiles(false);
    static const std::vector<std::string> boldFiles = FindFallbackFiles(true);
    return bold ? boldFiles : regular;
}

// The number in *fallback counts within the list for this value of bold, so a caller must look it
// up in the same list: 3 means element 2.
std::shared_ptr<FontFace> FaceForCharacter(const std::shared_ptr<FontFace>& primary, wchar_t c, bool bold,
                                           int* fallback)
{
    *fallback = 0;
    // Control characters stay with the primary face, even a null one, so that they do not open
    // fallback files.
    if ((primary && primary->GlyphIndex(c) != 0) || static_cast<unsigned long>(c) < 0x20) {
        return primary;
    }
    const auto& files = FallbackFontFiles(bold);
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto face = LoadFontFace(files[i]);
        // A file that fails to load is passed over and the search goes on.
        if (face && face->GlyphIndex(c) != 0) {
            *fallback = static_cast<int>(i) + 1;
            return face;
        }
    }
    return primary;
}

}  // namespace wren::gdi

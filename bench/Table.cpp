/*
 * Gathers samples into rows, judges them and reports them on the console and in a CSV file.
 * Median, minimum and maximum are worked out from a row's samples when asked for, and the median
 * alone decides whether a goal is met. WriteCsv appends one line per row under a run id;
 * ReadLastRun turns the last such run back into medians keyed by measure and name, which Print
 * looks up to show a ratio. Field and SplitCsv must agree on quoting, and header, writer and
 * reader on the order of the columns.
 */
#include "bench/Table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wren::bench {

namespace {

// ReadLastRun takes columns 0, 1, 2 and 4 by position and knows the header line by its first
// field, "run".
constexpr char kCsvHeader[] = "run,measure,name,unit,median,min,max,runs,goal,met";

// A CSV field: quoted when it holds a separator or a quote.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside is doubled: 5" pipe becomes "5"" pipe".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The fields of one CSV line (quotes as Field writes them).
std::vector<std::string> SplitCsv(const std::string& line)
{
    // Starting with one empty field keeps back() valid and makes an empty line one field, not
    // none.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, which would end the quoted
            // part; ++i skips its second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Fewer decimals as the value grows: 0.00123 gives 1.23e-03, 4.5 gives 4.500, 41.53 gives 41.5 and
// 1234.6 gives 1235. Zero is kept out of the exponent form, and NAN fails each "less than" test
// and so reaches the last branch.
std::string Number(double value)
{
    char text[64];
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && magnitude < 0.01) {
        std::snprintf(text, sizeof text, "%.2e", value);
    } else if (magnitude < 10) {
        std::snprintf(text, sizeof text, "%.3f", value);
    } else if (magnitude < 1000) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    return text;
}

}  // namespace

bool Goal::MetBy(double value) const
{
    switch (kind) {
    case Kind::None: return true;
    case Kind::AtMost: return value <= limit;
    case Kind::AtLeast: return value >= limit;
    // The tolerance is absolute, so 0.1 + 0.2 still equals 0.3 despite rounding.
    case Kind::Equal: return std::fabs(value - limit) < 1e-9;
    }
    return false;
}

std::string Goal::Text() const
{
    switch (kind) {
    case Kind::None: return "";
    case Kind::AtMost: return "<= " + Number(limit);
    case Kind::AtLeast: return ">= " + Number(limit);
    case Kind::Equal: return "= " + Number(limit);
    }
    return "";
}

double Row::Median() const
{
    // Sorts a copy, so the samples stay in the order of the runs. 3, 1, 2 gives 2; 4, 1, 3, 2
    // gives (2 + 3) / 2 = 2.5.
    if (samples.empty()) return NAN;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Without samples min_element returns end(), which must not be dereferenced.
double Row::Min() const { return samples.empty() ? NAN : *std::min_element(samples.begin(), samples.end()); }

double Row::Max() const { return samples.empty() ? NAN : *std::max_element(samples.begin(), samples.end()); }

std::optional<bool> Row::Met() const
{
    // Empty means there is nothing to judge, which callers must keep apart from a missed goal.
    if (!goal.Set() || samples.empty()) return std::nullopt;
    return goal.MetBy(Median());
}

Row& Table::Add(std::string measure, std::string name, std::string unit)
{
    // For a row that exists the unit passed in is ignored; this is how repeated runs add their
    // samples to one row.
    if (Row* existing = Find(measure, name)) return *existing;
    m_rows.push_back(Row{std::move(measure), std::move(name), std::move(unit), {}, {}, {}});
    return m_rows.back();
}

Row* Table::Find(const std::string& measure, const std::string& name)
{
    for (Row& row : m_rows) {
        if (row.measure == measure && row.name == name) return &row;
    }
    return nullptr;
}

std::vector<const Row*> Table::Missed() const
{
    std::vector<const Row*> missed;
    for (const Row& row : m_rows) {
        // An empty optional does not equal false, so rows without a goal or samples stay out;
        // !row.Met() would pick just those.
        if (row.Met() == false) missed.push_back(&row);
    }
    return missed;
}

void Table::Print(std::FILE* out, const Previous& previous) const
{
    std::vector<std::string> measures;
    for (const Row& row : m_rows) {
        if (std::find(measures.begin(), measures.end(), row.measure) == measures.end()) measures.push_back(row.measure);
    }
    for (const std::string& measure : measures) {
        std::size_t width = 4;
        for (const Row& row : m_rows) {
            if (row.measure == measure) width = std::max(width, row.name.size());
        }
        std::fprintf(out, "\n== %s ==\n", measure.c_str());
        std::fprintf(out, "%-*s  %-6s %10s %10s %10s %4s  %-10s %-6s%s\n", static_cast<int>(width), "", "unit",
                     "median", "min", "max", "runs", "goal", "", previous.empty() ? "" : "  vs last");
        for (const Row& row : m_rows) {
            if (row.measure != measure) continue;
            const std::optional<bool> met = row.Met();
            std::string change;
            // A previous median of zero gives no ratio. 60 now against 50 before prints x1.200.
            if (const auto found = previous.find({row.measure, row.name});
                found != previous.end() && found->second != 0 && !row.samples.empty()) {
                change = "  x" + Number(row.Median() / found->second);
            }
            std::fprintf(out, "%-*s  %-6s %10s %10s %10s %4zu  %-10s %-6s%s\n", static_cast<int>(width),
                         row.name.c_str(), row.unit.c_str(), Number(row.Median()).c_str(), Number(row.Min()).c_str(),
                         Number(row.Max()).c_str(), row.samples.size(), row.goal.Text().c_str(),
                         !met ? "" : (*met ? "met" : "MISSED"), change.c_str());
            if (!row.note.empty()) std::fprintf(out, "%-*s    (%s)\n", static_cast<int>(width), "", row.note.c_str());
        }
    }
}

bool Table::WriteCsv(const std::string& path, const std::string& runId) const
{
    std::error_code error;
    // With the error code neither call throws; a size that cannot be read comes back as the
    // largest value, so no header is added.
    const bool fresh = !std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0;
    std::ofstream file(path, std::ios::app);
    if (!file) return false;
    if (fresh) file << kCsvHeader << '\n';
    for (const Row& row : m_rows) {
        const std::optional<bool> met = row.Met();
        // The medians are stored as rounded by Number, so later ratios rest on those digits.
        file << Field(runId) << ',' << Field(row.measure) << ',' << Field(row.name) << ',' << Field(row.unit) << ','
             << Number(row.Median()) << ',' << Number(row.Min()) << ',' << Number(row.Max()) << ','
             << row.samples.size() << ',' << Field(row.goal.Text()) << ',' << (!met ? "" : (*met ? "yes" : "no"))
             << '\n';
    }
    // Flushed before the state is tested, or a write that fails only when the buffer is emptied
    // would go unnoticed.
    file.flush();
    return static_cast<bool>(file);
}

Previous Table::ReadLastRun(const std::string& path)
{
    std::ifstream file(path);
    std::map<std::string, Previous> runs;
    std::string lastRun;
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = SplitCsv(line);
        // A regression made on purpose is no baseline.
        if (fields.size() < 5 || fields[0] == "run" || fields[0].find(kRegressionLabel) != std::string::npos) continue;
        char* end = nullptr;
        const double median = std::strtod(fields[4].c_str(), &end);
        // strtod leaves end at the start when it finds no number.
        if (end == fields[4].c_str()) continue;
        runs[fields[0]][{fields[1], fields[2]}] = median;
        // The last run is the one whose line comes last in the file, whatever its id says; all
        // lines with that id count towards it.
        lastRun = fields[0];
    }
    return lastRun.empty() ? Previous{} : runs[lastRun];
}

}  // namespace wren::bench

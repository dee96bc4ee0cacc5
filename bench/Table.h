#pragma once
// Table: the figures of one benchmark run. Each row is one figure measured in several runs; the
// table gives its median, minimum and maximum, checks the median against the row's goal, prints
// one table per measure and keeps the rows in a CSV file so that later runs compare with it.
//
//   Table table;
//   Row& row = table.Add("transactions", "read, at once: DTM time per transaction", "us");
//   row.samples.push_back(41.5);
//   row.goal = Goal::AtMost(500);
//   table.Print(stdout, previousRows);
//   table.WriteCsv("bench/results/latest.csv", runId);
//
// One thread.

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wren::bench {

// What the median of a row must meet.
struct Goal {
    enum class Kind { None, AtMost, AtLeast, Equal };
    Kind kind = Kind::None;
    double limit = 0;

    static Goal AtMost(double limit) { return {Kind::AtMost, limit}; }
    static Goal AtLeast(double limit) { return {Kind::AtLeast, limit}; }
    static Goal Equal(double value) { return {Kind::Equal, value}; }
    bool Set() const { return kind != Kind::None; }
    bool MetBy(double value) const;
    std::string Text() const;
};

struct Row {
    std::string measure;  // the table it belongs to
    std::string name;     // unique within the measure
    std::string unit;
    std::vector<double> samples;
    Goal goal;
    std::string note;  // why a goal is missed, or how to read the row

    double Median() const;
    double Min() const;
    double Max() const;
    std::optional<bool> Met() const;
};

// The label of the runs with a regression made on purpose (wren-bench --regression).
inline constexpr char kRegressionLabel[] = "regression";

// A median of an earlier run, by measure and name.
using Previous = std::map<std::pair<std::string, std::string>, double>;

class Table {
public:
    Row& Add(std::string measure, std::string name, std::string unit);
    Row* Find(const std::string& measure, const std::string& name);
    // Rows stay where they are while others are added.
    const std::deque<Row>& Rows() const { return m_rows; }

    // The rows with a goal that their median misses.
    std::vector<const Row*> Missed() const;

    // One table per measure in the order the measures were first added; with previous medians,
    // a column of the change against them.
    void Print(std::FILE* out, const Previous& previous) const;
    // Appends the rows to the CSV file (a header first when the file is new or empty). False when
    // the file cannot be written.
    bool WriteCsv(const std::string& path, const std::string& runId) const;
    // The medians of the last run in a CSV file written by WriteCsv, leaving out the runs
    // labelled kRegressionLabel; empty when there is none.
    static Previous ReadLastRun(const std::string& path);

private:
    std::deque<Row> m_rows;
};

}  // namespace wren::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/result_table.h"

#include <algorithm>

namespace bench {

namespace {

// Collects benchmark figures as rows and prints them once all are in. Each adding method formats
// its cells at once and keeps the raw number beside them, because the table shows the text while
// the script lines print from the number. Rows with a target pass through Add, which records
// whether it was met; context and pending rows go straight into the list. Print and MissedCount
// only read the rows, so they can be called in either order.
std::string Format(const char* format, double value) {
    // Holds 63 characters and the closing null; snprintf cuts off anything longer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Format(const char* format, double first, double second) {
    char text[64];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

}  // namespace

void ResultTable::Add(Row row, bool met) {
    // Without enforcement met stays empty, which Verdict shows as "not enforced" and MissedCount
    // passes over.
    if (enforce_) row.met = met;
    rows_.push_back(std::move(row));
}

void ResultTable::AddRatio(const std::string& name, const std::string& what,
                           const std::string& size, double programMiBps, double floorMiBps,
                           double ratio, double minimum) {
    Row row;
    row.kind = Kind::Ratio;
    row.name = name;
    row.what = what;
    row.size = size;
    row.program = Format("%.1f", programMiBps);
    row.floor = Format("%.1f", floorMiBps);
    row.figure = Format("%.3f", ratio);
    row.target = Format(">= %.2f", minimum);
    row.value = ratio;
    // The unrounded ratio is judged, not the text: 0.8996 against a minimum of 0.90 prints as
    // 0.900 and still misses.
    Add(std::move(row), ratio >= minimum);
}

void ResultTable::AddThroughput(const std::string& name, const std::string& what,
                                const std::string& size, double MiBps, double minimumMiBps) {
    Row row;
    // Kind::Ratio here only selects the "ratio NAME VALUE" script line; the value on it is in
    // MiB/s.
    row.kind = Kind::Ratio;
    row.name = name;
    row.what = what;
    row.size = size;
    row.program = Format("%.1f", MiBps);
    row.figure = Format("%.1f", MiBps);
    row.target = Format(">= %.0f", minimumMiBps);
    row.value = MiBps;
    Add(std::move(row), MiBps >= minimumMiBps);
}

void ResultTable::AddRange(const std::string& name, const std::string& what, double value,
                           double low, double high) {
    Row row;
    row.kind = Kind::Ratio;
    row.name = name;
    row.what = what;
    row.figure = Format("%.3f", value);
    row.target = Format("%g .. %g", low, high);
    row.value = value;
    // Both ends belong to the range: with 7 .. 9, a value of 9 is met and 9.001 is missed, though
    // it prints as 9.001 only thanks to the three decimals.
    Add(std::move(row), value >= low && value <= high);
}

void ResultTable::AddMemory(const std::string& name, const std::string& what, double growthMiB,
                            double limitMiB) {
    Row row;
    row.kind = Kind::Memory;
    row.name = name;
    row.what = what;
    row.figure = Format("+%.1f MiB", growthMiB);
    row.target = Format("<= %.0f MiB", limitMiB);
    row.value = growthMiB;
    row.limit = limitMiB;
    Add(std::move(row), growthMiB <= limitMiB);
}

// The kind stays Other and met stays empty, so the row has a blank result, no script line and no
// part in the missed count.
void ResultTable::AddContext(const std::string& what, const std::string& size, double MiBps) {
    Row row;
    row.what = what;
    row.size = size;
    row.program = Format("%.1f", MiBps);
    rows_.push_back(std::move(row));
}

void ResultTable::AddPending(const std::string& what, const std::string& why) {
    Row row;
    row.what = what;
    row.figure = "pending";
    // The reason takes the target column, as a pending row has no target to show.
    row.target = why;
    rows_.push_back(std::move(row));
}

std::string ResultTable::Verdict(const Row& row) const {
    if (row.met) return *row.met ? "met" : "MISSED";
    // Tested after met, so that only a row with a target can read "not enforced".
    if (row.kind == Kind::Other) return "";
    return "not enforced";
}

void ResultTable::Print(std::FILE* out) const {
    // The heading and the rows share this format to keep the columns aligned; a text wider than
    // its column is not cut but pushes the rest to the right.
    const char* format = "%-40s %-8s %13s %14s %12s %-12s %s\n";
    std::fprintf(out, format, "measurement", "size", "program MiB/s", "baseline MiB/s", "figure",
                 "target", "result");
    for (const Row& row : rows_)
        std::fprintf(out, format, row.what.c_str(), row.size.c_str(), row.program.c_str(),
                     row.floor.c_str(), row.figure.c_str(), row.target.c_str(),
                     Verdict(row).c_str());
    std::fprintf(out, "\n");
    for (const Row& row : rows_) {
        if (row.kind == Kind::Ratio)
            std::fprintf(out, "ratio %s %.3f\n", row.name.c_str(), row.value);
        else if (row.kind == Kind::Memory)
            std::fprintf(out, "memory %s %s\n", row.name.c_str(),
                         Format("%.1f %.0f", row.value, row.limit).c_str());
    }
}

int ResultTable::MissedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
        return row.met.has_value() && !*row.met;
    }));
}

}  // namespace bench

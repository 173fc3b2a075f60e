// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The benchmark's one table, then each target figure on a line of its own for scripts:
// "ratio NAME VALUE" and "memory NAME MIB LIMIT_MIB".
class ResultTable {
  public:
    // enforce false: figures are printed but no target counts as missed.
    explicit ResultTable(bool enforce) : enforce_(enforce) {}

    // A throughput ratio program/floor that must reach minimum.
    void AddRatio(const std::string& name, const std::string& what, const std::string& size,
                  double programMiBps, double floorMiBps, double ratio, double minimum);
    // A throughput that must reach minimumMiBps.
    void AddThroughput(const std::string& name, const std::string& what, const std::string& size,
                       double MiBps, double minimumMiBps);
    // A figure that must lie within [low, high].
    void AddRange(const std::string& name, const std::string& what, double value, double low,
                  double high);
    // A memory growth that must stay at or below limitMiB.
    void AddMemory(const std::string& name, const std::string& what, double growthMiB,
                   double limitMiB);
    // A throughput printed for context only.
    void AddContext(const std::string& what, const std::string& size, double MiBps);
    // A row that could not be measured in this build.
    void AddPending(const std::string& what, const std::string& why);

    void Print(std::FILE* out) const;
    int MissedCount() const;

  private:
    enum class Kind { Ratio, Memory, Other };
    struct Row {
        Kind kind = Kind::Other;
        std::string name;
        std::string what;
        std::string size;
        std::string program;
        std::string floor;
        std::string figure;
        std::string target;
        std::optional<bool> met;  // none: no target, or not enforced
        double value = 0;
        double limit = 0;
    };

    std::string Verdict(const Row& row) const;
    void Add(Row row, bool met);

    bool enforce_;
    std::vector<Row> rows_;
};

}  // namespace bench

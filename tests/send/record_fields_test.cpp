// SPDX-License-Identifier: GPL-3.0-or-later
// Every field the manual page lists for a kind of record is in every record of that kind, read
// from the manual page itself so that the two cannot drift apart; and the fields that tie
// records together (the run id) and name a failure (error_kind) say what they promise.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// The fields each "Fields of ..." subsection of the manual page lists, by its heading.
std::map<std::string, std::vector<std::string>> DocumentedFields() {
    std::ifstream page(BRINDLECAST_MANUAL_PAGE);
    std::map<std::string, std::vector<std::string>> fields;
    std::string heading;
    std::string previous;
    for (std::string line; std::getline(page, line); previous = line) {
        if (line.rfind(".S", 0) == 0) heading = line.rfind(".SS Fields of ", 0) == 0 ? line : "";
        if (!heading.empty() && line.rfind(".B ", 0) == 0 &&
            (previous == ".TP" || previous == ".TQ"))
            fields[heading.substr(14)].push_back(line.substr(3));
    }
    return fields;
}

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
    return objects;
}

// One run of the program and the records it left, on standard output and in its log.
struct RunRecords {
    std::vector<json> printed;
    std::vector<json> logged;
};

enum class Scenario { SentAndRefused, CheckRefused };

class Runs {
  public:
    const RunRecords& Of(Scenario scenario) {
        auto found = runs_.find(scenario);
        if (found == runs_.end()) found = runs_.emplace(scenario, Make(scenario)).first;
        return found->second;
    }

  private:
    RunRecords Make(Scenario scenario) {
        const std::string log = dir_.File(std::to_string(runs_.size()) + ".jsonl");
        std::string content = testing_support::SRecordFile(8);
        if (scenario == Scenario::CheckRefused) content[content.find("\r\nS1") + 5] ^= 1;
        const std::string source = dir_.Write(std::to_string(runs_.size()) + ".hex", content);
        const auto outcome = testing_support::RunSend(
            {"--json", "--log", log, "--port", std::to_string(refusing_.Port()), source,
             dir_.Write("device.bin", "") + ":", "127.0.0.1"});
        RunRecords run;
        run.printed = JsonLines(outcome.out);
        std::ifstream logged(log);
        std::stringstream text;
        text << logged.rdbuf();
        run.logged = JsonLines(text.str());
        return run;
    }

    testing_support::TempDir dir_;
    testing_support::RefusingPort refusing_;
    std::map<Scenario, RunRecords> runs_;
};

Runs& SharedRuns() {
    static Runs runs;
    return runs;
}

struct RecordKind {
    const char* name;
    Scenario scenario;
    bool logged;            // in the log, else on standard output
    const char* type;       // the printed record's type; nullptr for a log line
    const char* result;     // the target's result; nullptr for any
    const char* section;    // the manual page's subsection for the kind
    const char* errorKind;  // what error_kind must be; nullptr for null
};

const RecordKind kKinds[] = {
    {"PrintedTargetSent", Scenario::SentAndRefused, false, "target", "ok",
     "a target's record (\\-\\-json)", nullptr},
    {"PrintedTargetRefused", Scenario::SentAndRefused, false, "target", "error",
     "a target's record (\\-\\-json)", "refused"},
    {"Summary", Scenario::SentAndRefused, false, "summary", nullptr,
     "the summary record (\\-\\-json)", nullptr},
    {"SummaryUnsent", Scenario::CheckRefused, false, "summary", nullptr,
     "the summary record (\\-\\-json)", "check-refused"},
    {"LoggedSent", Scenario::SentAndRefused, true, nullptr, "ok",
     "a log record (\\-\\-log, \\-\\-publish)", nullptr},
    {"LoggedRefused", Scenario::SentAndRefused, true, nullptr, "error",
     "a log record (\\-\\-log, \\-\\-publish)", "refused"},
    {"LoggedUnsent", Scenario::CheckRefused, true, nullptr, "error",
     "a log record (\\-\\-log, \\-\\-publish)", "check-refused"},
};

void PrintTo(const RecordKind& kind, std::ostream* out) { *out << kind.name; }

class RecordFields : public testing::TestWithParam<RecordKind> {};

TEST_P(RecordFields, HoldEveryDocumentedField) {
    const RecordKind& kind = GetParam();
    const auto documented = DocumentedFields();
    ASSERT_TRUE(documented.count(kind.section)) << kind.section;
    ASSERT_TRUE(documented.count("every record"));
    const RunRecords& run = SharedRuns().Of(kind.scenario);
    std::vector<json> records;
    for (const json& record : kind.logged ? run.logged : run.printed)
        if ((!kind.type || record["type"] == kind.type) &&
            (!kind.result || record["result"] == kind.result))
            records.push_back(record);
    ASSERT_FALSE(records.empty());
    for (const json& record : records) {
        for (const auto* section : {&documented.at("every record"), &documented.at(kind.section)})
            for (const std::string& field : *section) EXPECT_TRUE(record.contains(field)) << field;
        EXPECT_EQ(record["schema_version"], 1);
        EXPECT_EQ(record["run_id"], run.printed.back()["run_id"]);
        if (kind.errorKind)
            EXPECT_EQ(record["error_kind"], kind.errorKind);
        else
            EXPECT_TRUE(record["error_kind"].is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordFields, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<RecordKind>& info) {
                             return std::string(info.param.name);
                         });

TEST(RunId, DiffersBetweenRuns) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("a.hex", testing_support::SRecordFile(4));
    std::set<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        const auto outcome = testing_support::RunSend({"--json", "--check-only", source});
        ids.insert(JsonLines(outcome.out).back()["run_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 2u);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/verdict.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lab {

using nlohmann::json;

std::string Verdict::Summary() const {
    std::string text = "connection " + std::to_string(connection) + " from " + peer + ": " + kind +
                       ", " + std::to_string(bytes) + " bytes, " + std::to_string(dataLines) +
                       " lines, ";
    // A recorded problem wins over the terminated flag, so "no terminator" appears only when no
    // break was found and yet the end did not come.
    text += problem.empty() ? (terminated ? "framing sound" : "no terminator") : problem;
    return text + "; " + ending;
}

std::string ToJson(const Verdict& verdict) {
    // Each two-element list that starts with a string becomes a key and its value, which makes
    // this an object and not an array. VerdictFromJson asks for these same keys, so the two must
    // change together.
    const json object = {{"connection", verdict.connection},
                         {"peer", verdict.peer},
                         {"kind", verdict.kind},
                         {"bytes", verdict.bytes},
                         {"dataLines", verdict.dataLines},
                         {"sha256", verdict.sha256},
                         {"terminated", verdict.terminated},
                         {"problem", verdict.problem},
                         {"ending", verdict.ending},
                         {"terminatorAtNs", verdict.terminatorAtNs},
                         {"endedAtNs", verdict.endedAtNs}};
    return object.dump(2) + "\n";
}

std::optional<Verdict> VerdictFromJson(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    // at() throws on a missing key and get() on a wrong type; both errors derive from
    // json::exception, so one bad field rejects the whole verdict. Extra keys are ignored.
    try {
        Verdict verdict;
        verdict.connection = object.at("connection").get<int>();
        verdict.peer = object.at("peer").get<std::string>();
        verdict.kind = object.at("kind").get<std::string>();
        verdict.bytes = object.at("bytes").get<std::uint64_t>();
        verdict.dataLines = object.at("dataLines").get<std::uint64_t>();
        verdict.sha256 = object.at("sha256").get<std::string>();
        verdict.terminated = object.at("terminated").get<bool>();
        verdict.problem = object.at("problem").get<std::string>();
        verdict.ending = object.at("ending").get<std::string>();
        verdict.terminatorAtNs = object.at("terminatorAtNs").get<std::int64_t>();
        verdict.endedAtNs = object.at("endedAtNs").get<std::int64_t>();
        return verdict;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

void WriteVerdictFile(const std::string& path, const Verdict& verdict) {
    // The partial file sits beside the target, so the rename can replace it in one step: a reader
    // finds the old verdict or the new one. The inner scope closes the stream before that.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << ToJson(verdict);
        if (!out) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + partial + " to " + path);
}

// A file that cannot be opened and one that does not parse both give nothing, so a caller cannot
// tell them apart.
std::optional<Verdict> ReadVerdictFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return VerdictFromJson(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace lab

// SPDX-License-Identifier: GPL-3.0-or-later
// Times srec_info and the source check over an S-record file of S3 records with 32 data
// bytes (128 MiB, or --mib N; --file PATH times a file of one's own) and prints both, the
// check's MiB/s and the ratio. --tiny is the test suite's quick pass: 1 MiB, no target.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/check_speed.h"
#include "bench/result_table.h"
#include "bench/source_generator.h"
#include "support/temp_dir.h"

namespace {

struct Options {
    bool tiny = false;
    std::uint64_t mib = 128;
    std::string file;
    int repeats = 5;
};

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--tiny") {
            options.tiny = true;
            options.mib = 1;
            options.repeats = 1;
        } else if (argument == "--mib" && hasValue) {
            options.mib = std::strtoull(argv[++i], nullptr, 10);
        } else if (argument == "--file" && hasValue) {
            options.file = argv[++i];
        } else if (argument == "--repeats" && hasValue) {
            options.repeats = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--tiny] [--mib N] [--file PATH] [--repeats N]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    try {
        const testing_support::TempDir dir;
        std::string path = options.file;
        if (path.empty()) {
            path = dir.File("check-" + std::to_string(options.mib) + "MiB.hex");
            bench::SourceGenerator::WriteSRecords(path, options.mib << 20);
        }
        std::fprintf(stderr, "measuring srec_info and the check over %s\n", path.c_str());
        // srec_info takes seconds a run, and seconds vary less: half the repeats will do.
        const bench::CheckSpeed speed =
            bench::MeasureCheckSpeed(path, (options.repeats + 1) / 2, options.repeats);
        const std::string mib = std::to_string((speed.fileBytes + (1 << 19)) >> 20);
        bench::ResultTable table(!options.tiny);
        table.AddRatio("check_vs_srec_info_" + mib + "MiB", "source check, srec_info as baseline",
                       mib + " MiB", speed.CheckMiBps(), speed.SrecInfoMiBps(), speed.Ratio(),
                       bench::kMinimumCheckVsSrecInfo);
        table.Print(stdout);
        std::printf("check %.1f MiB/s, srec_info %.3f s, check %.3f s\n", speed.CheckMiBps(),
                    speed.srecInfoSeconds, speed.checkSeconds);
        return table.MissedCount() == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "check speed: %s\n", error.what());
        return 1;
    }
}

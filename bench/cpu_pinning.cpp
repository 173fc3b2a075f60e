// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/cpu_pinning.h"

#include <dirent.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// Narrows the processors of every thread in this process for as long as an object lives. The
// constructor saves the calling thread's set, picks a part of it and applies that to each thread
// listed in /proc/self/task. Threads and children started later inherit the set of the thread that
// creates them. The destructor lists the threads again, so it reaches those newer threads as well.
constexpr int kDefaultCount = 2;

cpu_set_t Chosen(const cpu_set_t& allowed) {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    if (const char* list = std::getenv("BRINDLECAST_BENCH_CPUS")) {
        std::istringstream parts(list);
        for (std::string part; std::getline(parts, part, ',');) {
            const int cpu = std::atoi(part.c_str());
            if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed))
                throw std::runtime_error("BRINDLECAST_BENCH_CPUS names processor " + part +
                                         ", which this process may not use");
            CPU_SET(cpu, &chosen);
        }
        return chosen;
    }
    int taken = 0;
    // Counts down from the highest number: with 0 to 7 allowed it takes 7 and 6, and with a single
    // one allowed just that one.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < kDefaultCount; --cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return chosen;
}

std::vector<pid_t> Threads() {
    std::vector<pid_t> threads;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) throw std::runtime_error("cannot list /proc/self/task");
    while (const dirent* entry = ::readdir(tasks)) {
        // Skips "." and ".."; the other entries are named by thread id.
        if (entry->d_name[0] != '.') threads.push_back(std::atoi(entry->d_name));
    }
    ::closedir(tasks);
    return threads;
}

// A thread that ends meanwhile is no longer there to move, which is no failure.
void MoveAll(const cpu_set_t& cpus) {
    for (pid_t thread : Threads()) ::sched_setaffinity(thread, sizeof cpus, &cpus);
}

}  // namespace

CpuPinning::CpuPinning() {
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0)
        throw std::runtime_error("sched_getaffinity failed");
    MoveAll(Chosen(before_));
}

CpuPinning::~CpuPinning() { MoveAll(before_); }

}  // namespace bench

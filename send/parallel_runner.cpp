// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/parallel_runner.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "send/target_transfer.h"

namespace sender {

namespace {

// Joins whatever threads were started, also when starting another one failed.
class ThreadGroup {
  public:
    ~ThreadGroup() {
        for (std::thread& thread : threads_) thread.join();
    }
    template <typename Body>
    void Start(Body body) {
        threads_.emplace_back(std::move(body));
    }
    std::size_t Size() const { return threads_.size(); }

  private:
    std::vector<std::thread> threads_;
};

}  // namespace

std::vector<TargetResult> SendToAll(const SendJob& job, const std::vector<Target>& targets,
                                    std::deque<TargetProgress>& progress, unsigned jobs,
                                    const TargetEnded& ended) {
    std::vector<TargetResult> results(targets.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < targets.size(); index = next++) {
            results[index] = SendToTarget(job, targets[index], progress[index]);
            ended(index, results[index]);
        }
    };
    const std::size_t threads =
        jobs == 0 ? targets.size() : std::min<std::size_t>(jobs, targets.size());
    // One at a time needs no thread of its own: the calling thread sends, as the dialog's
    // procedure does.
    if (threads == 1) {
        work();
        return results;
    }
    {
        ThreadGroup group;
        try {
            for (std::size_t i = 0; i < threads; ++i) group.Start(work);
        } catch (const std::system_error&) {
            // The system would start no more threads: those that run share the targets.
            if (group.Size() == 0) work();
        }
    }
    return results;
}

}  // namespace sender

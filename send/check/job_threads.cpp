// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/job_threads.h"

#include <system_error>

namespace check {

namespace {

// Runs jobs on threads that share one queue. Start queues a job, Work takes it, runs it outside
// the lock so that others can go on, and records the outcome, and Wait sleeps until then and
// rethrows any failure. Exceptions are caught here because one that left a thread's function would
// end the program.
void RunCatching(Job& job, std::exception_ptr& failure) {
    try {
        job.Run();
    } catch (...) {
        failure = std::current_exception();
    }
}

}  // namespace

JobThreads::JobThreads(unsigned count) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the threads there are will do, or none and the caller's
        }
    }
}

JobThreads::~JobThreads() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up and leave join waiting forever.
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void JobThreads::Start(Job& job) {
    job.done_ = false;
    job.failure_ = nullptr;
    if (threads_.empty()) {
        RunCatching(job, job.failure_);
        job.done_ = true;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(&job);
    }
    started_.notify_one();
}

bool JobThreads::Done(const Job& job) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return job.done_;
}

void JobThreads::Wait(Job& job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return job.done_; });
    }
    // Needs no lock: once done_ is seen true, the worker no longer touches the job.
    if (job.failure_) std::rethrow_exception(job.failure_);
}

void JobThreads::Work() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = queue_.front();
            queue_.pop_front();
        }
        std::exception_ptr failure;
        RunCatching(*job, failure);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job->failure_ = failure;
            job->done_ = true;
        }
        // Callers waiting for different jobs share this condition, so waking just one could wake
        // the wrong one and leave the right one asleep.
        finished_.notify_all();
    }
}

}  // namespace check

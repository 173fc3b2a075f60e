// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace check {

// Work that JobThreads runs once each time it is started.
class Job {
  public:
    virtual ~Job() = default;
    virtual void Run() = 0;

  private:
    friend class JobThreads;
    bool done_ = true;
    std::exception_ptr failure_;
};

// A few threads that run the jobs started on them, oldest first. When the system gives no
// thread at all, a job runs on the thread that starts it. The destructor waits for the job
// each thread is running and leaves the rest unrun, so that a caller that stops early (an
// error, an exception) never has a job outlive it.
class JobThreads {
  public:
    explicit JobThreads(unsigned count);
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // job must stay where it is until Wait has returned for it or this is destroyed.
    void Start(Job& job);
    [[nodiscard]] bool Done(const Job& job);
    // Returns once job has run; raises what its Run raised.
    void Wait(Job& job);

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace check

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sched.h>

namespace bench {

// While it lives, the calling thread runs on one processor of those it may use (the last),
// and so does every process it starts, which inherits the mask. Raises std::runtime_error
// when the mask cannot be read or set.
class OneCore {
  public:
    OneCore();
    ~OneCore();
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    int Processor() const { return processor_; }

  private:
    cpu_set_t saved_;
    int processor_ = -1;
};

}  // namespace bench

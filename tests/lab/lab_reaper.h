// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "lab/child_process.h"
#include "platform/posix/unique_fd.h"

namespace lab {

// A small process that outlives a lab which ends without clearing up (a crash, an abort, a
// kill): it is told each namespace and directory the lab makes, and when the lab's end of
// their channel closes without a word that all is cleared, it kills what runs in those
// namespaces and removes them and the directories. It ignores the terminal's signals.
class LabReaper {
  public:
    LabReaper();
    // Tells the reaper that the lab cleared up itself, and waits for it to end.
    ~LabReaper();
    LabReaper(const LabReaper&) = delete;
    LabReaper& operator=(const LabReaper&) = delete;

    void WatchNamespace(const std::string& name) { Tell("netns " + name); }
    void WatchDirectory(const std::string& path) { Tell("dir " + path); }

  private:
    void Tell(const std::string& line);

    platform::UniqueFd channel_;
    ChildProcess process_;
};

}  // namespace lab

// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "lab/child_process.h"
#include "lab/lab_error.h"

namespace lab {

using platform::UniqueFd;
using std::chrono::milliseconds;

namespace {

// Drives the ip program with batches of commands to make, configure and remove named namespaces,
// and enters them by descriptor for work inside this process. MakeNamespaces falls back on
// RemoveNamespaces when its batch fails, and WriteNetSetting relies on RunInNamespace, which
// confines the change of namespace to a short-lived thread. The ip calls share the time bound
// below.
constexpr milliseconds kIpBound{20'000};

// Names a and b with the verb "add" give the lines "netns add a" and "netns add b". Names go in
// unquoted, so they must not contain whitespace.
std::string Batch(const std::vector<std::string>& names, const char* verb) {
    std::string commands;
    for (const std::string& name : names)
        commands += std::string("netns ") + verb + " " + name + "\n";
    return commands;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// An empty ns leaves out "-n" and so works in the caller's own namespace. The commands reach ip on
// standard input, which the final "-" selects.
CommandResult IpBatch(const std::string& ns, const std::string& commands) {
    Launch launch;
    launch.argv = {"ip"};
    if (!ns.empty()) launch.argv.insert(launch.argv.end(), {"-n", ns});
    launch.argv.insert(launch.argv.end(), {"-batch", "-"});
    return RunCommand(launch, kIpBound, commands);
}

std::string Failure(const CommandResult& result, const std::string& commands) {
    return "ip " + result.Ending() + ": " + Trimmed(result.errors) + "\ncommands:\n" + commands;
}

}  // namespace

void RunIpBatch(const std::string& ns, const std::string& commands) {
    const CommandResult result = IpBatch(ns, commands);
    if (!result.Succeeded())
        throw LabError("in " + (ns.empty() ? "the host" : ns) + ", " + Failure(result, commands));
}

std::vector<NetworkNamespace> MakeNamespaces(const std::vector<std::string>& names) {
    const std::string commands = Batch(names, "add");
    const CommandResult result = IpBatch("", commands);
    if (!result.Succeeded()) {
        // ip stops at the first command that fails, so earlier names may already exist. The
        // removal covers the whole list, made or not.
        RemoveNamespaces(names);
        throw LabError(
            "cannot make network namespaces; the lab needs root (or CAP_SYS_ADMIN and "
            "CAP_NET_ADMIN), as CI has.\n" +
            Failure(result, commands));
    }
    std::vector<NetworkNamespace> made;
    for (const std::string& name : names) made.push_back({name, OpenNamedNamespace(name)});
    return made;
}

void RemoveNamespaces(const std::vector<std::string>& names) {
    if (names.empty()) return;
    Launch launch;
    // With -force, ip carries on past a name that is already gone and still deletes the rest. The
    // result is dropped on purpose, as some deletions may fail.
    launch.argv = {"ip", "-force", "-batch", "-"};
    RunCommand(launch, kIpBound, Batch(names, "delete"));
    for (const std::string& name : names) {
        std::error_code ignored;
        std::filesystem::remove_all("/etc/netns/" + name, ignored);
    }
}

UniqueFd OpenNamedNamespace(const std::string& name) {
    const std::string path = "/run/netns/" + name;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw LabError("cannot open " + path + ": " + std::strerror(errno));
    return fd;
}

void RunInNamespace(int ns, const std::function<void()>& body, milliseconds bound,
                    const std::string& what) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::exception_ptr failure;
    };
    auto shared = std::make_shared<Shared>();
    // Capturing body by reference holds because this function gets past the wait only by joining
    // the thread or aborting the process.
    std::thread thread([shared, ns, &body] {
        std::exception_ptr failure;
        try {
            // setns moves just the calling thread, which ends after body, so nothing has to switch
            // back.
            if (::setns(ns, CLONE_NEWNET) != 0)
                throw LabError(std::string("cannot enter a lab namespace: ") +
                               std::strerror(errno));
            body();
        } catch (...) {
            // An exception that left the thread's function would terminate the process, so it is
            // kept here and raised again in the caller after the join.
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->failure = failure;
        shared->done = true;
        shared->ended.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // The predicate covers a body that finished before the wait began, as well as spurious
        // wakeups.
        if (!shared->ended.wait_for(lock, bound, [&] { return shared->done; })) {
            std::fprintf(stderr, "device lab: %s did not end within %lld ms; stopping\n",
                         what.c_str(), static_cast<long long>(bound.count()));
            // abort runs no destructors, so the reaper is not told "done" and does its work.
            std::abort();
        }
    }
    thread.join();
    if (shared->failure) std::rethrow_exception(shared->failure);
}

void KillProcessesIn(int ns) {
    struct stat wanted {};
    if (::fstat(ns, &wanted) != 0) return;
    const pid_t self = ::getpid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Entries of /proc that are not all digits are not processes; skipping them also keeps
        // stol from raising.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        struct stat seen {};
        // stat fails for a process that ended after it was listed, which is then passed over.
        if (pid == self || ::stat((entry.path() / "ns/net").c_str(), &seen) != 0) continue;
        // An inode number is unique only within its device, so both must match for two files to be
        // the same namespace.
        if (seen.st_ino == wanted.st_ino && seen.st_dev == wanted.st_dev) ::kill(pid, SIGKILL);
    }
}

void WriteNetSetting(int ns, const std::string& key, const std::string& value) {
    RunInNamespace(
        ns,
        [&] {
            const std::string path = "/proc/sys/net/" + key;
            std::ofstream out(path);
            out << value << "\n";
            // The stream buffers the value, so a refusal by the kernel shows only once it is
            // flushed; the check has to come after.
            out.flush();
            if (!out) throw LabError("cannot write " + path);
        },
        milliseconds(10'000), "setting " + key);
}

}  // namespace lab

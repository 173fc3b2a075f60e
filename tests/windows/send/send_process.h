// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace testing_support {

// What one run of brindlecast-send.exe came to.
struct SendOutcome {
    DWORD status = 0;
    std::string out;
    std::string err;
    bool timedOut = false;
};

// The program as Windows names it: the build gives a path of the build machine, which Wine
// reaches through drive Z.
inline std::wstring SendExecutable() {
    std::string path = BRINDLECAST_SEND_EXECUTABLE;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return platform::WideFromUtf8(path).value();
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted, backslashes
// before a quote doubled.
inline std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// Reads what a pipe brings until its writers close it, on a thread of its own.
class PipeReader {
  public:
    explicit PipeReader(platform::UniqueHandle pipe)
        : pipe_(std::move(pipe)), thread_([this] { Read(); }) {}
    ~PipeReader() {
        if (thread_.joinable()) thread_.join();
    }
    std::string Take() {
        thread_.join();
        return text_;
    }

  private:
    void Read() {
        char buffer[16 * 1024];
        DWORD got = 0;
        while (::ReadFile(pipe_.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            text_.append(buffer, got);
    }

    platform::UniqueHandle pipe_;
    std::string text_;
    std::thread thread_;
};

struct Pipe {
    platform::UniqueHandle read;
    platform::UniqueHandle write;  // inherited by the program
};

inline Pipe MakePipe() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inherited, 0)) throw std::runtime_error("CreatePipe failed");
    Pipe pipe{platform::UniqueHandle(read), platform::UniqueHandle(write)};
    ::SetHandleInformation(pipe.read.Get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// A run of the program under way, with standard output and error read as they come and
// standard input from NUL.
class SendProcess {
  public:
    explicit SendProcess(const std::vector<std::string>& arguments, DWORD creationFlags = 0) {
        std::wstring commandLine = Quoted(SendExecutable());
        for (const std::string& argument : arguments)
            commandLine += L" " + Quoted(platform::WideFromUtf8(argument).value());
        Pipe out = MakePipe();
        Pipe err = MakePipe();
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        platform::UniqueHandle input(
            ::CreateFileW(L"NUL", GENERIC_READ, 0, &inherited, OPEN_EXISTING, 0, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.Get();
        startup.hStdOutput = out.write.Get();
        startup.hStdError = err.write.Get();
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, creationFlags,
                              nullptr, nullptr, &startup, &started))
            throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));
        process_.Reset(started.hProcess);
        ::CloseHandle(started.hThread);
        id_ = started.dwProcessId;
        // Only the program holds the writing ends now: the readers end when it does.
        out.write.Reset();
        err.write.Reset();
        outReader_ = std::make_unique<PipeReader>(std::move(out.read));
        errReader_ = std::make_unique<PipeReader>(std::move(err.read));
    }
    ~SendProcess() {
        if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT)
            ::TerminateProcess(process_.Get(), 124);
    }
    SendProcess(const SendProcess&) = delete;
    SendProcess& operator=(const SendProcess&) = delete;

    DWORD Id() const { return id_; }

    // Waits at most timeoutMs for the end; a program still running then is stopped.
    SendOutcome Finish(DWORD timeoutMs = 60'000) {
        SendOutcome outcome;
        if (::WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) {
            outcome.timedOut = true;
            ::TerminateProcess(process_.Get(), 124);
            ::WaitForSingleObject(process_.Get(), 10'000);
        }
        ::GetExitCodeProcess(process_.Get(), &outcome.status);
        outcome.out = outReader_->Take();
        outcome.err = errReader_->Take();
        return outcome;
    }

  private:
    platform::UniqueHandle process_;
    DWORD id_ = 0;
    std::unique_ptr<PipeReader> outReader_;
    std::unique_ptr<PipeReader> errReader_;
};

inline SendOutcome RunSend(const std::vector<std::string>& arguments, DWORD timeoutMs = 60'000) {
    return SendProcess(arguments).Finish(timeoutMs);
}

}  // namespace testing_support

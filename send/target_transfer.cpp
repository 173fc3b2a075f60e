// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/target_transfer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/destination_opener.h"
#include "engine/download_stream_writer.h"
#include "engine/guarded_source.h"
#include "engine/paced_stream.h"
#include "engine/source_sender.h"
#include "platform/blocking_hook.h"
#include "platform/device_names.h"
#include "platform/device_wait.h"
#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/line_reader.h"
#include "platform/not_a_serial_line.h"
#include "platform/port_list.h"
#include "platform/socket_error_codes.h"
#include "platform/usb_target.h"
#include "platform/usb_target_wait.h"
#include "send/connect_failure_text.h"
#include "send/counting_stream.h"
#include "send/error_kind.h"
#include "send/failure_text.h"
#include "send/interruption.h"
#include "send/output_file_stream.h"

namespace sender {

namespace {

// A target that cannot be used, with the words that say why.
class TargetUnusable : public std::runtime_error {
  public:
    TargetUnusable(const std::string& what, std::string kind)
        : std::runtime_error(what), kind_(std::move(kind)) {}
    const std::string& Kind() const { return kind_; }

  private:
    std::string kind_;
};

// A target that trying again cannot mend.
class TargetRefused : public TargetUnusable {
  public:
    using TargetUnusable::TargetUnusable;
};

TargetRefused SourceAsTarget(const SendJob& job, const Target& target) {
    return TargetRefused("\"" + target.Resolved() + "\" is the source file \"" + job.sourcePath +
                             "\" itself; nothing was written to it.",
                         "source-as-target");
}

void RefuseTheSource(const engine::DestinationStream& stream, const SendJob& job,
                     const Target& target) {
    if (stream.WritesTo(job.sourcePath)) throw SourceAsTarget(job, target);
}

std::unique_ptr<engine::DestinationStream> OpenOutput(const SendJob& job, const Target& target) {
    // Where the system denies the source to writers, opening it would already fail, with
    // words that blame another program.
    if (target.text != "-" && job.source->IsSameFileAs(target.text))
        throw SourceAsTarget(job, target);
    std::unique_ptr<OutputFileStream> output =
        OutputFileStream::Open(target.text, job.settings.limits);
    // Truncating first would destroy the source before the refusal.
    RefuseTheSource(*output, job, target);
    output->Truncate();
    return output;
}

int AccessFor(const SendJob& job) {
    return job.pacing.ReadsAnswers() ? platform::kReadAccess | platform::kWriteAccess
                                     : platform::kWriteAccess;
}

// The local device a target names, once it is there: a usb: identity becomes its port's
// path; with --wait, a device that is not plugged in or not yet accessible is waited for.
engine::Destination Present(const SendJob& job, const Target& target) {
    if (target.destination.kind != engine::Destination::Kind::LocalDevice)
        return target.destination;
    platform::DeviceWaitOptions options;
    options.accessMode = AccessFor(job);
    options.hookInterval = job.settings.limits.hookInterval;
    // The hook has nothing to do before the device is there but notice Ctrl-C.
    options.hookOnlyWhenWoken = true;
    const platform::DeviceWaitReport report = [&](const std::string& path,
                                                  platform::DeviceWaitReason reason) {
        if (job.say)
            job.say(platform::DeviceWaitText(platform::DeviceNameFor(path), reason,
                                             options.accessMode));
    };
    if (target.usb) {
        const std::string path =
            job.wait ? platform::WaitForUsbTarget(target.text, *job.wait, report, options)
                     : platform::ResolveUsbTargetPath(target.text);
        return {engine::Destination::Kind::LocalDevice, path};
    }
    if (job.wait)
        platform::WaitForDevice(platform::DevicePathFor(target.destination.text), *job.wait, report,
                                options);
    return target.destination;
}

// Notes the serial number and by-id name of the port at path, where the system lists it.
void NoteIdentity(const std::string& path, TargetResult& result) {
    if (const std::optional<platform::PortInfo> port = platform::FindListedPort(path)) {
        result.usbSerial = port->serialNumber;
        result.byIdPath = port->byIdPath;
    }
}

constexpr std::chrono::milliseconds kConnectRetryInterval{250};

// Whether a network device that failed to connect so may accept later: one still booting
// refuses, or has no route to it yet, or does not answer.
bool MayStillAccept(const engine::OpenedDestination& opened) {
    if (opened.failedStep != engine::SocketStep::Connect) return false;
    switch (opened.socketError) {
        case platform::wsa::kConnectionRefused:
        case platform::wsa::kTimedOut:
        case platform::wsa::kNetworkUnreachable:
        case platform::wsa::kHostUnreachable:
            return true;
        default:
            return false;
    }
}

// Opens the destination; with --wait, a network device that does not accept yet is tried
// again until it does or the wait is over, no attempt outlasting the wait.
engine::OpenedDestination OpenWaiting(const SendJob& job, const Target& target,
                                      const engine::Destination& destination,
                                      engine::TransferSettings& settings) {
    if (!job.wait || destination.kind != engine::Destination::Kind::NetworkHost)
        return engine::OpenDestination(destination, settings);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + *job.wait;
    const std::chrono::milliseconds connectTimeout = settings.limits.connectTimeout;
    bool said = false;
    for (;;) {
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        settings.limits.connectTimeout =
            std::clamp(remaining, std::chrono::milliseconds(1), connectTimeout);
        engine::OpenedDestination opened = engine::OpenDestination(destination, settings);
        if (opened.stream || !MayStillAccept(opened) || Clock::now() >= deadline) return opened;
        if (!said && job.say)
            job.say("waiting for " + target.Resolved() + " to accept a connection");
        said = true;
        platform::SleepWithHook(
            std::min(kConnectRetryInterval,
                     std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now())),
            settings.limits.hookInterval);
    }
}

std::unique_ptr<engine::DestinationStream> OpenTarget(const SendJob& job, const Target& target,
                                                      TargetResult& result) {
    if (target.kind == Target::Kind::OutputFile) return OpenOutput(job, target);
    const engine::Destination destination = Present(job, target);
    if (destination.kind == engine::Destination::Kind::LocalDevice)
        NoteIdentity(platform::DevicePathFor(destination.text), result);
    // Opening it would already fail on the source's own lock, with words that blame another
    // program.
    if (destination.kind == engine::Destination::Kind::LocalDevice &&
        job.source->IsSameFileAs(platform::DevicePathFor(destination.text)))
        throw SourceAsTarget(job, target);
    engine::TransferSettings settings = job.settings;
    settings.port = target.port;
    settings.readsAnswers = job.pacing.ReadsAnswers();
    engine::OpenedDestination opened = OpenWaiting(job, target, destination, settings);
    if (!opened.stream)
        throw TargetUnusable(ConnectFailureText(target.destination.text, opened.failedAddress,
                                                target.port, opened.failedStep, opened.socketError,
                                                settings.limits.connectTimeout),
                             ConnectErrorKind(opened.socketError));
    if (!job.pacing.Any()) return std::move(opened.stream);
    return std::make_unique<engine::PacedStream>(std::move(opened.stream), job.pacing,
                                                 target.Resolved(), settings.limits.hookInterval,
                                                 engine::PacedRecords{job.kind, job.linesName});
}

void Detail(const SendJob& job, const Target& target, const std::string& text) {
    if (job.detail) job.detail(target.DisplayName() + ": " + text);
}

std::string Attempt(unsigned attempt, unsigned retries) {
    return "try " + std::to_string(attempt + 1) + " of " + std::to_string(retries + 1);
}

// Opens or connects the target, trying again as often as asked while it cannot be; what
// only the user can mend (options that do not fit, the source as target) fails at once.
std::unique_ptr<engine::DestinationStream> OpenWithRetries(const SendJob& job, const Target& target,
                                                           TargetResult& result) {
    for (unsigned attempt = 0;; ++attempt) {
        std::string failure;
        try {
            if (job.retries > 0) Detail(job, target, Attempt(attempt, job.retries));
            if (!job.settings.serial.modem.empty())
                Detail(job, target,
                       "DTR and RTS: " + platform::ModemSequenceText(job.settings.serial.modem));
            return OpenTarget(job, target, result);
        } catch (const platform::NotASerialLine&) {
            throw;
        } catch (const TargetRefused&) {
            throw;
        } catch (const TargetUnusable& unusable) {
            if (attempt >= job.retries) throw;
            failure = unusable.what();
        } catch (const platform::FileError& error) {
            if (attempt >= job.retries) throw;
            failure = error.Description();
        }
        Detail(job, target,
               failure + "\nTrying again in " + std::to_string(job.retryDelay.count()) + " ms.");
        platform::SleepWithHook(job.retryDelay, job.settings.limits.hookInterval);
    }
}

// Keeps what the device has acknowledged up to date for the display, from the sending thread,
// which alone may use the stream: every so many lines, and while a wait calls the hook.
class AcknowledgementSampler {
  public:
    explicit AcknowledgementSampler(TargetProgress& progress) : progress_(progress) {}
    // Samples stream for the lifetime of the object, which must not outlive stream.
    class Watching {
      public:
        Watching(AcknowledgementSampler& sampler, const engine::DestinationStream& stream)
            : sampler_(sampler) {
            sampler_.stream_ = &stream;
        }
        ~Watching() { sampler_.stream_ = nullptr; }
        Watching(const Watching&) = delete;
        Watching& operator=(const Watching&) = delete;

      private:
        AcknowledgementSampler& sampler_;
    };

    void Sample() {
        if (!stream_) return;
        if (const std::optional<std::uint64_t> pending = stream_->Unacknowledged())
            progress_.SetUnacknowledged(*pending);
    }

  private:
    TargetProgress& progress_;
    const engine::DestinationStream* stream_ = nullptr;
};

// Keeps the line count and stops the send at the next line once a signal has arrived.
class LineCounter : public engine::LineObserver {
  public:
    explicit LineCounter(AcknowledgementSampler& sampler) : sampler_(sampler) {}
    void LineSent(std::uint64_t, std::uint64_t lines) override {
        lines_ = lines;
        ThrowIfInterrupted();
        // A system call a line would cost a third of the throughput.
        if (lines % 1024 == 0) sampler_.Sample();
    }
    std::uint64_t Lines() const { return lines_; }

  private:
    AcknowledgementSampler& sampler_;
    std::uint64_t lines_ = 0;
};

void Send(const SendJob& job, const Target& target, TargetProgress& progress,
          AcknowledgementSampler& sampler, LineCounter& lines, TargetResult& result) {
    ThrowIfInterrupted();
    const std::unique_ptr<engine::DestinationStream> stream = OpenWithRetries(job, target, result);
    // The header would overwrite the start of the source before anything else could stop it.
    RefuseTheSource(*stream, job, target);
    CountingStream counted(*stream, progress);
    const AcknowledgementSampler::Watching watching(sampler, *stream);
    try {
        engine::DownloadStreamWriter writer(counted, job.kind);
        writer.WriteHeader();
        engine::GuardedSource checked(*job.source, job.checked);
        platform::LineReader source(checked, job.settings.readBufferSize);
        engine::SendAfterHeader(writer, source, lines);
        stream->Close();
    } catch (...) {
        // What the device has of a transfer that ends here, before the connection goes.
        sampler.Sample();
        throw;
    }
    progress.SetUnacknowledged(0);
}

}  // namespace

TargetResult SendToTarget(const SendJob& job, const Target& target, TargetProgress& progress) {
    AcknowledgementSampler sampler(progress);
    const platform::ScopedBlockingHook whileWaiting([&sampler] {
        ThrowIfInterrupted();
        sampler.Sample();
    });
    progress.Start();
    TargetResult result;
    LineCounter lines(sampler);
    try {
        Send(job, target, progress, sampler, lines, result);
    } catch (const Interrupted&) {
        result.status = ExitStatus::Interrupted;
        result.error = InterruptionText();
        result.errorKind = "interrupted";
    } catch (const platform::NotASerialLine& notALine) {
        // Options that do not fit the target are the user's to mend, as any usage error.
        result.status = ExitStatus::Usage;
        result.error = notALine.Description();
        result.errorKind = "usage";
    } catch (const TargetUnusable& unusable) {
        result.status = ExitStatus::TargetFailed;
        result.error = unusable.what();
        result.errorKind = unusable.Kind();
    } catch (const platform::FileError& error) {
        result.status = ExitStatus::TargetFailed;
        result.error = error.Description();
        result.errorKind = ErrorKindOf(error);
        result.readerLeft = target.kind == Target::Kind::OutputFile && target.text == "-" &&
                            platform::ReaderWentAway(error);
    } catch (const std::exception& error) {
        result.status = ExitStatus::TargetFailed;
        result.error = FailureText(error);
        result.errorKind = "internal";
    }
    if (target.kind != Target::Kind::OutputFile &&
        target.destination.kind == engine::Destination::Kind::NetworkHost) {
        // Bytes a system has taken may never arrive: only the device's acknowledgement counts.
        result.bytes = progress.Acknowledged().value_or(0);
        result.bytesSent = progress.HandedOn();
    } else {
        result.bytes = progress.HandedOn();
    }
    result.lines = lines.Lines();
    result.seconds =
        std::chrono::duration<double>(TargetProgress::Clock::now() - progress.Started()).count();
    progress.Finish();
    return result;
}

}  // namespace sender

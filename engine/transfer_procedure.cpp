// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transfer_procedure.h"

#include "engine/destination_opener.h"
#include "engine/destination_resolver.h"
#include "engine/download_stream_writer.h"
#include "engine/file_kind.h"
#include "engine/guarded_source.h"
#include "engine/socket_error_reporter.h"
#include "engine/source_sender.h"
#include "platform/file_error.h"
#include "platform/path_text.h"
#include "platform/source_file.h"

namespace engine {

using platform::CauseText;
using platform::FileError;
using platform::FileErrorCause;

namespace {

// After a failure that has been reported, a failing close would only repeat it.
void CloseAfterReportedFailure(DestinationStream& stream) {
    try {
        stream.Abandon();
    } catch (const FileError&) {
    }
}

const char* PrefixFor(SocketStep step) {
    switch (step) {
        case SocketStep::Create:
            return "Socket error from create:\n";
        case SocketStep::SetKeepAlive:
            return "Socket error from option set:\n";
        case SocketStep::Connect:
            break;
    }
    return "Socket error from connect:\n";
}

// Moves the bar once a line, by the line bytes sent against the source's size.
class ProgressBarObserver : public LineObserver {
  public:
    ProgressBarObserver(TransferUi& ui, std::uint64_t size) : ui_(ui), size_(size) {}
    void LineSent(std::uint64_t lineBytes, std::uint64_t) override {
        ui_.SetProgress(TransferProcedure::ProgressPosition(lineBytes, size_));
    }

  private:
    TransferUi& ui_;
    std::uint64_t size_;
};

}  // namespace

int TransferProcedure::ProgressPosition(std::uint64_t sent, std::uint64_t size) {
    if (size == 0) return sent > 0 ? 100 : 0;  // the file grew after it was measured
    const double position = static_cast<double>(sent) / static_cast<double>(size) * 100.0;
    return position >= 100.0 ? 100 : static_cast<int>(position);
}

std::unique_ptr<DestinationStream> TransferProcedure::OpenReporting(const Destination& destination,
                                                                    TransferUi& ui) {
    OpenedDestination opened = OpenDestination(destination, settings_);
    if (!opened.stream)
        SocketErrorReporter::Report(PrefixFor(opened.failedStep), opened.socketError, ui);
    return std::move(opened.stream);
}

void TransferProcedure::Run(const std::string& targetText, const std::string& fileText,
                            TransferUi& ui) {
    ui.EnableDone(false);
    ui.EnableGo(false);
    ui.SetProgress(0);

    // A host name is no path, but a NUL would end it early all the same.
    platform::RequireWholePath(targetText);
    const std::unique_ptr<DestinationStream> stream =
        OpenReporting(DestinationResolver::Resolve(targetText), ui);
    if (!stream) {
        ui.EnableDone(true);
        return;
    }

    if (fileText.empty()) {
        ui.ShowMessage("Must provide a file name", false);
        ui.EnableDone(true);
        stream->Abandon();
        return;
    }
    const std::optional<FileKind> kind = KindOf(fileText);
    if (!kind) {
        ui.ShowMessage("File Has no extension?\n", true);
        ui.EnableDone(true);
        stream->Abandon();
        return;
    }

    // A name that no file can have is refused before the header goes out, as opening the
    // source would refuse it after.
    if (fileText.find('\0') != std::string::npos) {
        ui.ShowMessage("File could not be opened \n" + CauseText(FileErrorCause::BadPath), true);
        ui.EnableDone(true);
        CloseAfterReportedFailure(*stream);
        return;
    }

    // The header would overwrite the start of the user's file before opening it could
    // refuse: the very file as target is refused before a byte is written.
    if (stream->WritesTo(fileText)) {
        ui.ShowMessage("File could not be opened \n" + CauseText(FileErrorCause::SharingViolation),
                       true);
        ui.EnableDone(true);
        CloseAfterReportedFailure(*stream);
        return;
    }

    DownloadStreamWriter writer(*stream, *kind);
    try {
        writer.WriteHeader();
    } catch (const FileError& error) {
        ui.ShowMessage("Header write failure \n" + CauseText(error.Cause()), true);
        ui.EnableDone(true);
        CloseAfterReportedFailure(*stream);
        return;
    }

    std::unique_ptr<platform::SourceFile> source;
    std::optional<platform::SourceStamp> opened;
    try {
        source = std::make_unique<platform::SourceFile>(fileText, settings_.readBufferSize);
        opened = source->Bytes().Stamp();
    } catch (const FileError& error) {
        ui.ShowMessage("File could not be opened \n" + CauseText(error.Cause()), true);
        ui.EnableDone(true);
        CloseAfterReportedFailure(*stream);
        return;
    }

    ProgressBarObserver progress(ui, source->Size());
    // What goes out must be the file as it was opened, whoever writes to it meanwhile.
    GuardedSource guarded(source->Bytes(), opened);
    platform::LineReader lines(guarded, settings_.readBufferSize);
    SendAfterHeader(writer, lines, progress);
    source->Close();
    stream->Close();
    ui.EnableDone(true);
}

}  // namespace engine

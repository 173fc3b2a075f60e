#include "engine/transfer_procedure.h"

#include "engine/destination_resolver.h"
#include "engine/download_stream_writer.h"
#include "engine/file_kind.h"
#include "engine/local_device_stream.h"
#include "engine/network_stream.h"
#include "engine/socket_error_reporter.h"
#include "platform/posix/file_error.h"
#include "platform/posix/source_file.h"

namespace engine {

using platform::CauseText;
using platform::FileError;

namespace {

// After a failure that has been reported, a failing close would only repeat it.
void CloseAfterReportedFailure(DestinationStream& stream) {
    try {
        stream.Close();
    } catch (const FileError&) {
    }
}

}  // namespace

int TransferProcedure::ProgressPosition(std::uint64_t sent, std::uint64_t size) {
    if (size == 0) return sent > 0 ? 100 : 0;  // the file grew after it was measured
    const double position = static_cast<double>(sent) / static_cast<double>(size) * 100.0;
    return position >= 100.0 ? 100 : static_cast<int>(position);
}

std::unique_ptr<DestinationStream> TransferProcedure::OpenNetwork(const std::string& host,
                                                                  TransferUi& ui) {
    auto network = std::make_unique<NetworkStream>(settings_.port, settings_.limits);
    if (!network->Create()) {
        SocketErrorReporter::Report("Socket error from create:\n", network->LastError(), ui);
        return nullptr;
    }
    if (!network->SetKeepAlive()) {
        SocketErrorReporter::Report("Socket error from option set:\n", network->LastError(), ui);
        return nullptr;
    }
    if (!network->Connect(host)) {
        SocketErrorReporter::Report("Socket error from connect:\n", network->LastError(), ui);
        return nullptr;
    }
    return network;
}

std::unique_ptr<DestinationStream> TransferProcedure::OpenDestination(
    const Destination& destination, TransferUi& ui) {
    if (destination.kind == Destination::Kind::NetworkHost)
        return OpenNetwork(destination.text, ui);
    return LocalDeviceStream::Open(destination.text, settings_.limits);
}

void TransferProcedure::Run(const std::string& targetText, const std::string& fileText,
                            TransferUi& ui) {
    ui.EnableDone(false);
    ui.EnableGo(false);
    ui.SetProgress(0);

    const std::unique_ptr<DestinationStream> stream =
        OpenDestination(DestinationResolver::Resolve(targetText), ui);
    if (!stream) {
        ui.EnableDone(true);
        return;
    }

    if (fileText.empty()) {
        ui.ShowMessage("Must provide a file name", false);
        ui.EnableDone(true);
        stream->Close();
        return;
    }
    const std::optional<FileKind> kind = KindOf(fileText);
    if (!kind) {
        ui.ShowMessage("File Has no extension?\n", true);
        ui.EnableDone(true);
        stream->Close();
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
    try {
        source = std::make_unique<platform::SourceFile>(fileText, settings_.readBufferSize);
    } catch (const FileError& error) {
        ui.ShowMessage("File could not be opened \n" + CauseText(error.Cause()), true);
        ui.EnableDone(true);
        CloseAfterReportedFailure(*stream);
        return;
    }
    const std::uint64_t size = source->Size();

    if (*kind == FileKind::Flash) writer.WriteS0Record();

    std::uint64_t sent = 0;
    std::string line;
    while (source->ReadLine(line)) {
        sent += line.size();
        writer.WriteLine(line);
        ui.SetProgress(ProgressPosition(sent, size));
    }

    writer.WriteTerminator();
    source->Close();
    stream->Close();
    ui.EnableDone(true);
}

}  // namespace engine

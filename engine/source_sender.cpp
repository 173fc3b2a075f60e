// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/source_sender.h"

#include <string>

namespace engine {

// Copies a line source into the download stream, after the opening record that Flash files need
// and before the terminator, keeping running totals for an observer.
void SendAfterHeader(DownloadStreamWriter& writer, platform::LineReader& source,
                     LineObserver& observer) {
    if (writer.Kind() == FileKind::Flash) writer.WriteS0Record();
    std::uint64_t lineBytes = 0;
    std::uint64_t lines = 0;
    std::string line;
    while (source.ReadLine(line)) {
        lineBytes += line.size();
        ++lines;
        writer.WriteLine(line);
        // Comes after the write, so when the observer raises, this line has been written but the
        // terminator has not.
        observer.LineSent(lineBytes, lines);
    }
    writer.WriteTerminator();
}

}  // namespace engine

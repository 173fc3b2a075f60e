// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/download_stream_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_kind.h"
#include "support/expected_stream.h"

namespace {

using engine::DownloadStreamWriter;
using engine::FileKind;

// Keeps what was written and marks every flush with a '|' in the trace.
class TracingStream : public engine::DestinationStream {
  public:
    // The bytes and the trace are kept apart, so a test can check the content and, separately, how
    // it was cut into writes: 8 bytes add "W8".
    void Write(const char* bytes, size_t count) override {
        bytes_.append(bytes, count);
        trace_ += "W" + std::to_string(count);
    }
    void Flush() override { trace_ += "|"; }
    void Close() override { trace_ += "C"; }

    std::string bytes_;
    std::string trace_;
};

using testing_support::kAlteraHeader;
using testing_support::kFlashHeader;
using testing_support::kTerminator;
const std::string& kS0 = testing_support::kS0Record;

TEST(DownloadStreamWriter, EmptyFlashStreamIsThirtyBytesFlushedAfterHeaderAndS0) {
    TracingStream stream;
    DownloadStreamWriter writer(stream, FileKind::Flash);
    writer.WriteHeader();
    writer.WriteS0Record();
    writer.WriteTerminator();
    EXPECT_EQ(stream.bytes_, kFlashHeader + kS0 + kTerminator);
    EXPECT_EQ(stream.bytes_.size(), 30u);
    // The header (8 bytes) and the S0 record (18) are each followed by a flush, the terminator (4)
    // is not: 8 + 18 + 4 = 30.
    EXPECT_EQ(stream.trace_, "W8|W18|W4");
}

TEST(DownloadStreamWriter, EmptyAlteraStreamIsThirteenBytesWithNoFlush) {
    TracingStream stream;
    DownloadStreamWriter writer(stream, FileKind::Altera);
    writer.WriteHeader();
    writer.WriteTerminator();
    EXPECT_EQ(stream.bytes_, kAlteraHeader + kTerminator);
    EXPECT_EQ(stream.bytes_.size(), 13u);
    // Unlike the flash header, this one is not flushed: 9 bytes of header and 4 of terminator
    // follow each other directly.
    EXPECT_EQ(stream.trace_, "W9W4");
}

TEST(DownloadStreamWriter, EachLineIsOneWriteWithCrLfThenAFlush) {
    TracingStream stream;
    DownloadStreamWriter writer(stream, FileKind::Flash);
    for (std::string line : {std::string("S1130000"), std::string(), std::string("a\0b\rc", 5)})
        writer.WriteLine(line);
    // The length is given because the text holds a NUL, at which a plain literal would end. The
    // lines of 8, 0 and 5 bytes each gain CR LF, so the writes are 10, 2 and 7 bytes, 19 together.
    EXPECT_EQ(stream.bytes_, std::string("S1130000\r\n\r\na\0b\rc\r\n", 19));
    EXPECT_EQ(stream.trace_, "W10|W2|W7|");
}

TEST(KindOf, ChoosesAlteraOnlyForATtfExtensionInAnyCase) {
    struct Case {
        const char* name;
        std::optional<FileKind> kind;
    };
    // The text after the last dot decides, so "logic.ttf.bak" is Flash. A dot with nothing behind
    // it still counts as an extension, while a name without a dot has no kind at all.
    const Case cases[] = {
        {"/data/logic.ttf", FileKind::Altera},
        {"LOGIC.TTF", FileKind::Altera},
        {"logic.TtF", FileKind::Altera},
        {"main.hex", FileKind::Flash},
        {"notes.txt", FileKind::Flash},
        {"logic.ttf.bak", FileKind::Flash},
        {"logic.", FileKind::Flash},
        {"/dir.ttf/main", FileKind::Flash},  // the extension is "ttf/main"
        {"a.ttff", FileKind::Flash},
        {"main", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::KindOf(c.name), c.kind) << c.name;
}

}  // namespace

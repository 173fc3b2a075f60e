// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/error_report.h"

#include <exception>
#include <string>

#include "platform/file_error.h"
#include "platform/ui/application.h"
#include "platform/ui/engine_text.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

// Describes the exception being handled and shows it in a warning box. The bare throw raises it
// again so that the catch clauses can sort it by type; with no exception in flight it would end
// the program.
std::string DescriptionOfCurrentException() {
    try {
        throw;
    } catch (const FileError& error) {
        // Caught ahead of std::exception so that Description is used, not what().
        return FromEngineText(error.Description());
    } catch (const std::exception& error) {
        return FromEngineText(error.what());
    } catch (...) {
        return "An unexpected error occurred.";
    }
}

}  // namespace

void ReportCurrentException(Dialog* owner) {
    ShowMessageBox(owner, DescriptionOfCurrentException(), ApplicationTitle(),
                   MessageIcon::Warning);
}

}  // namespace platform

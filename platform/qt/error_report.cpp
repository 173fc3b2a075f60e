/*
 * Turns the exception being handled into text and shows it in a warning box. A helper rethrows the
 * exception to sort it by type, so an exception must be in flight.
 */
#include "platform/qt/error_report.h"

#include <exception>

#include "platform/file_error.h"
#include "platform/qt/application_title.h"
#include "platform/qt/message_box.h"

namespace platform {

namespace {

QString DescriptionOfCurrentException() {
    try {
        // With no exception being handled, a bare throw ends the program through std::terminate.
        throw;
    } catch (const FileError& error) {
        return QString::fromLocal8Bit(error.Description());
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

}  // namespace

void ReportCurrentException(QWidget* owner) {
    ShowMessageBox(owner, DescriptionOfCurrentException(), ApplicationTitle(),
                   MessageIcon::Warning);
}

}  // namespace platform

/*
 * Turns the exception being handled into text for a message box, and falls back to plain text
 * output when showing the box raises in turn.
 */
#include "platform/win32/ui/error_report.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/file_error.h"
#include "platform/win32/ui/application_title.h"
#include "platform/win32/ui/message_box.h"
#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

namespace {

std::string DescriptionOfCurrentException() {
    try {
        // Rethrowing is how the handlers below learn the exception's type. With no exception in
        // flight this would call std::terminate.
        throw;
    } catch (const FileError& error) {
        return error.Description();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "An unexpected error occurred.";
    }
}

void WriteWhereSomeoneMaySee(const std::string& text) noexcept {
    try {
        // The conversion and the joined string can raise, which must not leave a noexcept
        // function. The debugger adds no line break itself.
        OutputDebugStringW(Widen(text + "\n").c_str());
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    } catch (...) {
        // Nowhere is left to say it.
    }
}

}  // namespace

void ReportCurrentException(HWND owner) noexcept {
    try {
        ShowMessageBox(owner, DescriptionOfCurrentException(), ApplicationTitle(), true);
    } catch (const std::exception& failure) {
        WriteWhereSomeoneMaySee(failure.what());
    }
}

}  // namespace platform::win32_ui

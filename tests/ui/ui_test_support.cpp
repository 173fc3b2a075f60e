#include "tests/ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

namespace ui_testing {

SeenBox Look(QMessageBox* box) {
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.owner = box->parentWidget();
    seen.icon = box->icon();
    seen.okOnly = box->buttons().size() == 1 && box->standardButtons() == QMessageBox::Ok;
    return seen;
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

engine::TransferSettings QuickSettings() {
    engine::TransferSettings settings;
    settings.limits.connectTimeout = std::chrono::milliseconds(2000);
    settings.limits.sendStallTimeout = std::chrono::milliseconds(2000);
    settings.limits.closeLinger = std::chrono::milliseconds(200);
    settings.limits.hookInterval = std::chrono::milliseconds(10);
    return settings;
}

std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string FlashStream(const std::vector<std::string>& lines) {
    return std::string("FLASH\r\n\0", 8) + "S00600004844521B\r\n" + WithCrLf(lines) +
           std::string(".\r\n\0", 4);
}

std::string AlteraStream(const std::vector<std::string>& lines) {
    return std::string("ALTERA\r\n\0", 9) + WithCrLf(lines) + std::string(".\r\n\0", 4);
}

std::vector<std::string> TenFortyCharacterLines() {
    std::vector<std::string> lines;
    for (int index = 0; index < 10; ++index)
        lines.push_back("S1130000" + std::string(30, static_cast<char>('A' + index)) + "0" +
                        std::to_string(index));
    return lines;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

QString ExpectedApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace ui_testing

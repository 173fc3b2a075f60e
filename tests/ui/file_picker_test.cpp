// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <set>

#include "tests/support/temp_dir.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"

namespace {

using ui_testing::WindowOf;

using testing_support::TempDir;
using ui_testing::Click;
using ui_testing::Look;
using ui_testing::MainControls;
using ui_testing::ModalScript;
using ui_testing::SeenBox;

// Drives the file picker that the main dialog opens, through real key presses and clicks. Each
// test first registers with the script what to do in each modal window, then calls DoModal, which
// returns once those steps have closed the dialog. The steps hand their findings out through
// captured variables and the fixture's fileBoxAfter, and the test checks these after DoModal. The
// helpers at the top reach into the picker's own child widgets and its file model.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The object names used here and below belong to the widgets of Qt's own file dialog. A picker
// drawn by the platform has no such children, and findChild would return null.
QLineEdit* NameBox(QFileDialog& picker) { return picker.findChild<QLineEdit*>("fileNameEdit"); }

QComboBox* FilterBox(QFileDialog& picker) { return picker.findChild<QComboBox*>("fileTypeCombo"); }

// Gives null both when the picker has no button box and when the box lacks that button.
QAbstractButton* PickerButton(QFileDialog& picker, QDialogButtonBox::StandardButton which) {
    auto* buttons = picker.findChild<QDialogButtonBox*>("buttonBox");
    return buttons != nullptr ? buttons->button(which) : nullptr;
}

// Types name over whatever the name box holds, as a user who has clicked into it.
void TypeName(QFileDialog& picker, const QString& name) {
    QLineEdit* box = NameBox(picker);
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, name);
}

// The names the picker lists in folder, folders marked with a trailing slash; only rows a
// user can choose count.
std::set<QString> Listed(QFileDialog& picker, const QString& folder) {
    QAbstractProxyModel* view = picker.proxyModel();
    auto* files = qobject_cast<QFileSystemModel*>(view->sourceModel());
    // An index is valid only in the model that made it. The folder is looked up in the file system
    // model and mapped into the proxy the picker shows; each row is mapped back below to ask
    // whether it is a folder.
    const QModelIndex parent = view->mapFromSource(files->index(folder));
    std::set<QString> names;
    for (int row = 0; row < view->rowCount(parent); ++row) {
        const QModelIndex index = view->index(row, 0, parent);
        // A file system model can keep files that fail the filter as disabled rows, so being
        // listed is not enough to count.
        if (!(view->flags(index) & Qt::ItemIsEnabled)) continue;
        const bool isFolder = files->isDir(view->mapToSource(index));
        names.insert(index.data().toString() + (isFolder ? "/" : ""));
    }
    return names;
}

// Puts the names on one line for a failure message.
std::string Joined(const std::set<QString>& names) {
    std::string text;
    for (const QString& name : names) text += name.toStdString() + " ";
    return text;
}

// A folder of files to pick from, and the main dialog, whose File box starts with the path of
// main.hex in that folder, as if it had been picked before.
class FilePicker : public testing::Test {
  protected:
    // The names mix letter cases and include one without a dot, which the listing cases depend on.
    // The folder is there to show that a filter leaves folders listed.
    FilePicker() {
        for (const char* name : {"main.hex", "BOOT.HEX", "logic.TtF", "notes.txt", "README"})
            dir.Write(name, "S1130000\n");
        std::filesystem::create_directory(dir.Path() / "images");
    }

    QString Folder() const { return Text(dir.Path().string()); }
    QString PathOf(const char* name) const { return Text(dir.File(name)); }

    // Presses Pick File in the main dialog and records the File box once the picker has closed;
    // then runs afterPicking, if any, and ends the dialog. The test adds the picker's steps.
    void PressPickFile(std::function<void(const MainControls&)> afterPicking = nullptr) {
        // The step runs later, inside DoModal, so afterPicking is captured by copy: the parameter
        // is gone by then.
        script.On<CDownloadDlg>("the main dialog", [this, afterPicking](CDownloadDlg* shown) {
            const MainControls controls(*shown);
            controls.file->setText(PathOf("main.hex"));
            // The picker is modal and runs its own event loop inside this click. The click returns
            // once the picker has closed, so the next line reads the outcome.
            Click(controls.pick);
            fileBoxAfter = controls.file->text();
            if (afterPicking) afterPicking(controls);
            QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
        });
    }

    // Declared first so that it is destroyed last, after the dialog that may still hold paths into
    // it.
    TempDir dir;
    CDownloadDlg dialog;
    ModalScript script;
    // No path in these tests has this value, so a main dialog step that never got past the picker
    // can't pass for an empty File box.
    QString fileBoxAfter = "unset";
};

TEST_F(FilePicker, OpensForAnExistingFileFromTheFileBoxWithTheThreeFiltersAndTheFirstSelected) {
    PressPickFile();
    script.On<QFileDialog>("the picker", [&](QFileDialog* picker) {
        EXPECT_EQ(picker->parentWidget(), &WindowOf(dialog));
        EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(picker->nameFilters(),
                  QStringList({"Flash Files (*.hex)", "Altera Files (*.ttf)", "All Files (*.*)"}));
        ASSERT_NE(FilterBox(*picker), nullptr);
        EXPECT_EQ(FilterBox(*picker)->currentText(), "Flash Files (*.hex)");
        EXPECT_EQ(picker->directory().absolutePath(), Folder());
        EXPECT_EQ(NameBox(*picker)->text(), "main.hex");
        // A different name is typed before Cancel, so an unchanged File box proves that the typed
        // name was dropped.
        TypeName(*picker, "BOOT.HEX");
        Click(PickerButton(*picker, QDialogButtonBox::Cancel));
    });
    dialog.DoModal();
    EXPECT_EQ(fileBoxAfter, PathOf("main.hex")) << "Cancel leaves the File box as it was";
}

TEST_F(FilePicker, OkPutsTheChosenFilesFullPathIntoTheFileBox) {
    PressPickFile();
    script.On<QFileDialog>("the picker", [&](QFileDialog* picker) {
        TypeName(*picker, "BOOT.HEX");
        Click(PickerButton(*picker, QDialogButtonBox::Open));
    });
    dialog.DoModal();
    EXPECT_EQ(fileBoxAfter, PathOf("BOOT.HEX"));
}

TEST_F(FilePicker, RefusesTheNameOfAFileThatDoesNotExist) {
    bool stillOpen = false;
    PressPickFile();
    script
        .On<QFileDialog>("the picker",
                         [&](QFileDialog* picker) {
                             TypeName(*picker, "nothere.hex");
                             // The refusal box opens inside this key press and is accepted by the
                             // second step. When the call returns, the picker's visibility tells
                             // whether it survived the refusal.
                             QTest::keyClick(NameBox(*picker), Qt::Key_Return);
                             stillOpen = picker->isVisible();
                             // Leaves the picker without a choice, so the File box must still hold
                             // main.hex.
                             QTest::keyClick(picker, Qt::Key_Escape);
                         })
        .On<QMessageBox>("the picker's refusal", [](QMessageBox* box) { box->accept(); });
    dialog.DoModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(fileBoxAfter, PathOf("main.hex"));
}

struct ListingCase {
    const char* name;
    int downPresses;  // in the filter box, from the first entry
    // What the filter box shows after the key presses.
    const char* filterText;
    std::set<QString> listed;
};

class FilePickerListing : public FilePicker, public testing::WithParamInterface<ListingCase> {};

TEST_P(FilePickerListing, ListsFilesByTheFilterInAnyLetterCase) {
    const ListingCase& listing = GetParam();
    std::set<QString> listed;
    QString filterShown;
    PressPickFile();
    script.On<QFileDialog>("the picker", [&](QFileDialog* picker) {
        QComboBox* filters = FilterBox(*picker);
        filters->setFocus();
        // Each press moves one entry down: none stays on Flash Files, two reach All Files.
        for (int press = 0; press < listing.downPresses; ++press)
            QTest::keyClick(filters, Qt::Key_Down);
        filterShown = filters->currentText();
        // The file system model reads the folder in the background, so the listing may arrive
        // late. The result of the wait is not checked here: the list is read again below, and
        // after a timeout the comparison fails with the names actually shown.
        ui_testing::WaitFor([&] { return Listed(*picker, Folder()) == listing.listed; },
                            std::chrono::seconds(5));
        listed = Listed(*picker, Folder());
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_EQ(filterShown, listing.filterText);
    EXPECT_EQ(listed, listing.listed) << Joined(listed);
}

// The last argument turns each case's name into part of the test's name, where GoogleTest allows
// no spaces; hence "AllFiles".
INSTANTIATE_TEST_SUITE_P(
    Filters, FilePickerListing,
    testing::Values(
        ListingCase{"Flash", 0, "Flash Files (*.hex)", {"BOOT.HEX", "main.hex", "images/"}},
        ListingCase{"Altera", 1, "Altera Files (*.ttf)", {"logic.TtF", "images/"}},
        ListingCase{"AllFiles",
                    2,
                    "All Files (*.*)",
                    {"BOOT.HEX", "README", "logic.TtF", "main.hex", "notes.txt", "images/"}}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

TEST_F(FilePicker, AFileWithoutADotIsChosenUnderAllFilesAndRefusedOnlyByGo) {
    const std::string device = dir.Write("device", "");
    SeenBox refusal;
    // Runs after the picker has closed and while the main dialog is still up. Capturing by
    // reference works because device and refusal outlive DoModal.
    PressPickFile([&](const MainControls& controls) {
        controls.target->setText(Text(device + ":"));
        Click(controls.go);
    });
    script
        .On<QFileDialog>("the picker",
                         [&](QFileDialog* picker) {
                             QComboBox* filters = FilterBox(*picker);
                             filters->setFocus();
                             // End jumps to the last entry, All Files. Only that filter lists
                             // README, so seeing the name proves that the new filter has taken
                             // effect before it is typed.
                             QTest::keyClick(filters, Qt::Key_End);
                             EXPECT_TRUE(ui_testing::WaitFor(
                                 [&] { return Listed(*picker, Folder()).count("README") == 1; }));
                             TypeName(*picker, "README");
                             Click(PickerButton(*picker, QDialogButtonBox::Open));
                         })
        .On<QMessageBox>("Go!'s refusal", [&](QMessageBox* box) {
            refusal = Look(box);
            box->accept();
        });
    dialog.DoModal();
    EXPECT_EQ(fileBoxAfter, PathOf("README"));
    EXPECT_EQ(refusal.text, "File Has no extension?\n");
    // The box must belong to the main window, since the picker that supplied the name is already
    // closed.
    EXPECT_EQ(refusal.owner, &WindowOf(dialog));
}

}  // namespace

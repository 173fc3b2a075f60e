// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Starts the built program as a separate process with no usable display and checks how it gives
// up: a single line on standard error, nothing on standard output, exit code 1 and no crash. The
// cases supply the arguments, the environment settings and the beginning of the expected line,
// while one test body does the work for them all.
struct StartCase {
    const char* name;
    QStringList arguments;
    QStringList environment;  // NAME=value, over an environment without any display
    QString expectedStart;    // how the one line on the standard error begins
};

class ProgramStart : public testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, WithoutADisplaySaysSoInOneLineAndExitsWithAnError) {
    const StartCase& start = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Cleared before the case's settings go in, so that the display of the machine running the
    // tests cannot leak into the child.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // Splits at the first equals sign: "DISPLAY=:97" gives DISPLAY and ":97", and later equals
    // signs stay in the value.
    for (const QString& setting : start.environment)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(BRINDLECAST_EXECUTABLE, start.arguments);
    ASSERT_TRUE(program.waitForStarted(10000));
    if (!program.waitForFinished(10000)) {
        program.kill();
        // Waits again after the kill, so that the process has ended before its QProcess is
        // destroyed.
        program.waitForFinished(10000);
        FAIL() << "the program did not end";
    }
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    // Checked beside the exit code, which means nothing after a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it must not crash";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(errors.startsWith(start.expectedStart)) << errors.toStdString();
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.endsWith('\n'));
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStart,
    testing::Values(
        StartCase{"NoDisplayNamed", {}, {}, "brindlecast: cannot start: no display"},
        // Qt's own options would start it on an offscreen screen; arguments change nothing.
        StartCase{"ArgumentsChangeNothing",
                  {"-platform", "offscreen", "--help", "main.hex"},
                  {},
                  "brindlecast: cannot start: no display"},
        StartCase{"DisplayThatCannotBeOpened",
                  {},
                  {"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"},
                  "brindlecast: cannot open the display: "}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace

#pragma once

// The output of the tools the tests read our files back with (pdftotext,
// unzip), as their users run them: to its end, or killed after half a minute.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ui_testing {

// The tool's standard output; a failure, and nothing, when it does not
// finish or ends with an error.
inline QString ToolOutput(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The text pdftotext reads from a PDF, as UTF-8.
inline QString PdfText(const QString& pdf) {
    return ToolOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

}  // namespace ui_testing

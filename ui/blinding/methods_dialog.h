#pragma once

#include <QDialog>

#include "run_record/methods_text.h"
#include "run_record/recorded_run.h"

class FileDialogs;

// The paragraph's options from the record: a best-of-N search names its N
// (the record's attempts).
run_record::MethodsOptions MethodsOptionsOf(const run_record::RunRecord& record);

// The record's paragraph in `language` with the record's options.
std::string MethodsOf(const run_record::RunRecord& record, run_record::MethodsLanguage language);
class QPlainTextEdit;

// "方法段落": the methods paragraph of the latest run's record in Chinese
// and in English, each in a read-only box that Tab reaches and a screen
// reader reads whole; 复制中文 and 复制英文 put one on the clipboard, 保存
// writes both to a UTF-8 text file.
class MethodsDialog : public QDialog {
public:
    MethodsDialog(QWidget* parent, const run_record::RunRecord& record, FileDialogs& files);

    QString Chinese() const;
    QString English() const;
    // Writes both paragraphs to `path`; false with the reason in *error.
    bool WriteText(const QString& path, QString* error) const;

private:
    void Save();

    FileDialogs& files_;
    std::int64_t runNumber_;
    QPlainTextEdit* chinese_ = nullptr;
    QPlainTextEdit* english_ = nullptr;
};

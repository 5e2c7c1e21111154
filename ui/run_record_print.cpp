#include "ui/run_record_print.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "run_record/record_text.h"
#include "ui/safe_file_device.h"

namespace {

QFont RecordFont() {
    QFont font;
    for (const char* family : {"Noto Sans Mono CJK SC", "Noto Sans Mono CJK TC", "Noto Sans Mono CJK JP"}) {
        if (QFontDatabase::families().contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9.0);
    return font;
}

QPageLayout RecordPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

}  // namespace

std::unique_ptr<QTextDocument> RecordDocument(const run_record::RunRecord& record) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(RecordFont());
    QTextOption wrapping = document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(wrapping);
    const std::string text = run_record::FormatRecordText(record);
    document->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The first line is the heading.
    QTextCursor heading(document->firstBlock());
    heading.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(13.0);
    heading.mergeCharFormat(bold);
    return document;
}

bool WriteRecordPdf(const run_record::RunRecord& record, const QString& path, QString* error) {
    // Into a new file first: a full disk or a crash mid-way leaves the old PDF whole.
    return SaveThroughSafeFile(path, [&record](QIODevice& file) {
        QPdfWriter writer(&file);
        writer.setPageLayout(RecordPageLayout());
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("随机分组运行记录"));
        writer.setCreator(QStringLiteral("随机分组"));
        RecordDocument(record)->print(&writer);
        return true;  // a failed write is seen by the device
    }, error);
}

void PrintRecordWithPreview(const run_record::RunRecord& record, QWidget* parent) {
    const std::unique_ptr<QTextDocument> document = RecordDocument(record);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(RecordPageLayout());
    printer.setDocName(QStringLiteral("随机分组运行记录"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印运行记录"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document->print(target); });
    preview.exec();
}

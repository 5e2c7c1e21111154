#include "ui/platform/text_fit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace {

// The edit box's own gap between its contents rectangle and its text line.
constexpr int kEditorLineMargin = 2;

}  // namespace

int HeadingTextWidth(const QHeaderView& heading, int section) {
    QStyleOptionHeader option;
    option.initFrom(&heading);
    option.rect = QRect(0, 0, heading.sectionSize(section), heading.height());
    option.section = section;
    option.orientation = heading.orientation();
    option.textAlignment = heading.defaultAlignment();
    // The heading elides to its label rectangle less a margin on both sides.
    const QRect label = heading.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &heading);
    return std::max(0, label.width() - 2 * heading.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &heading));
}

bool HeadingCutsText(const QHeaderView& heading, int section, const QString& text) {
    if (text.isEmpty() || heading.textElideMode() == Qt::ElideNone) return false;
    return heading.fontMetrics().elidedText(text, heading.textElideMode(), HeadingTextWidth(heading, section)) != text;
}

bool EditorCutsText(const QLineEdit& editor, const QString& text) {
    if (text.isEmpty()) return false;
    QStyleOptionFrame panel;
    panel.initFrom(&editor);
    panel.rect = editor.contentsRect();
    panel.lineWidth =
        editor.hasFrame() ? editor.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &editor) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
    const QRect contents = editor.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, &editor)
                               .marginsRemoved(editor.textMargins());
    const int lineWidth = contents.width() - 2 * kEditorLineMargin;
    // Laid out as the edit box lays out its text: one line, spaces included.
    QTextLayout layout(text, editor.font());
    QTextOption textOption;
    textOption.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(textOption);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Wider than the line, no scrolling shows all of it at once.
    return qCeil(line.naturalTextWidth()) > lineWidth;
}

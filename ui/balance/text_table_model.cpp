/*
 * Serves a flat table of prepared strings to Qt's views. The headings fix the column count, the
 * rows handed to SetRows fix the row count, and data() passes cell requests on to Text(), which
 * answers with an empty string outside the stored cells.
 */
#include "ui/balance/text_table_model.h"

TextTableModel::TextTableModel(QStringList headings, std::vector<bool> rightAligned, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)), rightAligned_(std::move(rightAligned)) {
    // One flag per heading: missing flags become false (left-aligned) and surplus ones are
    // dropped, so data() can index by any column of the model.
    rightAligned_.resize(static_cast<std::size_t>(headings_.size()), false);
}

void TextTableModel::SetRows(std::vector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString TextTableModel::Text(int row, int column) const {
    // The column is checked against this row's own length, so a row shorter than the headings
    // reads as blank cells. The row test must come first, since it guards the index into rows_.
    if (row < 0 || row >= rowCount() || column < 0 || column >= rows_[static_cast<std::size_t>(row)].size()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)][column];
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const bool right = rightAligned_[static_cast<std::size_t>(index.column())];
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < headings_.size() ? headings_[section] : QVariant();
    // Rows are numbered from 1: section 0 shows 1.
    return section + 1;
}

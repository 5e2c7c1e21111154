#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

// A read-only table of ready-made texts: headings, then rows of cells. Numbers
// are right-aligned by column, as a figures table reads best.
class TextTableModel : public QAbstractTableModel {
public:
    explicit TextTableModel(QStringList headings, std::vector<bool> rightAligned, QObject* parent = nullptr);

    // Replaces every row; each holds one text per heading.
    void SetRows(std::vector<QStringList> rows);
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headings_;
    std::vector<bool> rightAligned_;
    std::vector<QStringList> rows_;
};

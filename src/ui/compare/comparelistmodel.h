// The rows of one compare list: one side of a line comparison (one row
// per aligned row, placeholders included) or a plain list of lines (the
// change script, numbered from 0). The model reads the comparison in place.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace zemra::compare {
class TextCompare;
}

namespace zemra::ui {

class CompareListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        LineValueRole = Qt::UserRole + 1, // int: 0 equal, 1 placeholder, 3 own line, 4 changed
        LineTextRole,                     // QString: the line as it is, tabs included
    };

    explicit CompareListModel(QObject *parent = nullptr);

    // One side (1 or 2) of a finished comparison; the comparison must stay
    // unchanged until the next set or clear.
    void setCompare(const compare::TextCompare *compare, int side);
    // Lines numbered from 0, all with value 0.
    void setLines(QStringList lines);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Vertical: the line number (empty for a placeholder) and the value.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int lineValue(int row) const;
    // The line of the row; empty for a placeholder.
    QString lineText(int row) const;
    // The number shown for the row; empty for a placeholder.
    QString lineNumber(int row) const;
    // The characters of the longest line, tabs expanded.
    int widestLine() const { return m_widest; }
    // Every line but the placeholders, each followed by CR LF.
    QString copyText() const;

    // Tab stops of the displayed lines.
    static constexpr int kTabWidth = 4;
    static QString expandTabs(const QString &line);

private:
    int lineIndex(int row) const;
    void measure();

    const compare::TextCompare *m_compare = nullptr;
    int m_side = 0;
    QStringList m_lines;
    int m_widest = 0;
};

} // namespace zemra::ui

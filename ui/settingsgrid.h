#pragma once
// A grid of rows, one setting each: the caption on the left, an editor bound
// to a column of a one-row dataset on the right. Enter and Tab go to the next
// row, Shift+Tab to the one before. A change is written into the dataset at
// once (in edit mode); a value the column cannot hold is refused and the
// editor shows the stored value again.

#include <QStringList>
#include <QTableWidget>
#include <vector>

class Dataset;

class SettingsGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Editor {
        Text,    // free text or a number
        Choice,  // a list that also takes typed text
        Fixed,   // a list that takes only its values
        Check,   // a check box storing 1 or 0
        Heading  // a caption over the rows below, no editor
    };
    struct Row {
        Row(QString c, QString col, Editor e = Editor::Text, QStringList v = {})
            : caption(std::move(c)), column(std::move(col)), editor(e), values(std::move(v)) {}
        QString caption;
        QString column;
        Editor editor = Editor::Text;
        QStringList values;
    };

    SettingsGrid(Dataset& data, const std::vector<Row>& rows, QWidget* parent = nullptr);

    // Shows the dataset's values again.
    void reload();
    // The editor of a column (null when the grid has none).
    QWidget* editorOf(const QString& column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    // The row captions in the language of the window that holds the grid.
    void showCaptions();
    // The field of a row as the grid shows it: its caption, in the window's
    // language, for the messages about it.
    QString fieldName(int row) const;
    void write(int row, const QString& text);
    void focusRow(int row, int step);

    Dataset& data_;
    std::vector<Row> rows_;
    std::vector<QWidget*> editors_;
    QStringList captions_;  // as written
};

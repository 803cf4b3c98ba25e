#pragma once
// In-memory table of named, typed fields: the lines of a document until they are saved,
// a cart, or the loaded rows of a query. It is its own Qt model, so a DataGrid shows it directly.
// Field names are matched without regard to case: other windows append rows by field name.
#include <QAbstractTableModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

#include "platform/numberinput.h"

class QSqlQuery;

class MemTable : public QAbstractTableModel {
    Q_OBJECT
public:
    using Calc = std::function<QVariant(const MemTable&, int row)>;
    struct Field {
        QString name;
        QMetaType::Type type = QMetaType::QString;
        int size = 0;  // text fields: width in GBK bytes, longer text is cut; 0 = no limit
        Calc calc;     // calculated fields are read-only and never stored
        // Number fields: what the column holds; a value outside is refused like one that is no number.
        NumberInput::Range range = NumberInput::kMoney;
    };

    explicit MemTable(QObject* parent = nullptr);

    int addField(const QString& name, QMetaType::Type type, int size = 0);
    int addCalcField(const QString& name, QMetaType::Type type, Calc calc);
    // Narrows or widens what a number field takes (money by default).
    void setRange(int field, NumberInput::Range range);
    void setRange(const QString& field, NumberInput::Range range) { setRange(fieldIndex(field), range); }
    int fieldCount() const { return int(fields_.size()); }
    const Field& field(int index) const { return fields_.at(index); }
    int fieldIndex(const QString& name) const;  // -1 when there is no such field
    QStringList fieldNames() const;

    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    // Appends an empty row (nulls) and returns its index. Not posted.
    int append();
    // Appends a row from another window: values go to the fields of the same name (any case);
    // names this table does not have are skipped. The row is posted (the line check runs).
    // Fields whose value does not fit their type are left empty and named in *refused, so the
    // caller can say so instead of losing the value without a word.
    int appendByFieldName(const QVariantMap& row, QStringList* refused = nullptr);

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;
    // Stores the value converted to the field's type; false (nothing stored) when it does not convert,
    // is a number outside the field's range, or the field is unknown or calculated. Does not post.
    bool setValue(int row, int field, const QVariant& value);
    bool setValue(int row, const QString& field, const QVariant& value);
    // Field name -> value of one row, calculated fields included.
    QVariantMap rowMap(int row) const;

    void removeAt(int row);
    void clear();  // rows only; fields stay
    void reset();  // rows and fields

    // The line check of the window: runs on every posted row (edit in the grid, append by field name, paste).
    void setPostHook(std::function<void(MemTable&, int row)> hook) { postHook_ = std::move(hook); }
    void post(int row);

    // Replaces fields and rows with the result of a query that has been run.
    // Columns whose type the driver cannot tell are numbers when every value is one.
    void loadQuery(QSqlQuery& query);
    // Replaces fields and rows with rows read elsewhere (a search's result), one value list per row
    // under `columns`. A column whose values are all numbers is a number field, any other text.
    void loadRows(const QStringList& columns, const QList<QVariantList>& rows);

    // Tab-separated rows as a spreadsheet copies them (quoted cells may hold tabs and line breaks).
    // The cells of each row fill `fields` in order; pasted row i overwrites row startRow+i, rows past
    // the end are appended. Every cell is checked first: a bad number, date or too many columns writes
    // nothing and `error` says where.
    struct PasteResult {
        bool ok = false;
        QString error;
        int written = 0;   // rows overwritten
        int appended = 0;  // rows added
    };
    // Control characters (a NUL, other than tab and line breaks) are dropped; the text around them
    // stays. `captions` (same order as `fields`) name the columns in messages.
    PasteResult pasteText(const QString& text, int startRow, const QStringList& fields,
                          const QStringList& captions = {});
    // Clipboard bytes from another program, without control characters: decided for the whole block,
    // UTF-8 when they are UTF-8 and read as a shop's text, else code page 936.
    static QString decodeClipboard(const QByteArray& bytes);
    // With the charset the source program declared ("utf-8", "gbk", ...); none: as above.
    static QString decodeClipboard(const QByteArray& bytes, const QString& charset);
    static QList<QStringList> splitTabText(const QString& text);
    // The text without control characters other than tab and line breaks.
    static QString withoutControls(const QString& text);

    // Converts to the field's type: ok=false when it cannot (numbers: not finite). Empty text gives null.
    static QVariant convert(const QVariant& value, QMetaType::Type type, bool* ok);

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant fitted(int field, const QVariant& v) const;
    bool inRange(int field, const QVariant& converted) const;
    void rowChanged(int row);

    QList<Field> fields_;
    QList<QVariantList> rows_;
    std::function<void(MemTable&, int)> postHook_;
    bool posting_ = false;
    bool readOnly_ = false;
};

#pragma once
// 查看详细: shows one long text column of one row and writes it back on 保存修改.
#include <QWidget>

#include "backoffice/core/memo.h"

class QPlainTextEdit;
class QPushButton;

class TLookMemoForm : public QWidget {
    Q_OBJECT
public:
    TLookMemoForm();

    QString MemoTable, MemoColumn, MemoRowId;

    // The caller's steps in one: caption, table, column, row, text; restore when minimised; show.
    void open(const QString& caption, const QString& table, const QString& column, const QString& rowId,
              const QString& text);
    void FlatButton6Click();  // 保存修改
    void FlatButton2Click();  // 关闭

    QPlainTextEdit* FlatDBMemo1;
    QPushButton *FlatButton6, *FlatButton2;
};

TLookMemoForm& LookMemoForm();

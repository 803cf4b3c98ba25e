#pragma once
// The frame of the small pickers a caller opens over one of its boxes: "模糊查询：" with 查询 above
// a read-only grid of text columns, a choose and a close button below. Enter in the search box
// queries, a double-click chooses; after a choice the caller shows again and the picker closes.
// A picker keeps only what differs: its columns, its query and what a choice writes.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class DataGrid;
class MemTable;
class QComboBox;
class QPushButton;

class PickWindow : public QWidget {
    Q_OBJECT
public:
    // Set by the caller before showing.
    QPointer<QComboBox> TargetEdit;  // receives the choice
    QPointer<QWidget> ReturnForm;    // shown again after a choice

    virtual void FormShow() = 0;  // each showing
    void FlatButton7Click();      // "查询" (or Enter in the search box)
    virtual void SelectClick() = 0;
    int rowCount() const;

    QComboBox* FlatComboBox4;  // 模糊查询
    QPushButton *FlatButton7, *FlatButton1, *FlatButton2;  // 查询, 选  择, the close button

protected:
    PickWindow(const QString& title, const QStringList& columns, const QString& closeCaption, int width, int height);
    // The rows for the typed text (empty: every row).
    virtual void load(const QString& text) = 0;
    // After load has filled rows_: the first row becomes current.
    void loaded();
    // Enter in the grid chooses as well.
    void chooseOnEnter();
    // The caller shows again and the picker closes.
    void finish();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DataGrid* grid_;
    MemTable* rows_;
};

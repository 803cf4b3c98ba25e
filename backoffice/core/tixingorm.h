#pragma once
// 自动提醒: low and excess stock, debtors, coming birthdays and after-sales dates, one list entry
// per kind; the grid shows the rows of the kind loaded last.
#include <QWidget>

#include "backoffice/core/reminders.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TTiXingorm : public QWidget {
    Q_OBJECT
public:
    TTiXingorm();

    // The kinds, in list order.
    static QStringList kinds();

    // Restore when minimised, then show.
    void open();
    void FormShow();
    void ListView1Click();
    void FlatButton2Click();  // 添加到进货单
    void FlatButton1Click();  // 导出EXCEL
    void RzCheckBox1Exit();   // the option that opens the window at start

    void loadkucunbuzu(bool over);
    void loadqiankuan();
    void loadyuangong();
    void loadmember();
    void loadshouhou();

    // The list entry of a kind; nullptr when not (yet) in the list.
    QListWidgetItem* entry(const QString& kind) const;
    bool isMarked(const QListWidgetItem* item) const;

    QLabel* RzPanel1;  // " 自动提醒"
    QListWidget* ListView1;
    DataGrid* DBGridEh1;
    MemTable* ADOQuery1;
    QCheckBox* RzCheckBox1;
    QPushButton *FlatButton2, *FlatButton1, *FlatButton3;
    QLabel* StatusBar1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showRows(const QString& kind, const Reminders::Table& t);
    void mark(QListWidgetItem* item, bool marked);
};

TTiXingorm& TiXingorm();
void destroyTiXingorm();

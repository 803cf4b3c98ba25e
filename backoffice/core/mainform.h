#pragma once
// The back office's main window: navigation areas, quick list, banner and status bar. It holds the
// state that every other window reads (state()).
#include <QMainWindow>
#include <QMap>

#include "backoffice/core/mainstate.h"

class QAction;
class QDate;
class QLineEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QFrame;
class SummaryPanel;
class QMenu;
class QSystemTrayIcon;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1();

    MainState& state() { return state_; }
    const MainState& state() const { return state_; }
    // Appends to the operation log as the logged-in user.
    void AddLog(const QString& text);
    // Reserves the next number of a document kind for the logged-in user and writes it into the
    // number box. Failures are silent: nothing is reserved and the box keeps its text.
    void Makenewdanhao(const QString& table, QLineEdit* numberBox, const QDate& date, const QString& markerColumn,
                       const QString& dateColumn);
    // Removes the logged-in user's reserved numbers that were never filled.
    void ClearEmptyDan(const QString& table, const QString& markerColumn);

    void FormShow();
    void FormActivate();
    void FormResize();
    void LoadListItem(const QString& area);
    // Area buttons: 进货管理, 库存管理, 销售管理, 系统设置, 财务管理.
    void FlatButton1Click();
    void FlatButton2Click();
    void FlatButton3Click();
    void FlatButton4Click();
    void FlatButton5Click();
    void Qitalist1DblClick();
    // Help menu "更新调整数据库": brings the database up to the current layout.
    void N41Click();
    // The "销 售 信 息" summary: recounted after documents change and from its heading.
    void UpdateLabel();
    void RefreshSummary();
    void RzPanel3Click();
    // Tray menu: 显示软件界面, 最小化, 退出软件.
    void MenuItem3Click();
    void N58Click();
    void MenuItem7Click();
    bool trayEnabled() const { return trayEnabled_; }
    // The timers the show starts: the start-up jobs, the heartbeat, the reminders at start.
    void startTimers();
    void Timer1Timer();
    void DogTimerTimer();
    void TixingTimerTimer();
    // Every kFoldIntervalMs: the stock changes saves left pending are folded into the kept stock.
    void FoldTimerTimer();
    static constexpr int kFoldIntervalMs = 30000;
    int N41Tag = 0;  // 1 hides the completion message
    void setBaseTitle(const QString& title) { baseTitle_ = title; setWindowTitle(title); }

    // Widgets other code and tests reach.
    QFrame* Panel5;
    QFrame *JinHuoPanel1, *SalesPanel1, *KucunPanel1, *CaiwuPanel1, *SysPanel1;
    QFrame *JinHuoPanel2, *SalesPanel2, *KucunPanel2, *CaiwuPanel2, *SysPanel2;
    QListWidget *JinhuoList1, *SalesList1, *KucunList1, *CaiwuList1, *Qitalist1;
    QListWidget* ListView1;
    QLabel* RzPanel4;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4, *FlatButton5;
    QMap<QString, QPushButton*> toolButtons;  // by name: FlatButton6, FlatButton14 ...
    QFrame* Panel3;
    QLabel *Image2, *RzLabel1, *RzLabel53;
    QPushButton* RzBitBtn1;  // 点击了解
    QLabel *statusDate, *statusWelcome, *statusLastLogin, *RzStatusPane1;
    QAction *N36 = nullptr, *N41 = nullptr;  // set by the command table
    SummaryPanel* Panel6;
    QSystemTrayIcon* RzTrayIcon1;
    QMenu* MiniMenu;
    QTimer *Timer1, *DogTimer, *TixingTimer, *FoldTimer;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showArea(QFrame* tools, QFrame* list, QListWidget* nav, QPushButton* button);
    void FormClose();
    MainState state_;
    QString baseTitle_;
    bool closed_ = false;
    bool trayEnabled_ = false;  // the option is read at login
    bool formShown_ = false;
};

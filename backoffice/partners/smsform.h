#pragma once
// The bulk SMS window (短信群发管理): credit, sending, replies and the gateway password, the send
// logs and the reply inbox. Requests run while the window stays usable; after each one the six
// request buttons stay locked for five seconds.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "backoffice/partners/smsservice.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QFrame;

namespace Http {
class Client;
class Transfer;
}  // namespace Http

class TSMSForm : public QWidget {
    Q_OBJECT
public:
    TSMSForm();
    ~TSMSForm() override;

    // Commands.
    void Save();            // 保  存
    void QueryCredit();     // 查询余额
    void TogglePassword();  // 修改密码 beside the other buttons
    void QueryReplies();    // 查询回复
    void ToggleLogs();      // 发送记录
    void Send();            // 开始发送
    void ClearContent();    // 清空内容
    void CleanRecipients(); // 群发手机号过滤和修正
    void ChangePassword();  // the password panel's 修改密码
    void CancelPassword();  // the password panel's 取消
    void ViewLog();         // 查看记录, or a double click in the list
    void CancelLogs();      // 取消查看

    // Ends the five-second lock: the title again and the six buttons usable.
    void Release();
    bool isLocked() const;
    bool isBusy() const;   // a request is on its way
    // Waits for the request on its way (handling events meanwhile); tests and callers step on.
    void waitForReply();

    // How a text file is opened for reading; the desktop's text viewer unless a test puts a recorder here.
    using Viewer = std::function<bool(const QString& file)>;
    static void setViewer(Viewer viewer);
    static void resetViewer();
    // How long a request may go without a byte from the gateway.
    static void setReadTimeoutMs(int ms);

    QLabel* Heading;
    QLineEdit* AccountEdit;    // 帐号：
    QLineEdit* PasswordEdit;   // 密码：
    QPlainTextEdit* MobileMemo;  // 手机号：
    QLabel* MobileCount;       // red, recipients after the last cleaning
    QPlainTextEdit* FlatMemo1; // 内  容：
    QLabel* ContentCount;      // characters of the message
    QFrame* PasswordPanel;
    QLineEdit *OldPasswordEdit, *NewPasswordEdit;
    QPushButton *PanelChangeButton, *PanelCancelButton;
    QFrame* LogPanel;
    QListWidget* LogList;
    QPushButton *ViewLogButton, *CancelLogButton;
    QPushButton *SaveButton, *CreditButton, *PasswordButton, *RepliesButton, *LogButton, *SendButton, *ClearButton,
        *CleanButton;
    QTimer* ReleaseTimer;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QList<QPushButton*> lockable() const;
    bool checkAccount();
    // 查询余额, 修改密码, 查询回复, 发送记录 and 开始发送: usable only with an account.
    void enableAccountCommands(bool on);
    bool start(Sms::Request kind, const Http::Fields& fields);
    void lock();
    void finished(Sms::Request kind);
    void openFile(const QString& file);
    void contentChanged();

    Http::Client* client_;
    QPointer<Http::Transfer> pending_;
    QString sentMobiles_, sentContent_;
};

TSMSForm& SMSForm();
bool hasSMSForm();
void destroySMSForm();

// Registers "TSMSForm" with WindowRegistry. The caller tests permission 27 ("您没有权限!") first
// where the command asks for it. Args:
//   "mobiles"   text        put into the recipient box, then the recipients are cleaned
//   "FlatMemo1" text list   replaces the lines of the message box
void registerSmsWindow();

// The register's two SMS commands, for its extension menu.
// 群发短信管理: permission 27, then the window.
void openSmsManager();
// 列表客户群发短信: the listed partners' 联系方式 values (trimmed, empty ones left out) joined by ","
// replace the clipboard text; with permission 27 the window takes them and cleans them.
void smsToListedPartners(const QStringList& contacts);

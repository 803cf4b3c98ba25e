#pragma once
// The login window: the first window a user sees.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TLoginForm : public QWidget {
    Q_OBJECT
public:
    TLoginForm();

    // False when the program must end (clock before 2013).
    bool FormCreate();
    void FormShow();
    void FlatButton1Click();
    void RzButtonEdit1ButtonClick();

    QComboBox* ComboBox1;        // 姓 名：
    QLineEdit* Edit2;            // 密 码：
    QLineEdit* RzButtonEdit1;    // 套 账：
    QToolButton* RzButtonEdit1Button;
    QCheckBox* RzCheckBox15;     // 记住密码
    QPushButton* FlatButton1;    // 登录
    QLabel* RzLabel1;            // title
    QLabel* Label1;              // company
    QLabel* Label2;              // version

    // Whether the password box holds an old clear value that was offered once.
    bool offeredClearPassword() const { return offeredClear_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void chooseDataFile();
    void fillUsers();
    void updateMarker();
    bool replaceUpdater();  // false when the user cancels the copy
    bool offeredClear_ = false;
};

#pragma once
// The cash desk's login window.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Cash {

class TLoginForm : public QWidget {
    Q_OBJECT
public:
    TLoginForm();

    // False when the database cannot be used: the message has been shown and the program ends.
    bool FormShow();
    void FlatButton1Click();
    // Direct login of a user the back office started the cash desk for.
    void doit(const QString& name, const QString& password);

    QComboBox* ComboBox1;      // 姓 名：
    QLineEdit* Edit2;          // 密 码：
    QLineEdit* RzButtonEdit1;  // 套 账：
    QPushButton* FlatButton1;  // 登录
    QLabel* Label1;            // company

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool closingForLogin_ = false;
};

// The login window, created on first use.
TLoginForm& LoginForm();
}  // namespace Cash

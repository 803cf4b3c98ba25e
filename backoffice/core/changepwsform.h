/*
 * Declares the password window, in which FormShow() fills the captions when the program shows it
 * and SaveClick() checks and carries out the change.
 */
#pragma once
// 修改密码: the logged-in user changes his own password.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TChangePWSForm : public QWidget {
    Q_OBJECT
public:
    TChangePWSForm();

    void FormShow();
    void SaveClick();  // 保存修改

    QLabel* Header;
    QGroupBox* OldGroup;
    QLineEdit *OldEdit, *NewEdit, *AgainEdit;
    QPushButton *SaveButton, *CancelButton;

protected:
    void showEvent(QShowEvent* e) override;
};

TChangePWSForm& ChangePWSForm();

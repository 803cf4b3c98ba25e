#pragma once
// The partner boxes 新增往来单位 and 查看客户资料 both show, built once: the 基本信息 tab (code,
// name with its "客户名称已存在" mark, kind, region, address, contact, fax, phone, e-mail, QQ, MSN,
// discount, remark, price type, opening balance and points) and the first boxes of 附加资料
// (hobbies, brand, bank account, pinyin initials, salesman, profile); reading them into a partner,
// emptying them, the name check, and the messages of a refused save. The entry window lays the
// tabs out in its order, the view window in its own with its further boxes and tabs.
#include <QWidget>

#include "backoffice/partners/partnerservice.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

class PartnerWindow : public QWidget {
    Q_OBJECT
public:
    QTabWidget* RzPageControl1;
    QLineEdit *FlatEdit3, *FlatEdit6, *FlatEdit7, *FlatEdit5, *FlatEdit2, *FlatEdit4, *FlatEdit8, *FlatEdit9,
        *FlatEdit10, *DBNumberEditEh1, *DBNumberEditEh2, *RzNumericEdit1, *FlatComboBox2;
    QLabel* Label15;  // 客户名称已存在
    QComboBox *FlatComboBox8, *FlatComboBox4, *FlatComboBox1, *FlatComboBox6, *FlatComboBox7, *FlatComboBox5,
        *FlatComboBox3, *FlatComboBox9;
    QPlainTextEdit* FlatDBMemo1;

protected:
    // view: the view window's order of the 基本信息 rows (price type third, the code marked 必填,
    // opening balance before points).
    explicit PartnerWindow(bool view);

    QWidget* basicTab() const { return basic_; }
    QWidget* moreTab() const { return more_; }
    QFormLayout* basicForm() const { return basicForm_; }
    QFormLayout* moreForm() const { return moreForm_; }
    // The status bar's hint about members.
    QWidget* memberHint();
    // A box with a note after it.
    QLayout* withNote(QWidget* box, const char* note);
    // The boxes as a partner; the birthday is the window's own.
    Partners::Partner boxValues() const;
    // 清空: every box but code and name emptied, the discount 1, the opening figures 0.
    void clearDetails();
    // Shows the mark when another partner has the name; a failed look-up hides it when `hideOnError`.
    void markName(bool hideOnError);
    // What a refused add (or, with saving, a refused save) tells staff.
    static QString checkText(Partners::Check c, bool saving);

private:
    QWidget *basic_, *more_;
    QFormLayout *basicForm_, *moreForm_;
};

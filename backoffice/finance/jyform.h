#pragma once
// 营业分析: some forty figures of the business for a period and a warehouse (Analysis::compute),
// the lists behind them (a click on a caption or value), a printed page and an SMS text.
#include <QMap>
#include <QWidget>

#include "backoffice/finance/analysisservice.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStatusBar;

class TJYForm : public QWidget {
    Q_OBJECT
public:
    TJYForm();

    void FormShow();
    void TodayClick();   // 今 天
    void MonthClick();   // 本 月
    void LastMonthClick();  // 上 月
    void YearClick();    // 今 年
    void RunClick();     // 统计
    // The run; false when a statement failed (the figures made so far keep their new values).
    bool fenxi();
    void PreviewClick();  // 预览
    void SmsClick();      // 发送到手机短信
    // A click on the caption or value of a figure.
    void figureClicked(const QString& key);

    QString value(const QString& key) const;  // the figure's text as shown
    QLabel* valueLabel(const QString& key) const { return values_.value(key); }

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox* FlatComboBox6;
    QLabel *Label3, *StatusTime;
    QPushButton *TodayButton, *MonthButton, *LastMonthButton, *YearButton, *RunButton, *PreviewButton, *SmsButton;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void runFrom(QPushButton* button, const QDate& from, const QDate& to);
    QMap<QString, QLabel*> values_;
    QMap<QObject*, QString> clickable_;
    bool filling_ = false;
};

TJYForm& JYForm();
void destroyJYForm();

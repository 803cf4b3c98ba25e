#pragma once
// What the purchase order list (进货明细) and the sales order list (销售明细) share: the toolbar with
// 首条, 末条, 刷新, 新增, 删除, 打印 and the quick ranges, the conditions panel (the period, the
// warehouse, handler, partner, note, summary and number boxes, 清款状态 and 有效), the presets
// callers hand over by box name, the keys of the list, and how a command asks for its permission,
// shows a database failure and runs over the whole list with the hourglass and its progress. Each
// family builds its grid, panels and commands over it; its captions and range rules are data.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "backoffice/core/doclistwindow.h"
#include "platform/ui/grid.h"

class Db;
class MemTable;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

struct OrderListShape {
    QString caption;           // the window's caption
    QString warehouseCaption;  // "收货仓库：" / "发货仓库："
    QString handlerCaption;    // "经 手 人：" / "业 务 员："
    QString partnerCaption;    // "供货单位：" / "购货单位："
    bool printTools = false;   // 预览 and 导出 after 打印, and a gap before the ranges
    bool allKeepsPartner = false;   // 全部 keeps a partner typed before
    bool allShowsEveryOrder = false;  // 全部 also sets 清款状态 to 全部
    QString printTitle;        // page header of 打印 and 预览
    bool askPrinter = false;   // 打印 asks for the printer when the options say so
    QString exportName;        // 导出's default file name
    int newRight = 0;          // the right 新增 needs
    QString newWindow;         // the entry window 新增 opens
    // The partner search under the partner box: the family's search, its failure message, the
    // caption and hand-over of its 新增 button, and whether its grid has a "合计：" footer.
    QList<QVariantMap> (*findPartners)(const Db& db, const QString& typed) = nullptr;
    QString searchFailure;
    QString newPartnerCaption;
    QVariantMap newPartnerArgs;
    bool searchFooter = false;
};

class OrderListWindow : public QWidget {
    Q_OBJECT
public:
    virtual void FormShow() = 0;
    virtual void SpeedButton1Click() = 0;  // 开始查询
    virtual void FlatButton1Click() = 0;   // 查看所选 (a double-click or Enter in the list)
    virtual void ToolButton14Click() = 0;  // 刷新
    virtual void ToolButton5Click() = 0;   // 删除 (the Delete key in the list)
    void ToolButton3Click();   // 新增
    void ToolButton7Click();   // 打印
    void ToolButton8Click();   // 预览
    void ToolButton16Click();  // 导出
    void ToolButton12Click();  // 今天
    void ToolButton13Click();  // 本月
    void ToolButton17Click();  // 上月
    void ToolButton18Click();  // 今年
    void ToolButton19Click();  // 全部
    void ToolButton1Click();   // 首条
    void ToolButton2Click();   // 末条
    void ToolButton6Click();   // 查 询: the conditions panel
    // The partner search panel.
    void RzButtonEdit2ButtonClick();  // the partner box's button or Enter in it; also 刷 新
    void SearchPickClick();           // double-click or Enter on a partner
    void SearchAllClick();            // 全 部
    void SearchNewClick();            // 新增供应商 / 新增客户

    // The conditions as the boxes hold them, in the family's filter, whose handler and partner
    // fields are named.
    template <class Filter>
    Filter conditions(QString Filter::*handler, QString Filter::*partner) const {
        Filter f;
        f.from = RzDateTimeEdit1->date();
        f.to = RzDateTimeEdit2->date();
        f.valid = YouxiaoCheck->isChecked();
        f.cleared = RzComboBox6->currentText();
        f.warehouse = RzComboBox1->currentText();
        f.*handler = RzComboBox2->currentText();
        f.*partner = RzButtonEdit2->text();
        f.note = RzComboBox3->currentText();
        f.summary = RzComboBox4->currentText();
        f.number = RzComboBox5->currentText();
        return f;
    }

    // What a caller hands over when it opens the list by name: "hidden" leaves it unshown (others
    // drive it; its boxes are filled all the same), the filter boxes by their names, then "run" and
    // "then" name the handlers to call.
    void takeArgs(const QVariantMap& args);
    // What a caller hands takeArgs to open one stored order from the list without showing it: the
    // whole period, the boxes named in `emptied` blank, `set` as given, the number in 单号, then
    // 开始查询 and 查看所选.
    static QVariantMap openOrderArgs(const QString& number, const QStringList& emptied, const QVariantMap& set = {});

    // The current row (a whole list row), empty when none.
    QVariantMap currentRow() const;
    // Moves the current row by `step` (the views' 上页/下页); false, and nothing moves, at the
    // list's end or without a current row.
    bool moveBy(int step);

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5, *RzComboBox6;
    QLineEdit* RzButtonEdit2;
    QCheckBox* YouxiaoCheck;
    QFrame* Panel3;  // 查询条件
    QPushButton* SpeedButton1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton14, *ToolButton3, *ToolButton5, *ToolButton7,
        *ToolButton8 = nullptr, *ToolButton16 = nullptr, *ToolButton6, *ToolButton12, *ToolButton13, *ToolButton17,
        *ToolButton18, *ToolButton19;
    MemTable* ADOQuery1 = nullptr;
    QFrame* SearchPanel;
    MemTable* ADOQuery2;
    DataGrid* DBGridEh2;
    QPushButton *SearchClose, *SearchRefresh, *SearchAll, *SearchNew;

protected:
    explicit OrderListWindow(const OrderListShape& shape);
    // What a showing fills before the list runs, when the list is driven unshown.
    virtual void prepare() {}
    // The list's table and grid, where the family lays them out.
    DataGrid* buildList();
    // The callers' presets by the boxes' names (dates as dates or "yyyy-MM-dd"), then the handlers
    // named by "run" and "then".
    void applyPresets(const QVariantMap& args);
    // False after saying `refusal` when the user lacks the right.
    bool permitted(int right, const QString& refusal = QStringLiteral("您没有权限!")) const;
    // Runs a change; false after showing `failure` with the database's reason.
    bool guarded(const QString& failure, const std::function<void()>& f);
    using Progress = std::function<void(int done, int count)>;
    // "操作进度：" + done + "/" + count in the label, repainted while the change runs.
    static Progress progressIn(QLabel* label);
    // A change over the whole list: the hourglass and a still grid while it runs, "操作进度：" in
    // `progressLabel`, then the first row; on success "操作完成，请稍候3-5秒再刷新。" and 刷新.
    void overList(QLabel* progressLabel, const QString& failure, const std::function<void(const Progress&)>& f);

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QToolBar* toolBar;

private:
    void quickRange(DocList::Range r);
    DataGrid::PrintOptions printOptions() const;
    void buildSearch();
    void closeSearch();  // hides the search and forgets its rows

    OrderListShape shape_;
    DataGrid* list_ = nullptr;
};

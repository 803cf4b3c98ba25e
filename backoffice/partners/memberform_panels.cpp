// The member window's four panels as staff see them.
#include <QCheckBox>
#include <QDateEdit>
#include <QStackedWidget>
#include <QTableView>

#include "backoffice/partners/memberform.h"
#include "backoffice/partners/memberform_p.h"
#include "backoffice/partners/memberservice.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"

using namespace MemberParts;

// Builds the search row, the grid over an in-memory table, and the status line. The table starts
// without rows; RzBitBtn1Click fills it.
void TMemberForm::buildList() {
    Panel2 = new QWidget(pages);
    FlatEdit6 = edit(Panel2);
    // A placeholder is only painted: text() stays empty, and that empty string is what the search
    // receives.
    FlatEdit6->setPlaceholderText(QStringLiteral("全部"));
    RzBitBtn1 = new QPushButton(QStringLiteral("查询"), Panel2);
    RzBitBtn2 = new QPushButton(QStringLiteral("删  除"), Panel2);
    RzBitBtn3 = new QPushButton(QStringLiteral("导出下表"), Panel2);
    RzBitBtn4 = new QPushButton(QStringLiteral("批量发会员卡"), Panel2);
    RzBitBtn5 = new QPushButton(QStringLiteral("查看客户资料"), Panel2);
    auto* row = new QHBoxLayout;
    row->addWidget(label(Panel2, "模糊查询："));
    row->addWidget(FlatEdit6);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5}) row->addWidget(b);
    row->addStretch();
    // Owned by the window, not by the page, while the grid below only displays it.
    ADOQuery1 = new MemTable(this);
    for (const char* c : kListColumns) {
        const QString f = QString::fromUtf8(c);
        // Text unless named below. ID is a 64-bit integer because deletion reads it as one;
        // points, balance and discount are doubles, and the first two are summed in the footer.
        QMetaType::Type t = QMetaType::QString;
        if (f == QStringLiteral("ID")) t = QMetaType::LongLong;
        else if (f == QStringLiteral("期初积分") || f == QStringLiteral("期初余额") || f == QStringLiteral("会员折扣"))
            t = QMetaType::Double;
        ADOQuery1->addField(f, t);
    }
    // RzBitBtn1Click still appends and sets values from code, so this concerns editing through the
    // grid.
    ADOQuery1->setReadOnly(true);
    DBGridEh2 = new DataGrid(Panel2);
    GridFit::follow(*DBGridEh2);
    DBGridEh2->setModel(ADOQuery1);
    // Column 0 is ID, the first entry of kListColumns. It is hidden, not left out, because
    // RzBitBtn2Click needs it; putting another name first in that array would hide the wrong
    // column.
    DBGridEh2->setColumnVisible(0, false);
    DBGridEh2->setFooter(1, DataGrid::Footer::Text, QStringLiteral("合计："));
    // Found by name, so these sums follow their columns if kListColumns is reordered, unlike the
    // fixed positions 0 and 1 above.
    DBGridEh2->setFooter(DBGridEh2->columnIndex(QStringLiteral("期初积分")), DataGrid::Footer::Sum);
    DBGridEh2->setFooter(DBGridEh2->columnIndex(QStringLiteral("期初余额")), DataGrid::Footer::Sum);
    // Changes the heading only; the field keeps its name, which values are still read and written
    // by.
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("客户备注")), QStringLiteral("备注信息"));
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("时间")), QStringLiteral("注册时间"));
    // This reminder stands until the first search, which replaces it with the member count.
    StatusPanel1 = label(Panel2, "提醒：刷新后才会看到更新后的数据。");
    StatusPanel2 = label(Panel2, "修改会员资料在[销售管理]->[往来单位]里面。");
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel1);
    status->addSpacing(30);
    status->addWidget(StatusPanel2);
    status->addStretch();
    auto* v = new QVBoxLayout(Panel2);
    v->addLayout(row);
    v->addWidget(DBGridEh2, 1);
    v->addLayout(status);
    // The first page added to a QStackedWidget becomes the current one. Pages are later chosen by
    // pointer, so the order of adding matters for nothing else.
    pages->addWidget(Panel2);
    connect(FlatEdit6, &QLineEdit::returnPressed, this, &TMemberForm::RzBitBtn1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TMemberForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TMemberForm::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TMemberForm::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TMemberForm::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TMemberForm::RzBitBtn5Click);
    // The signal carries the clicked index, but the slot takes no argument and asks the grid for
    // its current row instead.
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TMemberForm::DBGridEh2DblClick);
}

// A plain entry form: unlike the next two pages it has no Lookup, since the member doesn't exist
// yet.
void TMemberForm::buildIssue() {
    Panel4 = new QWidget(pages);
    FlatEdit21 = edit(Panel4);
    FlatEdit1 = edit(Panel4);
    FlatEdit2 = edit(Panel4);
    FlatEdit10 = edit(Panel4);
    FlatEdit8 = edit(Panel4);
    FlatEdit9 = edit(Panel4);
    // A factor on the price, as the hint beside it says: at 0.8 an item of 100 costs 80, and the
    // preset 1.0 gives no discount.
    FlatEdit12 = edit(Panel4, false, QStringLiteral("1.0"));
    RzDateTimeEdit1 = new QDateEdit(Panel4);
    // The same pattern RzBitBtn6Click uses for the birthday text, so staff see the date just as it
    // is passed on. FormShow sets it to today.
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatEdit18 = edit(Panel4, false, QStringLiteral("0"));
    RzBitBtn6 = new QPushButton(QStringLiteral("确  定(&S)"), Panel4);
    RzBitBtn7 = new QPushButton(QStringLiteral("清  空(&N)"), Panel4);
    // The buttons must already exist, because panelFrame places them under the group. It returns
    // the group's form layout, which the rows below fill.
    QFormLayout* f = panelFrame(Panel4,
                                {QStringLiteral("〖发会员卡〗"),
                                 QStringLiteral("发行新的会员卡给客户，建议把客户编号看做会员卡上面的号码。")},
                                QStringLiteral("请填写下列资料"), {RzBitBtn6, RzBitBtn7});
    f->addRow(QStringLiteral("客户编号："), withNote(Panel4, FlatEdit21, "(卡号)"));
    f->addRow(QStringLiteral("客户名称："), FlatEdit1);
    f->addRow(QStringLiteral("联 系 人："), FlatEdit2);
    f->addRow(QStringLiteral("联系方式："), FlatEdit10);
    f->addRow(QStringLiteral("备注信息："), FlatEdit8);
    f->addRow(QStringLiteral("其它资料："), FlatEdit9);
    f->addRow(QStringLiteral("会员折扣："), withNote(Panel4, FlatEdit12, "例：1为无折扣，0.8为8折"));
    f->addRow(QStringLiteral("客户生日："), RzDateTimeEdit1);
    f->addRow(QStringLiteral("开卡金额："), withNote(Panel4, FlatEdit18, "即 期初金额"));
    pages->addWidget(Panel4);
    connect(FlatEdit21, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit21KeyPress);
    connect(FlatEdit1, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit1KeyPress);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TMemberForm::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TMemberForm::RzBitBtn7Click);
}

// Creates the boxes first and binds them to topUp_ afterwards, since the Lookup stores their
// addresses.
void TMemberForm::buildTopUp() {
    Panel5 = new QWidget(pages);
    FlatEdit14 = edit(Panel5);
    // Read-only boxes get their text from Lookup::load alone, so staff can't type a name or
    // balance that ready() or the voucher would then take as found.
    FlatEdit13 = edit(Panel5, true);
    FlatEdit16 = edit(Panel5, true);
    FlatEdit17 = edit(Panel5, true);
    FlatEdit15 = edit(Panel5, true);
    FlatEdit3 = edit(Panel5, true);
    FlatEdit20 = edit(Panel5, true);
    FlatEdit22 = edit(Panel5, true);
    FlatEdit23 = edit(Panel5, true);
    // Negative entries deduct. The box is editable, so other amounts can be typed, which is why
    // RzBitBtn8Click has to parse the text.
    FlatComboBox7 = combo(Panel5,
                          {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("500"),
                           QStringLiteral("1000"), QStringLiteral("-100"), QStringLiteral("-200"), QStringLiteral("-300"),
                           QStringLiteral("-500"), QStringLiteral("-1000")},
                          QStringLiteral("100"));
    // Left empty here; SpeedButton3Click refills it with the accounts each time the page is opened
    // through it.
    FlatComboBox5 = combo(Panel5, {}, {});
    FlatComboBox1 = combo(Panel5, {}, QStringLiteral("充值"));
    // Starts unticked, as a new QCheckBox does, so a voucher is printed only on request.
    RzCheckBox1 = new QCheckBox(QStringLiteral("确定后打印充值凭证"), Panel5);
    RzBitBtn8 = new QPushButton(QStringLiteral("确  定(&S)"), Panel5);
    RzBitBtn9 = new QPushButton(QStringLiteral("查看客户充值记录"), Panel5);
    QFormLayout* f = panelFrame(Panel5,
                                {QStringLiteral("〖会员充值〗"), QStringLiteral("给客户进行预存充值，以后会自动从余额里面扣除。")},
                                QStringLiteral("输完客户编号后请按回车"), {RzBitBtn8, RzBitBtn9});
    f->addRow(QStringLiteral("客户编号："), withNote(Panel5, FlatEdit14, "提示:输入卡号后按回车键"));
    f->addRow(QStringLiteral("会员名称"), FlatEdit13);
    f->addRow(QStringLiteral("联 系 人"), FlatEdit16);
    f->addRow(QStringLiteral("联系方式"), FlatEdit17);
    f->addRow(QStringLiteral("当前余额"), FlatEdit15);
    f->addRow(QStringLiteral("默认折扣"), FlatEdit3);
    f->addRow(QStringLiteral("价格类型"), FlatEdit20);
    f->addRow(QStringLiteral("当前积分"), FlatEdit22);
    f->addRow(QStringLiteral("备    注"), FlatEdit23);
    f->addRow(QStringLiteral("充值金额"), withNote(Panel5, FlatComboBox7, "提示:负数表示冲减金额"));
    f->addRow(QStringLiteral("付款方式"), FlatComboBox5);
    f->addRow(QStringLiteral("备    注"), withNote(Panel5, FlatComboBox1, "提示:读卡也可以。"));
    // The empty label keeps the tick box in line with the entry boxes above.
    f->addRow(QString(), RzCheckBox1);
    pages->addWidget(Panel5);
    using M = Members::Member;
    topUp_.code = FlatEdit14;
    // This box is also the first pair in shows, so load() fills or clears it and ready() can use
    // it as a sign of a member found.
    topUp_.name = FlatEdit13;
    // Pairs each box with the text to show in it. load() walks this list both to fill and to
    // empty, so a further box needs only a pair here. Balance and points pass through number(),
    // whose 15 significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    topUp_.shows = {{FlatEdit13, [](const M& m) { return m.name; }},
                    {FlatEdit16, [](const M& m) { return m.contact; }},
                    {FlatEdit17, [](const M& m) { return m.phone; }},
                    {FlatEdit15, [](const M& m) { return number(m.balance); }},
                    {FlatEdit3, [](const M& m) { return m.discount; }},
                    {FlatEdit20, [](const M& m) { return m.priceType; }},
                    {FlatEdit22, [](const M& m) { return number(m.points); }},
                    {FlatEdit23, [](const M& m) { return m.remark; }}};
    // Only Enter looks a member up. Editing the number leaves the former member on display, which
    // ready() detects by comparing the two numbers.
    connect(FlatEdit14, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit14KeyPress);
    connect(RzBitBtn8, &QPushButton::clicked, this, &TMemberForm::RzBitBtn8Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TMemberForm::RzBitBtn9Click);
}

// Follows buildTopUp with fewer boxes and a Lookup of its own, so a member loaded here leaves the
// one on the top-up page alone.
void TMemberForm::buildAdjust() {
    Panel6 = new QWidget(pages);
    FlatEdit7 = edit(Panel6);
    FlatEdit4 = edit(Panel6, true);
    FlatEdit5 = edit(Panel6, true);
    FlatEdit11 = edit(Panel6, true);
    FlatEdit19 = edit(Panel6, true);
    // Starts at 0, which isn't among the choices, so no adjustment is preselected; combo() sets
    // this text after adding the items.
    FlatComboBox4 = combo(Panel6,
                          {QStringLiteral("-10"), QStringLiteral("-50"), QStringLiteral("-100"), QStringLiteral("-200"),
                           QStringLiteral("-300"), QStringLiteral("-1000"), QStringLiteral("10"), QStringLiteral("50"),
                           QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("1000")},
                          QStringLiteral("0"));
    FlatComboBox4->setToolTip(QStringLiteral("减少积分，请输入负数，增加积分请输入整数(不要带加号)"));
    // Preset, so the blank-remark check in RzBitBtn10Click stops only someone who has emptied it.
    FlatComboBox2 = combo(Panel6, {}, QStringLiteral("修改积分"));
    RzBitBtn10 = new QPushButton(QStringLiteral("确  定(&S)"), Panel6);
    RzBitBtn11 = new QPushButton(QStringLiteral("清  空(&N)"), Panel6);
    QFormLayout* f = panelFrame(Panel6,
                                {QStringLiteral("〖积分调整〗"), QStringLiteral("用于增加或者减少客户或者会员的积分。"),
                                 QStringLiteral("提示:往来单位有全部积分清零功能。")},
                                QStringLiteral("输完客户编号后请按回车"), {RzBitBtn10, RzBitBtn11});
    f->addRow(QStringLiteral("客户编号："), withNote(Panel6, FlatEdit7, "提示:输入客户编号后请按回车键"));
    f->addRow(QStringLiteral("会员名称"), FlatEdit4);
    f->addRow(QStringLiteral("当前积分"), FlatEdit5);
    f->addRow(QStringLiteral("联 系 人"), FlatEdit11);
    f->addRow(QStringLiteral("联系方式"), FlatEdit19);
    f->addRow(QStringLiteral("加减积分"), withNote(Panel6, FlatComboBox4, "例：10为加10积分，-10为减10积分"));
    f->addRow(QStringLiteral("备注说明"), FlatComboBox2);
    pages->addWidget(Panel6);
    using M = Members::Member;
    adjust_.code = FlatEdit7;
    adjust_.name = FlatEdit4;
    // The boxes are distinct, so the order of the pairs has no effect. FlatEdit5 shows the points
    // before the change, and the reload after an adjustment refreshes it.
    adjust_.shows = {{FlatEdit4, [](const M& m) { return m.name; }},
                     {FlatEdit11, [](const M& m) { return m.contact; }},
                     {FlatEdit19, [](const M& m) { return m.phone; }},
                     {FlatEdit5, [](const M& m) { return number(m.points); }}};
    connect(FlatEdit7, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit7KeyPress);
    connect(RzBitBtn10, &QPushButton::clicked, this, &TMemberForm::RzBitBtn10Click);
    connect(RzBitBtn11, &QPushButton::clicked, this, &TMemberForm::RzBitBtn11Click);
}

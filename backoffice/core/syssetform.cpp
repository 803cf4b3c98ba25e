/*
 * Builds the five-page settings window and moves values between its boxes and the main window's
 * state. The constructor makes the boxes, keyed by settings key, option position or caption, and
 * fills them from the state; template files, the cash desk account and the backup list wait for
 * the first show. A save hands values() to SysSettings::save and, when refused, finds the box to
 * correct by the returned key. The backup folder takes a shorter way: it enters the state once
 * chosen or left, and the backup methods read it from there.
 */
#include "backoffice/core/syssetform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QApplication>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/options.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/backup.h"
#include "common/db.h"
#include "common/devices.h"
#include "common/utils.h"
#include "platform/windowlife.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace {
// Goes null by itself when the window is destroyed, so destroySysSetForm may run with no window or
// a second time: deleting null does nothing.
QPointer<TSysSetForm> g_window;

// The choices are suggestions: the box is editable, so setCurrentText can show a stored text that
// is not among them. Callers that need a fixed list switch editing off afterwards.
QComboBox* box(QWidget* parent, const QStringList& choices) {
    auto* b = new QComboBox(parent);
    b->setEditable(true);
    b->addItems(choices);
    return b;
}

QLabel* hint(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    l->setWordWrap(true);
    return l;
}

// Positions on the page "打印设置"; the other boxes are on "高级设置".
bool onPrintPage(int pos) { return pos >= 16 && pos <= 20; }
}  // namespace

TSysSetForm& SysSetForm() { return onceWindow(g_window); }

void destroySysSetForm() { delete g_window.data(); }

// Every box must exist before fillFromState runs at the end. The order of the addTab calls matters
// too: FlatButton1Click turns to the backup page by its index.
TSysSetForm::TSysSetForm() {
    setWindowTitle(QStringLiteral("基础设置"));
    WindowFit::keepInside(this);
    WindowFit::fit(this, 960, 680);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关闭"), this);
    FlatButton3 = new QPushButton(QStringLiteral("清空部分数据"), this);
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    buttons->addStretch();
    buttons->addWidget(FlatButton3);
    layout->addLayout(buttons);
    RzPageControl1 = new QTabWidget(this);
    layout->addWidget(RzPageControl1, 1);

    // 基本设置
    auto* basic = new QWidget;
    auto* grid = new QGridLayout(basic);
    // Suggestions for the three formula rows. Other texts can be typed; SysSettings::validate
    // decides whether they convert.
    const QStringList formulas{"*0", "*1.0", "*1.2", "*1.3", "*2.0", "+10", "+20", "+50"};
    const QStringList oneToNine{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const QStringList bases{"1", "10", "100", "1000"};
    const struct {
        const char* caption;
        const char* key;
        QStringList choices;
        const char* hint;
    } rows[] = {
        {"商品编号位数：", "商品编号位数", {"3", "4", "5", "6"}, "如：商品编号001的长度为3，00001为5"},
        {"新建商品.单 价 公式 = 进价", "默认单价公式", formulas, "提示:公式仅用于生成参考价格，改为*0，则自动生成的价格为0。"},
        {"新建商品.批发价公式 = 进价", "默认批发价公式", formulas, ""},
        {"新建商品.会员价公式 = 进价", "默认会员价公式", formulas, ""},
        {"客户默认折扣：", "会员打折", {}, "提示：建议填为1(无折扣)，0.85为八五折。"},
        {"最低折扣：", "最低打折", {}, "提示:0为取消最低折扣，1为不能改价格"},
        {"库存提醒上限：", "存货提醒上限", oneToNine, ""},
        {"库存提醒下限：", "存货提醒下限", oneToNine, "库存数量低于这个值时有提醒"},
        {"单位名称：", "单位名称", {}, "提示：修改单位名称后，软件标题和单据打印的公司名称也会改变。"},
        {"公司地址：", "公司网址", {}, ""},
        {"公司电话：", "公司电话", {}, ""},
        {"单号位数长度：", "单号长度", {"2", "3", "4", "5", "6", "7", "8"}, "提示:不包含日期长度"},
        {"商品编号基数：", "商品编号基数", bases, "如：数量改大，新生成的编号就会增加"},
        {"消费一元 增 加：", "会员积分比率", bases, "提示：消费1元增加多少点积分"},
        {"客户编号位数：", "客户编号位数", {"3", "4", "5", "6"}, ""},
        {"条码称识 别 码：", "条码称识别码", {}, "格式：2位识别码+商品编号位数+金额5位+校验位1位"},
        {"条码称计量方式：", "条码称计量方式", {"金额", "重量"}, "如条码：201001906508 即商品编号1001,金额906.50元"},
    };
    int r = 0;
    for (const auto& row : rows) {
        QComboBox* b = box(basic, row.choices);
        // The settings key serves as object name and map key alike. SysSettings reads and writes
        // by the same key, so a changed spelling here must change in rowKeys() as well.
        b->setObjectName(QString::fromUtf8(row.key));
        rowBoxes.insert(QString::fromUtf8(row.key), b);
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), basic), r / 2 * 2, (r % 2) * 2);
        grid->addWidget(b, r / 2 * 2, (r % 2) * 2 + 1);
        // Under the caption and the box: room for the hint on one line.
        if (*row.hint) grid->addWidget(hint(row.hint, basic), r / 2 * 2 + 1, (r % 2) * 2, 1, 2);
        // Both the box and its inner editor are watched, because eventFilter accepts either of
        // them as the sender of a focus event.
        b->installEventFilter(this);
        if (b->lineEdit()) b->lineEdit()->installEventFilter(this);
        ++r;
    }
    PosAccountBox = box(basic, {});
    grid->addWidget(new QLabel(QStringLiteral("收银台的帐号："), basic), r / 2 * 2, (r % 2) * 2);
    grid->addWidget(PosAccountBox, r / 2 * 2, (r % 2) * 2 + 1);
    grid->addWidget(hint("提示:收银台的付款方式，建议为现金。", basic), r / 2 * 2 + 1, (r % 2) * 2, 1, 2);
    grid->addWidget(hint("商品编号位数指该长度的数字，验校位为任意一位数字", basic), r / 2 * 2 + 2, 0, 1, 4);
    RzPageControl1->addTab(basic, QStringLiteral("基本设置"));

    // 高级设置 and 打印设置: one box per option position.
    auto* advanced = new QWidget;
    auto* advancedLayout = new QGridLayout(advanced);
    auto* print = new QWidget;
    auto* printLayout = new QVBoxLayout(print);
    auto* printOptions = new QVBoxLayout;
    int a = 0;
    for (const OptionPosition& p : optionPositions()) {
        // Without a box here, this flag is carried over by values() from the running state, so a
        // save does not clear it.
        if (p.pos == 36) continue;  // the reminders window's own box
        auto* c = new QCheckBox(QString::fromUtf8(p.caption));
        optionBoxes.insert(p.pos, c);
        if (onPrintPage(p.pos)) {
            printOptions->addWidget(c);
        } else {
            advancedLayout->addWidget(c, a % 14, a / 14);
            ++a;
        }
    }
    RzPageControl1->addTab(advanced, QStringLiteral("高级设置"));
    // The option boxes were created without a parent. Joining printLayout, which belongs to the
    // page, makes them children of the page, which then owns and shows them.
    printLayout->addLayout(printOptions);
    auto* ports = new QGroupBox(QStringLiteral("打印端口设定"), print);
    auto* portForm = new QFormLayout(ports);
    PrinterPortBox = box(ports, {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "LPT4", "USB"});
    // With editing off, setCurrentText selects a text only if it is in the list; any other text
    // leaves the selection as it was. A new port name must therefore be added to the list before
    // it can be shown.
    PrinterPortBox->setEditable(false);
    DisplayPortBox = box(ports, {"", "COM1", "COM2", "COM3", "COM4"});
    DisplayPortBox->setEditable(false);
    DrawerCommandBox = box(ports, SysSettings::drawerCommands());
    DrawerCommandBox->setEditable(false);
    // Left empty here because FormShow lists the installed printers on each show. Being in
    // rowBoxes, its text is loaded and saved like the rows of the first page.
    QComboBox* second = box(ports, {});
    second->setObjectName(QStringLiteral("另外台打印机重复打单"));
    rowBoxes.insert(QStringLiteral("另外台打印机重复打单"), second);
    portForm->addRow(QStringLiteral("打 印 机 端 口："), PrinterPortBox);
    portForm->addRow(QStringLiteral("顾客显示屏端口："), DisplayPortBox);
    portForm->addRow(QString(), hint("注意：没有顾客显示屏请留空。", ports));
    portForm->addRow(QStringLiteral("弹出钱箱的指令："), DrawerCommandBox);
    portForm->addRow(QStringLiteral("两台打印机同时打销售单："), second);
    DrawerTestButton = new QPushButton(QStringLiteral("发送打开钱箱指令"), ports);
    DisplayTestButton = new QPushButton(QStringLiteral("发送显示金额指令"), ports);
    auto* tests = new QHBoxLayout;
    tests->addWidget(DrawerTestButton);
    tests->addWidget(DisplayTestButton);
    portForm->addRow(tests);
    printLayout->addWidget(ports);
    printLayout->addStretch();
    RzPageControl1->addTab(print, QStringLiteral("打印设置"));

    // 单据设置
    auto* docs = new QWidget;
    auto* docsLayout = new QVBoxLayout(docs);
    auto* docsGrid = new QGridLayout;
    int t = 0;
    for (const SysSettings::Template& tpl : SysSettings::templates()) {
        QComboBox* b = box(docs, {});
        const QString caption = QString::fromUtf8(tpl.caption);
        b->setObjectName(caption);
        // The caption is the key, and validate returns the same caption for a bad file name, which
        // lets the save button find this box. The files of its folder are listed at the first
        // show.
        templateBoxes.insert(caption, b);
        docsGrid->addWidget(new QLabel(caption, docs), t / 2, (t % 2) * 2);
        docsGrid->addWidget(b, t / 2, (t % 2) * 2 + 1);
        ++t;
    }
    docsLayout->addLayout(docsGrid);
    docsLayout->addWidget(hint("说明：请点击小箭头可选择所对应的报表文件，打印预览的时候会自动套用该文件格式。", docs));
    docsLayout->addWidget(hint("提示：客户对账单文件兼容[销售日报表.fr3]", docs));
    auto* note = new QPlainTextEdit(docs);
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("注意：\n  如果您有自定义修改过的单据报表文件，强烈建议您\n把文件名修改(文件在Data目录下)，自动更新可能会更\n"
                                      "新下载该文件并覆盖因此请更改该文件名。"));
    note->setMaximumHeight(90);
    docsLayout->addWidget(note);
    DefaultsButton = new QPushButton(QStringLiteral("单据设置恢复默认值"), docs);
    docsLayout->addWidget(DefaultsButton);
    docsLayout->addStretch();
    RzPageControl1->addTab(docs, QStringLiteral("单据设置"));

    // 备份设置
    auto* backup = new QWidget;
    auto* backupLayout = new QVBoxLayout(backup);
    auto* folderRow = new QHBoxLayout;
    BackupFolderEdit = new QLineEdit(backup);
    // Leaving this field has to reach eventFilter, which passes the typed folder on to the state
    // through BackupFolderExit.
    BackupFolderEdit->installEventFilter(this);
    FolderButton = new QPushButton(QStringLiteral("..."), backup);
    FlatButton4 = new QPushButton(QStringLiteral("手动 备份"), backup);
    folderRow->addWidget(new QLabel(QStringLiteral("数据库文件备份路径："), backup));
    folderRow->addWidget(BackupFolderEdit, 1);
    folderRow->addWidget(FolderButton);
    folderRow->addWidget(FlatButton4);
    backupLayout->addLayout(folderRow);
    backupLayout->addWidget(hint("提示：建议您把备份路径指定到U盘或者其他盘，这样就有双重备份，万一软件被删除了，有数据库文件也可以恢复。", backup));
    BackupList = new QTreeWidget(backup);
    BackupList->setRootIsDecorated(false);
    BackupList->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("文件大小"), QStringLiteral("备份时间")});
    backupLayout->addWidget(BackupList, 1);
    auto* listButtons = new QHBoxLayout;
    DeleteSelectedButton = new QPushButton(QStringLiteral("删除  所选"), backup);
    RefreshButton = new QPushButton(QStringLiteral("刷      新"), backup);
    DeleteOldButton = new QPushButton(QStringLiteral("删除1月前的备份"), backup);
    listButtons->addWidget(DeleteSelectedButton);
    listButtons->addWidget(RefreshButton);
    listButtons->addWidget(DeleteOldButton);
    listButtons->addWidget(hint("提示：可节省磁盘空间", backup));
    backupLayout->addLayout(listButtons);
    RzPageControl1->addTab(backup, QStringLiteral("备份设置"));

    connect(FlatButton1, &QPushButton::clicked, this, &TSysSetForm::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TSysSetForm::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TSysSetForm::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TSysSetForm::FlatButton4Click);
    connect(DrawerTestButton, &QPushButton::clicked, this, &TSysSetForm::DrawerTestClick);
    connect(DisplayTestButton, &QPushButton::clicked, this, &TSysSetForm::DisplayTestClick);
    connect(DefaultsButton, &QPushButton::clicked, this, &TSysSetForm::DefaultsClick);
    connect(FolderButton, &QPushButton::clicked, this, &TSysSetForm::FolderButtonClick);
    connect(DeleteSelectedButton, &QPushButton::clicked, this, &TSysSetForm::DeleteSelectedClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TSysSetForm::RefreshBackupList);
    connect(DeleteOldButton, &QPushButton::clicked, this, &TSysSetForm::DeleteOldBackupsClick);

    fillFromState();
}

// The boxes hold what the settings load put into the main window's state, until a save.
void TSysSetForm::fillFromState() {
    const MainState& s = Form1().state();
    SysSettings::Values v;
    try {
        // If the read fails, v stays empty and the row boxes come up blank. The option boxes below
        // are still right, because they are set from the state itself. A save with the discounts
        // still blank is refused by validate.
        v = SysSettings::fromState(Db::main(), s);
    } catch (const DbError&) {
    }
    for (auto it = rowBoxes.begin(); it != rowBoxes.end(); ++it) it.value()->setCurrentText(v.rows.value(it.key()));
    for (const OptionPosition& p : optionPositions())
        if (QCheckBox* c = optionBoxes.value(p.pos)) c->setChecked(s.opt.*(p.flag));
    PrinterPortBox->setCurrentText(v.printerPort);
    DisplayPortBox->setCurrentText(v.displayPort);
    DrawerCommandBox->setCurrentText(v.drawerCommand);
    BackupFolderEdit->setText(v.backupFolder);
}

void TSysSetForm::open() {
    WindowFit::showRestored(this);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are passed over, so FormShow runs for shows made by the program.
void TSysSetForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TSysSetForm::FormShow() {
    QComboBox* second = rowBoxes.value(QStringLiteral("另外台打印机重复打单"));
    // clear() also empties the edit field, and filling an empty box selects its first entry. The
    // chosen printer is therefore kept aside and put back, even if it is no longer among the
    // installed ones.
    const QString chosen = second->currentText();
    second->clear();
    second->addItems(QPrinterInfo::availablePrinterNames());
    second->setCurrentText(chosen);
    // Later shows keep what is in the boxes, unsaved edits included, and write no further log
    // entry. The printer list above is the part that is renewed each time.
    if (listed_) return;  // the rest at the first show only
    listed_ = true;
    const MainState& s = Form1().state();
    for (const SysSettings::Template& t : SysSettings::templates()) {
        QComboBox* b = templateBoxes.value(QString::fromUtf8(t.caption));
        b->clear();
        b->addItems(SysSettings::templateFiles(QString::fromUtf8(t.folder)));
        // The stored name is shown even when no such file is in the folder, since the box is
        // editable; a save then keeps the name instead of replacing it by the first file listed.
        b->setCurrentText(s.*(t.copy));
    }
    PosAccountBox->clear();
    PosAccountBox->addItems(s.accounts.items);
    PosAccountBox->setCurrentText(s.PosAccount);
    Form1().AddLog(QStringLiteral("查看基础设置"));
    RefreshBackupList();
    RzPageControl1->setCurrentIndex(0);
}

// Gathers the texts as they stand in the boxes, without trimming or checking; SysSettings::save
// does both. The template and account boxes are filled at the first show, so a call before it
// would return them empty.
SysSettings::Values TSysSetForm::values() const {
    SysSettings::Values v;
    for (auto it = rowBoxes.begin(); it != rowBoxes.end(); ++it) v.rows.insert(it.key(), it.value()->currentText());
    v.boxes = Form1().state().opt;  // position 36 (and 32) as they are
    for (const OptionPosition& p : optionPositions())
        if (QCheckBox* c = optionBoxes.value(p.pos)) v.boxes.*(p.flag) = c->isChecked();
    v.printerPort = PrinterPortBox->currentText();
    v.displayPort = DisplayPortBox->currentText();
    v.drawerCommand = DrawerCommandBox->currentText();
    v.posAccount = PosAccountBox->currentText();
    v.backupFolder = BackupFolderEdit->text();
    for (auto it = templateBoxes.begin(); it != templateBoxes.end(); ++it)
        v.templateNames.insert(it.key(), it.value()->currentText());
    return v;
}

// A save ends in one of three ways: a database error is reported and the boxes keep their texts, a
// refused value is named and its box gets the focus, or the new settings are in force.
void TSysSetForm::FlatButton1Click() {
    MainState& s = Form1().state();
    SysSettings::Check check;
    try {
        check = SysSettings::save(Db::main(), s, values());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存基础设置出错，设置没有改变。\n") + e.message());
        return;
    }
    if (!check.ok()) {
        Msg::info(check.message);
        // The folder has no settings row, so it comes back under a key of its own. Other keys are
        // looked up among the rows first, then among the template captions; the empty key of a
        // missing right finds no box.
        if (check.key == QStringLiteral("backup")) {
            // Counted from 0 in the order the constructor adds the tabs: 4 is 备份设置. Inserting a
            // tab before it means changing this number.
            RzPageControl1->setCurrentIndex(4);
            BackupFolderEdit->setFocus();
        } else if (QComboBox* b = rowBoxes.value(check.key, templateBoxes.value(check.key))) {
            b->setFocus();
        }
        return;
    }
    // An empty wholesale or member formula was saved as the installed one.
    rowBoxes.value(QStringLiteral("默认批发价公式"))->setCurrentText(s.WholesalePriceFormula);
    rowBoxes.value(QStringLiteral("默认会员价公式"))->setCurrentText(s.MemberPriceFormula);
    Msg::info(QStringLiteral("保存完毕,系统设置已经生效，[收银台]需要重启程序生效。"));
}

void TSysSetForm::FlatButton2Click() { close(); }

// The window is opened by its registered name, so this code needs no header of it, and a program
// without that window answers with a message.
void TSysSetForm::FlatButton3Click() {
    if (!WindowRegistry::open(QStringLiteral("TClearHistory")))
        Msg::info(QStringLiteral("本程序没有安装【清空历史数据】窗口。"));
}

// Puts the default file name into each template box and saves at once. The save takes all pages,
// so unsaved edits elsewhere are stored too, and a bad value on another page refuses the defaults
// as well.
void TSysSetForm::DefaultsClick() {
    for (const SysSettings::Template& t : SysSettings::templates())
        templateBoxes.value(QString::fromUtf8(t.caption))->setCurrentText(QString::fromUtf8(t.fallback));
    FlatButton1Click();
}

// The boxes' values go to the devices before they are saved, so a setting can be tried first.
void TSysSetForm::DrawerTestClick() {
    setWindowTitle(QStringLiteral("发送指令[ ") + DrawerCommandBox->currentText() + QStringLiteral(" ]到 ") +
                   PrinterPortBox->currentText() + QStringLiteral(" 端口。"));
    // The tried command stays in the running state even if the window is closed without saving;
    // the port is only passed to the device.
    Form1().state().DrawerCommand = DrawerCommandBox->currentText();
    QString why;
    if (!Devices::openMoneyBox(PrinterPortBox->currentText(), DrawerCommandBox->currentText(), &why))
        Msg::warn(QStringLiteral("钱箱没有打开：") + why);
}

void TSysSetForm::DisplayTestClick() { ShowMoney(DisplayPortBox->currentText().trimmed(), QStringLiteral("88888.88")); }

void TSysSetForm::FolderButtonClick() {
    const QString dir = Msg::chooseDir(QStringLiteral("请指定文件夹"), backupDir());
    // A cancelled choice gives an empty path and changes nothing.
    if (dir.isEmpty()) return;
    BackupFolderEdit->setText(dir);
    // setText causes no focus event, so BackupFolderExit would not run for this change. The state
    // is set here, and the next backup uses the new folder without a save.
    if (!dir.trimmed().isEmpty()) Form1().state().BackupFolder = dir;
}

// A blank box keeps the folder in use: backups never go nowhere.
void TSysSetForm::BackupFolderExit() {
    // The text goes into the state as typed; folderPath trims it and completes a relative path
    // each time the folder is needed.
    if (!BackupFolderEdit->text().trimmed().isEmpty()) Form1().state().BackupFolder = BackupFolderEdit->text();
}

bool TSysSetForm::eventFilter(QObject* o, QEvent* e) {
    // Tells whether the event came from the row box of this key or from its inner editor.
    const auto boxOf = [this, o](const char* key) {
        QComboBox* b = rowBoxes.value(QString::fromUtf8(key));
        return b && (o == b || o == b->lineEdit());
    };
    if (e->type() == QEvent::FocusOut) {
        if (o == BackupFolderEdit) BackupFolderExit();
        // Same fallback as in SysSettings::save, shown already on leaving the box. The two places
        // must keep the same value, or the box would show another formula than the one stored.
        for (const char* key : {"默认批发价公式", "默认会员价公式"})
            if (boxOf(key) && rowBoxes.value(QString::fromUtf8(key))->currentText().isEmpty())
                rowBoxes.value(QString::fromUtf8(key))->setCurrentText(QStringLiteral("1.3"));
        // Only the exact text "0" brings up this reminder, and it does not stop the user. Other
        // texts below 0.1, such as "0.0", are refused at the save by validate.
        if (boxOf("会员打折") && rowBoxes.value(QStringLiteral("会员打折"))->currentText() == QStringLiteral("0"))
            Msg::info(QStringLiteral("提醒，客户默认折扣不能为0，因为会导致商品的售价会为0，请修改客户默认折扣。"));
    } else if (e->type() == QEvent::FocusIn && o == rowBoxes.value(QStringLiteral("存货提醒下限"))) {
        Msg::info(QStringLiteral("修改库存下限后记得在【商品档案】里面运行[批量处理]的\"全部库存下限修改为默认\"功能"));
    }
    // The filter only looks on: the event is handed further, so the boxes still handle their focus
    // changes themselves.
    return QWidget::eventFilter(o, e);
}

// The folder comes from the state and not from the edit field. A typed path counts once the field
// has been left, and an empty result means that no folder is set.
QString TSysSetForm::backupDir() const { return SysSettings::folderPath(Form1().state().BackupFolder); }

bool TSysSetForm::Bakdata(bool dateNaming, const QString& name) {
    QString error;
    const bool ok = Backup::Bakdata(Db::main(), backupDir(), dateNaming, name, &error);
    // The list is read again after a failure too, before the message, so it shows what is really
    // in the folder when the user reads the reason.
    RefreshBackupList();
    if (!ok) Msg::warn(error);
    return ok;
}

void TSysSetForm::FlatButton4Click() {
    const auto name = Msg::input(QStringLiteral("提示"), QStringLiteral("可更改备份的数据库名称"), Clock::todayText());
    // No value means the dialog was cancelled. A blank name is treated the same way, so no backup
    // is made without a name.
    if (!name || name->trimmed().isEmpty()) return;
    if (Bakdata(false, name->trimmed())) Msg::info(QStringLiteral("备份操作完成。"));
}

void TSysSetForm::RefreshBackupList() {
    const QString folder = backupDir();
    // With no folder set the list is left as it is, not emptied.
    if (folder.trimmed().isEmpty()) return;
    BackupList->clear();
    // A database on a server is backed up as the server's dump, not as a copy of a file.
    const QString kind = Db::main().isServer() ? QStringLiteral(".dump") : QStringLiteral(".mdb");
    for (const QString& file : GetAllFile(folder, kind)) {
        const QFileInfo fi(file);
        auto* item = new QTreeWidgetItem(BackupList);
        // The list keeps the bare file name. Both delete methods put the folder in front of it
        // again, and DeleteOldBackupsClick also reads the date from it.
        item->setText(0, fi.fileName());
        item->setText(1, QString::number(GetFileSize(file) / 1024) + QStringLiteral("K"));
        item->setText(2, Clock::timeText(GetFileLastAccessTime(file, 3)));
    }
}

void TSysSetForm::DeleteSelectedClick() {
    QTreeWidgetItem* item = BackupList->currentItem();
    if (!item) return;
    const QString name = item->text(0);
    const QString file = backupDir() + QLatin1Char('/') + name;
    // Canonical paths resolve links and "..", so the database in use is recognised even when the
    // backup folder reaches it by another path. Two missing files both give an empty path and
    // count as the same, which refuses the deletion.
    const bool live = QFileInfo(file).canonicalFilePath() == QFileInfo(Db::main().path()).canonicalFilePath();
    // The name data.mdb is refused in whatever folder and in upper or lower case, even if that
    // file is not the one now open.
    if (name.compare(QStringLiteral("data.mdb"), Qt::CaseInsensitive) == 0 || live) {
        Msg::info(QStringLiteral("这个是软件本身在使用的默认数据库，不能删除。"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确认要删除[") + name + QStringLiteral("]数据库吗？如该数据库在使用中则不能删除。"))) return;
    // No separate message follows a failed removal: the file is simply still there in the list
    // read next.
    QFile::remove(file);
    RefreshBackupList();
}

void TSysSetForm::DeleteOldBackupsClick() {
    if (!Msg::yes(QStringLiteral("确认要删除31天以前的数据库备份文件吗？请确定1个月以前的备份已经没用了，删除后将不能用[Rewinna库]来恢复到备份的时间。")))
        return;
    const QDateTime now = Clock::now();
    // The loop runs over the listed names and leaves the list alone, so the indexes stay valid
    // while files go; the list is read again after the loop.
    for (int i = 0; i < BackupList->topLevelItemCount(); ++i) {
        const QString name = BackupList->topLevelItem(i)->text(0);
        // The age comes from the first ten characters of the name, not from the file's own times.
        // Names that do not begin with such a date, as a manual backup may have, are skipped and
        // stay.
        const QDate day = QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) continue;
        // Age counts from midnight of the day in the name and must exceed 31 full days. A backup
        // named for 1 January is still kept at midnight beginning 1 February and is removed one
        // second later.
        if (QDateTime(day, QTime(0, 0)).secsTo(now) > 31LL * 86400) QFile::remove(backupDir() + QLatin1Char('/') + name);
    }
    Msg::info(QStringLiteral("删除操作完毕！"));
    RefreshBackupList();
}

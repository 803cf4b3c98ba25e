/*
 * Runs the staff window: a read-only grid of staff rows above a panel for adding or changing one
 * person. Showing the window reloads the warehouses and the rows. A double click or 新增 fills the
 * panel through fillPanel; SaveClick collects the boxes into a Staff::Member, lets Staff::save
 * judge it and reloads the grid on the saved row. editedId_ is the person in the panel, 0 for a
 * new one, while currentId is the person under the grid's cursor, and the two can differ. A save
 * also updates the main window's state: the current user's name and the salesman list.
 */
#include "backoffice/core/humanmanger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/changepwsform.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/staff.h"
#include "backoffice/core/windows.h"
#include "common/dbini.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"

namespace {
const QString kLayout = QStringLiteral("HumanManger");
// Looked up at each use, so the password named in the reset question and the one then set come
// from the same setting.
QString defaultPassword() { return DbIni::value(DbIni::kDefaultPassword); }
}  // namespace

THumanManger& HumanManger() {
    // QPointer turns null when the window is destroyed, so a later call does not get a dangling
    // pointer.
    static QPointer<THumanManger> w;
    return onceWindow(w);
}

THumanManger::THumanManger() {
    setWindowTitle(QStringLiteral("员工管理"));
    Model = new QStandardItemModel(0, Staff::listColumns().size(), this);
    Model->setHorizontalHeaderLabels(Staff::listColumns());
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(Model);
    DBGridEh1->setReadOnly(true);
    // The staff field 部门 serves as the person's default warehouse, and the edit panel labels it
    // the same way.
    DBGridEh1->setCaption(DBGridEh1->columnIndex(QStringLiteral("部门")), QStringLiteral("默认仓库"));
    DBGridEh1->setFormat(DBGridEh1->columnIndex(QStringLiteral("可登录")), DataGrid::Format::Flag);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("新增"), this);
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    RefreshButton = new QPushButton(QStringLiteral("刷新"), this);
    ExportButton = new QPushButton(QStringLiteral("导出"), this);
    ResetButton = new QPushButton(QStringLiteral("重置密码"), this);
    RightsButton = new QPushButton(QStringLiteral("权限设置"), this);
    PreviewButton = new QPushButton(QStringLiteral("打印预览"), this);
    OwnPasswordButton = new QPushButton(QStringLiteral("修改自己的密码"), this);
    CountLabel = new QLabel(QStringLiteral("记录总数：0"), this);
    for (QPushButton* b : {AddButton, DeleteButton, RefreshButton, ExportButton, ResetButton, RightsButton,
                           PreviewButton, OwnPasswordButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CountLabel);

    EditPanel = new QGroupBox(this);
    auto* required = new QGroupBox(QStringLiteral("必填项"), EditPanel);
    auto* other = new QGroupBox(QStringLiteral("其他项"), EditPanel);
    NameEdit = new QLineEdit(required);
    NameEdit->setMaxLength(10);
    JobEdit = new QLineEdit(required);
    JobEdit->setMaxLength(3);
    DepartmentBox = new QComboBox(required);
    DepartmentBox->setEditable(true);
    SaveButton = new QPushButton(QStringLiteral("保存"), required);
    ClosePanelButton = new QPushButton(QStringLiteral("关闭"), required);
    auto* rf = new QFormLayout(required);
    rf->addRow(QStringLiteral("姓名"), NameEdit);
    rf->addRow(QStringLiteral("工号"), JobEdit);
    rf->addRow(QStringLiteral("默认仓库"), DepartmentBox);
    auto* rb = new QHBoxLayout;
    rb->addWidget(SaveButton);
    rb->addWidget(ClosePanelButton);
    rf->addRow(rb);
    SexBox = new QComboBox(other);
    SexBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    PositionEdit = new QLineEdit(other);
    AddressEdit = new QLineEdit(other);
    ContactEdit = new QLineEdit(other);
    EducationBox = new QComboBox(other);
    EducationBox->addItems({QStringLiteral("初中"), QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("研究生")});
    IdEdit = new QLineEdit(other);
    BirthEdit = new QLineEdit(other);
    BirthEdit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    CanLoginBox = new QCheckBox(QStringLiteral("可登录软件"), other);
    RateEdit = new QLineEdit(other);
    auto* of = new QGridLayout(other);
    const std::pair<const char*, QWidget*> cells[] = {{"性别", SexBox},       {"职位", PositionEdit}, {"居住地址", AddressEdit},
                                                      {"联系方式", ContactEdit}, {"学历", EducationBox}, {"证件号码", IdEdit},
                                                      {"出生日期", BirthEdit},  {"提成率", RateEdit}};
    // Two label and box pairs a row over four grid columns: index 5, 证件号码, goes to row 2, columns
    // 2 and 3. After eight cells i / 2 is 4, a fresh row for the check box. With an odd number of
    // cells that row would still hold the last pair, and the check box would land on top of it.
    int i = 0;
    for (const auto& [label, w] : cells) {
        of->addWidget(new QLabel(QString::fromUtf8(label), other), i / 2, (i % 2) * 2);
        of->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    of->addWidget(CanLoginBox, i / 2, 0, 1, 2);
    auto* ep = new QHBoxLayout(EditPanel);
    ep->addWidget(required);
    ep->addWidget(other, 1);
    // Starts hidden; GridDblClick and AddClick open it after filling it.
    EditPanel->setVisible(false);

    auto* hint = new QLabel(
        QStringLiteral("提示：[可登录]意思是软件登录时可以选择，请务必保留最高权限用户的[可登录]为已选中状态。"), this);
    hint->setWordWrap(true);
    auto* v = new QVBoxLayout(this);
    v->addLayout(buttons);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(EditPanel);
    v->addWidget(hint);
    WindowFit::fit(this, 900, 560);

    connect(AddButton, &QPushButton::clicked, this, &THumanManger::AddClick);
    connect(SaveButton, &QPushButton::clicked, this, &THumanManger::SaveClick);
    connect(ClosePanelButton, &QPushButton::clicked, this, &THumanManger::ClosePanelClick);
    connect(DeleteButton, &QPushButton::clicked, this, &THumanManger::DeleteClick);
    connect(RefreshButton, &QPushButton::clicked, this, &THumanManger::RefreshClick);
    connect(ExportButton, &QPushButton::clicked, this, &THumanManger::ExportClick);
    connect(ResetButton, &QPushButton::clicked, this, &THumanManger::ResetPasswordClick);
    connect(RightsButton, &QPushButton::clicked, this, &THumanManger::RightsClick);
    connect(PreviewButton, &QPushButton::clicked, this, &THumanManger::PreviewClick);
    connect(OwnPasswordButton, &QPushButton::clicked, this, &THumanManger::OwnPasswordClick);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &THumanManger::GridDblClick);
    // A new person's entry, with editedId_ 0, is left alone when the row changes, and so is the
    // text typed for a person who is still the current row.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] {
        updateCount();
        // Moving to another row drops what was typed for the row before.
        if (EditPanel->isVisible() && editedId_ != 0 && currentId() != editedId_) fillPanel(currentId());
    });
}

void THumanManger::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading then would rebuild the list and lose the selected row, so FormShow runs
    // just for shows the program asked for.
    if (!e->spontaneous()) FormShow();
}

void THumanManger::closeEvent(QCloseEvent* e) {
    // Stored under the same key that FormShow restores from, so the column layout carries over to
    // the next opening.
    DBGridEh1->saveLayout(kLayout);
    QWidget::closeEvent(e);
}

void THumanManger::FormShow() {
    DBGridEh1->restoreLayout(kLayout);
    const MainState& s = Form1().state();
    // The window can be shown many times, so the old entries go first or the list would grow with
    // each show. The text is set last because refilling the items changes it.
    DepartmentBox->clear();
    DepartmentBox->addItems(s.warehouses.items);
    DepartmentBox->setCurrentText(s.warehouses.text);
    load();
}

// Rebuilds the model from Staff::list. A read failure is shown as a message and the grid stays
// without the rows, but the footer and the count are still brought up to date. selectId is the
// person to stand on afterwards; 0 asks for no particular row.
void THumanManger::load(qint64 selectId) {
    Model->removeRows(0, Model->rowCount());
    try {
        for (const Row& r : Staff::list(Db::main())) {
            QList<QStandardItem*> items;
            for (const QString& c : Staff::listColumns()) {
                auto* it = new QStandardItem;
                // The value goes in as it comes, not turned into text, so the grid's formats, such
                // as the flag of 可登录, work on the value itself.
                it->setData(r.value(c), Qt::DisplayRole);
                items << it;
            }
            Model->appendRow(items);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取员工资料失败。\n") + e.message());
    }
    DBGridEh1->refreshFooter();
    // Column 0 must hold the ID, here and in currentId, so the first entry of Staff::listColumns
    // cannot be moved. An ID that is no longer in the list selects nothing.
    if (selectId != 0)
        for (int r = 0; r < DBGridEh1->rowCount(); ++r)
            if (DBGridEh1->value(r, 0).toLongLong() == selectId) DBGridEh1->setCurrentRow(r);
    updateCount();
}

int THumanManger::rowCount() const { return DBGridEh1->rowCount(); }

// Without a current row the answer is 0, which delete, reset and double click take as nothing to
// do and load takes as no row to select.
qint64 THumanManger::currentId() const {
    const int r = DBGridEh1->currentRow();
    return r < 0 ? 0 : DBGridEh1->value(r, 0).toLongLong();
}

void THumanManger::updateCount() { CountLabel->setText(QStringLiteral("记录总数：") + QString::number(rowCount())); }

// Sets editedId_ together with the boxes, so that a save goes to the person shown. For id 0 a
// default Staff::Member supplies the values in place of the last person's.
void THumanManger::fillPanel(qint64 id) {
    editedId_ = id;
    const Staff::Member m = id ? Staff::member(Db::main(), id) : Staff::Member{};
    NameEdit->setText(m.name);
    JobEdit->setText(m.jobNumber);
    // The box is editable, so a warehouse that is missing from its list still shows as text.
    DepartmentBox->setCurrentText(m.department);
    SexBox->setCurrentText(m.sex);
    PositionEdit->setText(m.position);
    AddressEdit->setText(m.address);
    ContactEdit->setText(m.contact);
    EducationBox->setCurrentText(m.education);
    IdEdit->setText(m.idNumber);
    BirthEdit->setText(m.birthDate);
    CanLoginBox->setChecked(m.canLogin);
    RateEdit->setText(QString::number(m.commissionRate));
}

void THumanManger::GridDblClick() {
    if (currentId() == 0) return;
    fillPanel(currentId());
    EditPanel->setVisible(true);
}

void THumanManger::AddClick() {
    // Has to come first: it switches the panel to a new person and resets the boxes, which would
    // wipe the department and job number proposed below.
    fillPanel(0);
    DepartmentBox->setCurrentText(Form1().state().UserDepartment);
    try {
        JobEdit->setText(Staff::suggestedJobNumber(Db::main()));
    } catch (const DbError&) {
        // A missing suggestion does not stop the entry; the number is left blank for the user to
        // type.
        JobEdit->clear();
    }
    EditPanel->setVisible(true);
    NameEdit->setFocus();
}

// Hiding keeps editedId_ and the typed text, but both ways of opening the panel refill it, so
// unsaved text does not come back.
void THumanManger::ClosePanelClick() { EditPanel->setVisible(false); }

void THumanManger::SaveClick() {
    // The save button sits inside the panel, so this branch serves direct calls while the panel is
    // hidden; nothing is written.
    if (!EditPanel->isVisible()) {
        Msg::info(QStringLiteral("保存完毕！"));
        return;
    }
    Staff::Member m;
    m.id = editedId_;
    m.name = NameEdit->text();
    m.jobNumber = JobEdit->text();
    m.department = DepartmentBox->currentText();
    m.sex = SexBox->currentText();
    m.position = PositionEdit->text();
    m.address = AddressEdit->text();
    m.contact = ContactEdit->text();
    m.education = EducationBox->currentText();
    m.idNumber = IdEdit->text();
    m.birthDate = BirthEdit->text();
    m.canLogin = CanLoginBox->isChecked();
    // An empty rate is accepted with the value the parser gives for it. Other text that is no
    // number stops the save before the database is touched.
    const NumberInput::Reading rate = NumberInput::parse(RateEdit->text());
    m.commissionRate = rate.value;
    if (!rate.ok() && rate.status != NumberInput::Status::Empty) {
        Msg::info(QStringLiteral("提成率必须是数字。"));
        RateEdit->setFocus();
        return;
    }
    // Read before the save, because afterwards the stored name is already the new one and the
    // rename check below would have nothing to compare. A new person has no old name.
    const QString oldName = editedId_ ? Staff::member(Db::main(), editedId_).name : QString();
    Staff::SaveResult r;
    try {
        r = Staff::save(Db::main(), m, defaultPassword());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存员工资料失败，资料没有改变。\n") + e.message());
        return;
    }
    // Each refusal puts the cursor in the box concerned and returns with the panel and its text
    // untouched, so the user can correct and save again. A new SaveResult value needs its own case
    // here, or it would run on as if saved.
    switch (r) {
    case Staff::SaveResult::EmptyName: Msg::info(QStringLiteral("姓名不能为空白")); NameEdit->setFocus(); return;
    case Staff::SaveResult::EmptyJobNumber: Msg::info(QStringLiteral("工号不能为空白")); JobEdit->setFocus(); return;
    case Staff::SaveResult::EmptyDepartment: Msg::info(QStringLiteral("默认仓库不能为空白")); DepartmentBox->setFocus(); return;
    case Staff::SaveResult::DuplicateName: Msg::info(QStringLiteral("该姓名已经存在，请更改。")); NameEdit->setFocus(); return;
    case Staff::SaveResult::DuplicateJobNumber: Msg::info(QStringLiteral("该工号已经存在，请更改。")); JobEdit->setFocus(); return;
    case Staff::SaveResult::BadBirthDate: Msg::info(QStringLiteral("出生日期格式不对，请按yyyy-mm-dd输入。")); BirthEdit->setFocus(); return;
    case Staff::SaveResult::BadName: Msg::info(QStringLiteral("姓名含有特殊符号，不能登录，请修改姓名。")); NameEdit->setFocus(); return;
    case Staff::SaveResult::Ok: break;
    }
    // Relies on Staff::save leaving the stored row's ID in m. A second click on 保存 then changes
    // the person just added instead of adding another.
    editedId_ = m.id;
    // The logged-in user renamed: the session goes on under the new name.
    MainState& s = Form1().state();
    // Both the old name and the ID must match the session, so renaming a colleague leaves it
    // alone. UserId is text, hence the conversion. s is a reference, so the assignment changes the
    // main window's own state.
    if (!oldName.isEmpty() && oldName == s.CurrentUser && QString::number(m.id) == s.UserId) s.CurrentUser = m.name;
    load(m.id);
    // The person is already stored at this point, so a failure to refresh the salesman list is
    // passed over and the save is still reported as done. 刷新 tries the list again.
    try {
        LoadSalesmanCombo(Db::main(), s);
    } catch (const DbError&) {
    }
    Msg::info(QStringLiteral("保存完毕！"));
}

// Asks with the name read from the database, then leaves the decision to Staff::remove. If it
// answers Reserved or throws, the method returns early and the grid and panel stay as they were.
void THumanManger::DeleteClick() {
    const qint64 id = currentId();
    if (id == 0) return;
    const QString name = Staff::member(Db::main(), id).name;
    if (!Msg::yes(QStringLiteral("确认要删除[") + name + QStringLiteral("]吗？"))) return;
    try {
        if (Staff::remove(Db::main(), id, Form1().state().CurrentUser) == Staff::DeleteResult::Reserved) {
            Msg::info(QStringLiteral("抱歉，第一个是系统保留用户，不能删除！"));
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除员工资料失败。\n") + e.message());
        return;
    }
    // Otherwise the panel would go on offering to save a person who has been deleted. A panel open
    // on someone else stays.
    if (editedId_ == id) EditPanel->setVisible(false);
    load();
}

// Puts the current row's person back on the configured default password, after a question that
// names both. The closing message appears just when no DbError was thrown.
void THumanManger::ResetPasswordClick() {
    const qint64 id = currentId();
    if (id == 0) return;
    const QString name = Staff::member(Db::main(), id).name;
    if (!Msg::yes(QStringLiteral("确认将[") + name + QStringLiteral("]的密码重置为[") + defaultPassword() + QStringLiteral("]吗？")))
        return;
    try {
        Staff::resetPassword(Db::main(), id, defaultPassword(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("重置密码失败。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
}

void THumanManger::RefreshClick() {
    // currentId is read before load removes the rows, so the same person is selected again if
    // still in the list.
    load(currentId());
    try {
        LoadSalesmanCombo(Db::main(), Form1().state());
    } catch (const DbError&) {
    }
}

void THumanManger::ExportClick() { ExportGrid(*DBGridEh1, QStringLiteral("员工资料")); }

// The command is found by this text, so it must stay equal to the command's name; the compiler
// cannot check it.
void THumanManger::RightsClick() { Commands::run(QStringLiteral("FlatButton15Click")); }

void THumanManger::PreviewClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("人 员 资 料 明 细");
    DBGridEh1->printPreview(o);
}

void THumanManger::OwnPasswordClick() {
    TChangePWSForm& f = ChangePWSForm();
    // When the password window is already open, show changes nothing and raise brings it to the
    // front.
    f.show();
    f.raise();
}

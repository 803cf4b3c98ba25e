/*
 * Parks the sale in the cart as rows of 销售记录表 and 销售记录明细表, lists and counts such orders, and takes
 * them back or deletes them. Two columns tell the states of a header apart: 运费 null is a number
 * reserved but not filled, and 运费 set with 有效 0 is a held order. In HeldOrders, hold, load and
 * remove turn a DbError into a result, while count lets it through. The Cash functions read the
 * cart, run check before hold and show the outcome. A recalled order keeps its number, so holding
 * it again rewrites the same header.
 */
#include "cashdesk/guadan.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/selectkehu.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace HeldOrders {

namespace {
QString f(const char* n) { return QString::fromUtf8(n); }
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
}  // namespace

// Stops at the first blank field, so the warnings are those of the lines up to and including that
// one. A blank reads as 0 in the price comparison: with 实价 blank and 进价 5 the line warns first and
// then ends the check. 8 against a cost of 10 warns, 10 against 10 does not. A value of 0 counts
// as filled in.
Check check(const QList<QVariantMap>& lines) {
    Check c;
    const struct {
        const char* field;
        const char* message;
    } required[] = {{"商品编号", "商品编号不能为空，请选择商品。"}, {"shuliang", "数量不能为空！"},
                    {"zhekou", "折扣不能为空！"},                 {"shijia", "实价不能为空！"},
                    {"danjia", "单价不能为空！"},                 {"jinjia", "进价不能为空！"},
                    {"pifajia", "批发价不能为空！"},              {"huiyuanjia", "会员价不能为空！"}};
    for (const QVariantMap& l : lines) {
        if (l.value(f("shijia")).toDouble() < l.value(f("jinjia")).toDouble())
            c.warnings << QStringLiteral("提醒：") + l.value(f("商品编号")).toString() + QStringLiteral(" 是亏本销售。");
        for (const auto& r : required)
            if (blank(l.value(f(r.field)))) {
                c.error = f(r.message);
                return c;
            }
    }
    return c;
}

Result hold(const Db& db, const Checkout::Sale& sale, QString* error) {
    try {
        Db::Transaction t(db);
        // A loaded order fills its own held header again; a new one fills our reservation.
        const int updated = db.update(
            QStringLiteral("update 销售记录表 set 客户名称=:s1,客户编号=:s2,业务员=:s3,仓库=:s4,收款账户=:s5,"
                           "附加说明='收银台录入',摘要=:s7,有效=0,客户地址=:s8,联系方式=:s9,客户联系人=:s10,日期=:s11,"
                           "运费=0,时间=:s12,备注='收银台挂单',折扣=:s13,价格类型=:s14 where 单号=:n and %1")
                .arg(sale.heldOrderLoading ? QStringLiteral("有效=0") : QStringLiteral("运费 is null")),
            Checkout::headerParams(sale));
        // Without its header the lines would be a document nobody can list or delete.
        if (updated != 1) return Result::NumberLost;
        // The lines of the earlier hold go first, or an order held with 3 lines and held again
        // with 4 would end up with 7.
        if (sale.heldOrderLoading)
            db.exec(QStringLiteral("delete from 销售记录明细表 where 单号=:n"), {{QStringLiteral("n"), sale.number}});
        Checkout::insertLines(db, sale, Checkout::LineKind::Held);
        LogRow(db, sale.currentUser, QStringLiteral("销售单挂单保存，单号：") + sale.number);
        t.commit();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return Result::Failed;
    }
    return Result::Ok;
}

// The comparison "is not" treats null like a value: if :x is null, each held number differs from
// it and is counted, where "<>" would match none. Because of distinct, an order of 5 lines counts
// once.
int count(const Db& db, const QString& user, const QString& loaded) {
    // Every order with a line counts: an order of returns has only negative quantities.
    return db
        .scalar(QStringLiteral("select count(distinct 单号) from 销售记录明细表 where 有效=0 and 录入员=:u and 单号 is not :x"),
                {{QStringLiteral("u"), user}, {QStringLiteral("x"), loaded}})
        .toInt();
}

QString countLabel(int n) { return QStringLiteral("挂单[%1]").arg(n, 2, 10, QLatin1Char('0')); }

// Pieces and total are summed from the lines at each read. A return lowers both: 2 pieces at 5 and
// -1 at 3 give 1 piece and a total of 7. The :u in the text must be bound from listParams.
QString listStatement() {
    return QStringLiteral(
        "select 日期,单号,客户名称,客户编号,"
        "(select sum(数量) from 销售记录明细表 d where d.单号=销售记录表.单号) as 件数,仓库,"
        "(select sum(d.实价*d.数量) from 销售记录明细表 d where d.单号=销售记录表.单号) as 本次总额,附加说明 "
        "from 销售记录表 where 有效=0 and 操作员=:u and 运费 is not null order by 编号 desc");
}

Params listParams(const QString& user) { return {{QStringLiteral("u"), user}}; }

LoadResult load(const Db& db, const QString& number, const QString& user, const QString& dropReservation,
                Loaded* out, QString* error) {
    try {
        Db::Transaction t(db);
        // The same conditions as the recall list, tested again because the order may have been
        // sold or deleted since that list was read. No match returns before anything is written.
        const QList<Row> heads =
            db.rows(QStringLiteral("select * from 销售记录表 where 单号=:n and 有效=0 and 运费 is not null and 操作员=:u"),
                    {{QStringLiteral("n"), number}, {QStringLiteral("u"), user}});
        if (heads.isEmpty()) return LoadResult::Gone;
        Loaded l;
        l.header = heads.first();
        l.lines = db.rows(QStringLiteral("select * from 销售记录明细表 where 单号=:n order by 编号"),
                          {{QStringLiteral("n"), number}});
        // The cart held a reservation of its own until now; the held order's number replaces it.
        if (!dropReservation.isEmpty() && dropReservation != number)
            db.exec(QStringLiteral("delete from 销售记录表 where 单号=:n and 运费 is null and 操作员=:u"),
                    {{QStringLiteral("n"), dropReservation}, {QStringLiteral("u"), user}});
        LogRow(db, user, QStringLiteral("读取挂单"));
        t.commit();
        // Filled only after the commit, so on Gone or Failed the caller's object is untouched.
        if (out) *out = l;
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return LoadResult::Failed;
    }
    return LoadResult::Ok;
}

// Copies by name through kFields, cart field on the left and table column on the right; a new cart
// field needs its pair here to survive a recall. 单价 feeds both danjia and yuanjia. A column
// missing from the row gives an invalid QVariant, not an error.
QVariantMap cartLine(const Row& line) {
    static const char* const kFields[][2] = {
        {"商品编号", "商品编号"}, {"pinming", "品名"},       {"guige", "规格"},          {"danwei", "单位"},
        {"tiaoma", "条码"},       {"danjia", "单价"},        {"yuanjia", "单价"},        {"jinjia", "进价"},
        {"shuliang", "数量"},     {"shijia", "实价"},        {"pifajia", "批发价"},      {"huiyuanjia", "会员价"},
        {"gybianhao", "供应商编号"}, {"jinhuodanhao", "进货单号"}, {"leibie", "商品类别"}, {"zjma", "助记码"},
        {"pinpai", "品牌"},       {"SPbeizhu", "商品备注"},  {"beizhu", "备注"},         {"cangku", "发货仓库"},
        {"zhekou", "折扣"},       {"yanse", "颜色"},         {"chima", "尺码"},          {"fzdanwei", "辅助单位"},
        {"fzxishu", "单位系数"},  {"beizhu2", "备注行二"},   {"pici", "批次"},
    };
    QVariantMap v;
    v.insert(QStringLiteral("ID"), 0);
    for (const auto& p : kFields) v.insert(f(p[0]), line.value(f(p[1])));
    v.insert(QStringLiteral("tejia"), DbValue::isSet(line.value(QStringLiteral("特价"))));
    return v;
}

bool remove(const Db& db, const QStringList& numbers, const QString& user, bool all, QString* error) {
    try {
        Db::Transaction t(db);
        for (const QString& n : numbers) {
            // Only while still held: a stale list never deletes a sale committed meanwhile.
            db.exec(QStringLiteral("delete from 销售记录表 where 单号=:n and 有效=0 and 操作员=:u"),
                    {{QStringLiteral("n"), n}, {QStringLiteral("u"), user}});
            db.exec(QStringLiteral("delete from 销售记录明细表 where 单号=:n and 有效=0"), {{QStringLiteral("n"), n}});
            LogRow(db, user, QStringLiteral("删除挂单 单号：") + n);
        }
        if (all) LogRow(db, user, QStringLiteral("清空全部挂单"));
        t.commit();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

}  // namespace HeldOrders

namespace Cash {

namespace {
// Takes one copy of the window's fields and grid rows, so that check and hold see the same values
// although dialogs are shown in between. heldOrderLoading decides in hold whether a held header or
// an unfilled reservation must match.
Checkout::Sale saleOf(Tform1& main) {
    Checkout::Sale sale;
    sale.number = main.RzEdit1->text();
    sale.date = main.RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    sale.customerName = main.Label12->text();
    sale.customerCode = main.FlatEdit1->text();
    sale.address = main.Label8->text();
    sale.phone = main.Label5->text();
    sale.contact = main.Label14->text();
    sale.priceType = main.JiaLabel->text();
    sale.salesman = main.FlatEdit3->currentText();
    sale.warehouse = main.FlatComboBox2->currentText();
    sale.account = main.edit1->currentText();
    sale.summary = main.FlatComboBox1->currentText();
    sale.uniformDiscount = main.RzEdit2->text();
    sale.currentUser = main.state().CurrentUser;
    sale.heldOrderLoading = main.state().HeldOrderLoading;
    for (int row = 0; row < main.MemTableEh1->count(); ++row) sale.lines << main.MemTableEh1->rowMap(row);
    return sale;
}
}  // namespace

// The order being served is left out: with 4 held and one of them in the cart, the label shows
// 挂单[03]：. After a database error the label keeps its old text.
void loadGuadanNumber(Tform1& main) {
    if (!main.HoldCountLabel) return;
    try {
        const int n = HeldOrders::count(Db::main(), main.state().CurrentUser,
                                        main.state().HeldOrderLoading ? main.RzEdit1->text() : QString());
        main.HoldCountLabel->setText(HeldOrders::countLabel(n) + QStringLiteral("："));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取挂单数量出错。\n") + e.message());
    }
}

void RzBitBtn9Click(Tform1& main) {
    if (main.MemTableEh1->count() == 0) {
        Msg::info(QStringLiteral("空单不能挂单。"));
        return;
    }
    // A cart whose sale may have landed is never held as well.
    if (!main.mayLeaveCart()) return;
    main.BarcodeTag = 0;
    const Checkout::Sale sale = saleOf(main);
    const HeldOrders::Check c = HeldOrders::check(sale.lines);
    for (const QString& w : c.warnings) Msg::info(w);
    if (!c.error.isEmpty()) {
        Msg::info(c.error);
        return;
    }
    if (!Msg::okCancel(QStringLiteral("确定将进行挂单保存吗？"))) return;
    QString why;
    switch (HeldOrders::hold(Db::main(), sale, &why)) {
    case HeldOrders::Result::NumberLost:
        // The header went away meanwhile: the cart stays and gets a number of its own.
        Msg::info(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。"));
        // With the flag cleared, the next hold looks for an unfilled reservation under the new
        // number instead of a held header that is gone.
        main.state().HeldOrderLoading = false;
        main.Makenewdanhao();
        return;
    case HeldOrders::Result::Failed:
        Msg::error(QStringLiteral("挂单保存失败，本单没有保存。\n") + why);
        return;
    case HeldOrders::Result::Ok: break;
    }
    Msg::info(QStringLiteral("挂单保存完毕。"));
    main.FlatButton1Click();
    loadGuadanNumber(main);
}

// The statement and the user are set at each opening, before FormShow, so the list follows a
// change of CurrentUser.
void RzBitBtn10Click(Tform1& main) {
    TReadGuaDan& list = ReadGuaDanForm();
    list.ListStatement = HeldOrders::listStatement();
    list.ListParams = HeldOrders::listParams(main.state().CurrentUser);
    WindowFit::showRestored(&list);
    list.FormShow();
}

void installHeldOrders(Tform1& main) {
    Tform1* m = &main;
    main.holdOrder = [m] { RzBitBtn9Click(*m); };
    main.recallOrder = [m] { RzBitBtn10Click(*m); };
    main.refreshHeldCount = [m] { loadGuadanNumber(*m); };
}

}  // namespace Cash

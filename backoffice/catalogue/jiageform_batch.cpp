// The archive's batch commands (执行批量处理命令).
#include <QApplication>
#include <QLabel>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/jiageform.h"
#include "common/stock.h"
#include "platform/msg.h"

using namespace CatalogueWin;

namespace {
const QString kDone = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");

// An entered number; nothing for Cancel or a blank answer; a refusal for text that is no number.
std::optional<double> askNumber(const QString& title, const QString& prompt) {
    const auto text = Msg::input(title, prompt);
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    // A failed parse comes back empty just as Cancel does, so callers need a single test before
    // they change data, and the user has already been told why nothing happens.
    const auto v = Catalogue::number(*text);
    if (!v) Msg::warn(QStringLiteral("输入的“") + text->trimmed() + QStringLiteral("”不是数字，没有修改。"));
    return v;
}

// Holds the wait cursor for one scope. Qt stacks override cursors, so each set needs its own
// restore; the destructor gives it on every way out, and a DbError unwinds it before the handler
// in runBatch shows its message. Create it after the questions, or they would appear under the
// wait cursor.
struct Busy {
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

// True when the command changed data (the list is then read again).
bool TJiaGeForm::runBatch(const QString& command) {
    const MainState& s = state();
    const Db& db = Db::main();
    const Catalogue::Actor who = actor();
    // Read once, before any question, so a command works on the products that were listed when it
    // was started. The branches that go through runAll do not use these ids.
    const QList<qint64> ids = listedIds();
    // This caption only words a question. The column handed to the catalogue stays 单价, whatever
    // name the settings give it.
    const QString retail = s.RetailPriceCaption.isEmpty() ? QStringLiteral("单价") : s.RetailPriceCaption;
    // The true it returns is the result of runBatch itself, so a branch ends with it once its
    // change has gone through. A declined question or a DbError never gets here.
    auto done = [] {
        Msg::info(kDone);
        return true;
    };
    try {
        // Shared by the three formula commands, which differ in question, target column, formula
        // setting and log text. The formula comes from the settings as text and is passed on
        // unparsed; a DbError from the calculation leaves through the catch below.
        auto formula = [&](const char* question, const char* column, const QString& f, const char* log) {
            if (!Msg::okCancel(QString::fromUtf8(question))) return false;
            Busy busy;
            Catalogue::setByFormula(db, who, ids, QString::fromUtf8(column), f, QString::fromUtf8(log), progress());
            return done();
        };
        if (command == QStringLiteral("列表单价按公式计算"))
            return formula("是否把列表中显示商品的单价按照默认公式来计算？", "单价", s.RetailPriceFormula, "列表商品的单价按默认公式计算");
        if (command == QStringLiteral("列表会员价按公式计算"))
            return formula("是否把列表中显示商品的会员价按照默认公式来计算？", "会员价", s.MemberPriceFormula,
                           "列表商品的会员价按默认公式计算");
        if (command == QStringLiteral("列表批发价按公式计算"))
            return formula("是否把列表中显示商品的批发价按照默认公式来计算?", "批发价", s.WholesalePriceFormula,
                           "列表商品的批发价按默认公式计算");
        // Takes 单价 as the source and 进价 as the target, so running it twice with the same ratio
        // gives the same cost. By the question's own rule a 单价 of 20 and an answer of 0.5 give a
        // 进价 of 10.
        if (command == QStringLiteral("列表进价按销售单价计算")) {
            if (!Msg::okCancel(QStringLiteral("确定进行列表进价根据") + retail + QStringLiteral("计算吗？即(进价=") + retail +
                               QStringLiteral("*0.5)，其中0.5可以自己定义。")))
                return false;
            const auto ratio = askNumber(QStringLiteral("提示"), QStringLiteral("请输入,如:0.5 就是销售单价乘以0.5          "));
            if (!ratio) return false;
            Busy busy;
            // The false marks the number as a plain factor. The percentage commands pass true,
            // where their prompts describe 0.5 as a rise of 50%.
            Catalogue::scaleColumn(db, who, ids, QStringLiteral("进价"), QStringLiteral("单价"), *ratio, false,
                                   QStringLiteral("列表进价按销售单价计算"), progress());
            return done();
        }
        using All = Catalogue::AllProducts;
        // For commands that take no ids and so are not limited to the list. The value is the
        // setting to write for the two stock limits; the other commands pass an empty one because
        // the AllProducts entry already says what to do.
        auto all = [&](const char* question, All what, const QVariant& value, const char* log) {
            if (!Msg::okCancel(QString::fromUtf8(question))) return false;
            Catalogue::runAll(db, who, what, value, QString::fromUtf8(log));
            return done();
        };
        if (command == QStringLiteral("全部会员价等于单价"))
            return all("是否把全部会员价等于单价。", All::MemberPriceIsRetail, {}, "全部会员价等于单价");
        if (command == QStringLiteral("全部批发价等于单价"))
            return all("是否把全部批发价等于单价。", All::WholesalePriceIsRetail, {}, "全部批发价等于单价");
        if (command == QStringLiteral("列表进货销售等数据采用最新进价")) {
            if (!Msg::yes(QStringLiteral("确定要同步修改列表的进货,销售,盘点和调拨单里面的进价吗？所有该商品编号记录的进价都会统一。")))
                return false;
            Busy busy;
            Catalogue::syncListedCosts(db, who, ids, progress());
            return done();
        }
        // Source and target are the same column, so a repeated run starts from the prices already
        // raised. Following the prompts, 100 with 0.5 becomes 150 and a second run makes it 225,
        // while -0.1 would turn 100 into 90. The confirmation comes before the number, and leaving
        // either one changes nothing.
        auto percent = [&](const char* question, const char* title, const char* prompt, const char* column, const char* log) {
            if (!Msg::okCancel(QString::fromUtf8(question))) return false;
            const auto p = askNumber(QString::fromUtf8(title), QString::fromUtf8(prompt));
            if (!p) return false;
            Busy busy;
            Catalogue::scaleColumn(db, who, ids, QString::fromUtf8(column), QString::fromUtf8(column), *p, true,
                                   QString::fromUtf8(log), progress());
            return done();
        };
        if (command == QStringLiteral("列表进价涨价按百分比"))
            return percent("确定执行，列表商品进价涨价按百分比?建议先备份数据库.", "提示", "请输入,如:0.5是涨价50%          ",
                           "进价", "列表商品进价涨价按百分比");
        if (command == QStringLiteral("列表单价涨价按百分比"))
            return percent("确定执行，列表商品单价涨价按百分比?建议先备份数据库.", "请输入", "如：0.5即涨50%,负数为降价           ",
                           "单价", "列表商品单价涨价按百分比");
        if (command == QStringLiteral("列表会员价涨价按百分比"))
            return percent("确定执行，列表商品会员价涨价按百分比?建议先备份数据库.", "提示", "请输入,如:0.5是涨价50%          ",
                           "会员价", "列表商品会员价涨价按百分比");
        if (command == QStringLiteral("列表批发价涨价按百分比"))
            return percent("确定执行，列表商品批发价涨价按百分比?建议先备份数据库.", "提示", "请输入,如:0.5是涨价50%          ",
                           "批发价", "列表商品批发价涨价按百分比");
        if (command == QStringLiteral("列表商品折扣批量修改")) {
            // Does its own parsing instead of calling askNumber, because the typed text itself is
            // needed again for the question and the log.
            const auto text = Msg::input(QStringLiteral("提示"), QStringLiteral("请输入要列表商品的新商品折扣,如0.9为九折"));
            if (!text || text->trimmed().isEmpty()) return false;
            const auto v = Catalogue::number(*text);
            if (!v) {
                Msg::warn(QStringLiteral("输入的“") + text->trimmed() + QStringLiteral("”不是数字，没有修改。"));
                return false;
            }
            // The trimmed text is what the user confirms and what the log keeps, while the parsed
            // number is what gets written: an answer of " 0.9 " is shown as 0.9.
            const QString shown = text->trimmed();
            if (!Msg::okCancel(QStringLiteral("是否把列表中显示商品的默认折扣改为") + shown +
                               QStringLiteral("？操作过程中，请不要滚动列表。")))
                return false;
            Catalogue::setColumn(db, who, ids, QStringLiteral("默认折扣"), *v, QStringLiteral("列表商品默认折扣全部改为") + shown,
                                 progress());
            return done();
        }
        if (command == QStringLiteral("列表库存下限批量修改")) {
            if (!Msg::okCancel(QStringLiteral("确定执行，列表库存下限批量修改?建议先备份数据库."))) return false;
            const auto v = askNumber(QStringLiteral("请输入数字"), QStringLiteral("如：10即库存不足10时候有提醒，           "));
            if (!v) return false;
            Busy busy;
            Catalogue::setColumn(db, who, ids, QStringLiteral("库存下限"), *v, QStringLiteral("列表库存下限批量修改"), progress());
            return done();
        }
        // These two ask about the listed products, so the listed products are what they change.
        if (command == QStringLiteral("全部默认折扣改为1")) {
            if (!Msg::okCancel(QStringLiteral("是否把列表中显示商品的默认折扣改为1？操作过程中，请不要滚动列表。"))) return false;
            Catalogue::setColumn(db, who, ids, QStringLiteral("默认折扣"), 1, QStringLiteral("列表商品全部改为默认折扣"), progress());
            return done();
        }
        if (command == QStringLiteral("全部折扣改为客户默认折扣")) {
            // The setting is kept as text, so it has to parse before it can be written. The result
            // is tested only after the question, which means that Cancel brings no warning about
            // the setting.
            const auto v = Catalogue::number(s.MemberDiscount);
            if (!Msg::okCancel(QStringLiteral("是否把列表中显示全部折扣改为客户默认折扣[ ") + s.MemberDiscount +
                               QStringLiteral(" ]?")))
                return false;
            if (!v) {
                Msg::warn(QStringLiteral("客户默认折扣不是数字，请在【基础设置】里面修改。"));
                return false;
            }
            Catalogue::setColumn(db, who, ids, QStringLiteral("默认折扣"), *v, QStringLiteral("全部折扣改为客户默认折扣"),
                                 progress());
            return done();
        }
        if (command == QStringLiteral("全部库存上限修改为默认"))
            return all("是否把全部库存上限修改为默认。", All::UpperLimit, s.StockUpperLimit, "全部库存上限修改为默认");
        if (command == QStringLiteral("全部库存下限修改为默认"))
            return all("是否把全部库存下限修改为默认。", All::LowerLimit, s.StockLowerLimit, "全部库存下限修改为默认");
        if (command == QStringLiteral("全部期初数量改为0")) {
            if (!Msg::yes(QStringLiteral("确定把全部商品的期初数量改为0吗？此操作直接保存生效。"))) return false;
            // The backup comes after the consent and before the first write. When backupFirst
            // returns false the command ends with the data untouched; keep this order in the other
            // branches that call it.
            if (!backupFirst()) return false;
            Catalogue::runAll(db, who, All::OpeningZero, {}, QStringLiteral("全部期初数量改为0"));
            return done();
        }
        if (command == QStringLiteral("列表颜色尺码批次改为空白")) {
            if (!Msg::yes(QStringLiteral("确定要列表商品的颜色尺码批次改为空白？所有该商品销售进货盘点等记录的颜色尺码批次都会改为空白。")))
                return false;
            // As the question says, this reaches the sales, purchase and stocktaking records of
            // the listed products and not just the products, so a backup has to go first.
            if (!backupFirst()) return false;
            Busy busy;
            Catalogue::blankListedVariants(db, who, ids, progress());
            return done();
        }
        if (command == QStringLiteral("列表条码改为商品编号一样")) {
            if (!Msg::yes(QStringLiteral("确定要列表条码改为商品编号一样？所有该商品的销售进货盘点等记录的条码都会改为和商品编号一样。")))
                return false;
            if (!backupFirst()) return false;
            Busy busy;
            Catalogue::barcodeAsCode(db, who, ids, progress());
            return done();
        }
        if (command == QStringLiteral("全部商品取消特价")) {
            if (!Msg::yes(QStringLiteral("确定全部商品取消特价。"))) return false;
            Catalogue::runAll(db, who, All::NoSpecialPrice, {}, QStringLiteral("全部商品取消特价"));
            return done();
        }
        if (command == QStringLiteral("全部商品提成率改为0"))
            return all("是否把全部商品提成率改为0？操作过程中，请不要滚动列表。", All::NoCommission, {}, "全部商品提成率改为0");
        // The command text carries the statement itself, hence a prefix test where the other
        // branches compare the whole text. The text is handed on with the prefix still in front.
        // The user is checked before the question, so others are refused without being asked.
        if (command.startsWith(QStringLiteral("SQL"))) {
            // Free statements are the owner's: the reserved first user only.
            if (s.UserId.trimmed() != QStringLiteral("1")) {
                Msg::warn(QStringLiteral("只有系统管理员才能执行SQL。"));
                return false;
            }
            if (!Msg::yes(QStringLiteral("确定执行SQL吗。"))) return false;
            if (!backupFirst()) return false;
            Catalogue::runOwnerSql(db, who, command);
            // A free statement may have touched the lines: the kept stock is checked against them.
            const Stock::CheckResult check = Stock::checkKept(db, who.user);
            // Reports only when the check found differences or repaired triggers; otherwise the
            // user sees just the usual closing message.
            if (check.differences > 0 || check.repairedTriggers) Msg::info(check.text);
            return done();
        }
    } catch (const DbError& e) {
        // Empties the progress label so that no count from the broken run stays in the status
        // line. The false result tells the caller that there is no finished change to show.
        StatusProgress->clear();
        dbFailed(e);
        return false;
    }
    return false;  // a separator or an unknown text
}

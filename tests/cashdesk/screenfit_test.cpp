// Every window of the cash desk opens inside a 1366x768 screen with its buttons and labels whole.
#include <QApplication>
#include <QMap>

#include "cash_fixture.h"
#include "cashdesk/guadan.h"
#include "cashdesk/jiesuo.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "screenfit.h"
#include "shop.h"

namespace {

class CashScreenFitTest : public CashTest {
protected:
    // The base set-up comes first because the rows below are written through db(). Their long
    // names, specification and address give labels and grids wide text to hold.
    void SetUp() override {
        CashTest::SetUp();
        Shop::product(db(), {.code = "A001", .name = "农夫山泉天然饮用水550毫升整箱装", .spec = "550ml*24", .unit = "箱", .cost = 30,
                             .retail = 45},
                      {{.barcode = "6921168509256", .warehouse = "总店", .qty = 24, .cost = 30}});
        Shop::partner(db(), {.code = "K001", .name = "城东便利店有限公司", .phone = "13905718888",
                             .address = "杭州市上城区解放路188号"});
    }
    // Collects what ScreenFit reports and does not fail on it, so one run lists the problems of
    // several windows. The ASSERT returns from look alone: after a window that is not visible the
    // caller still goes on to the next one.
    void look(QWidget* w, const QString& how) {
        // Lets pending show, resize and layout events run, so that the sizes measured are the
        // settled ones.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->isVisible()) << how.toStdString();
        // The class name goes in front of the problem, which keeps equal texts from two windows
        // apart.
        const QString name = QString::fromLatin1(w->metaObject()->className());
        for (const QString& p : ScreenFit::problems(w)) {
            const QString text = name + QStringLiteral(": ") + p;
            // The first place a problem turns up wins: one seen under both 收银台 and 最大化 is listed
            // once, with 收银台.
            if (!problems_.contains(text)) problems_.insert(text, how);
        }
    }
    QString problemText() const {
        QStringList out;
        for (auto it = problems_.begin(); it != problems_.end(); ++it)
            out << it.key() + QStringLiteral("  [") + it.value() + QLatin1Char(']');
        return out.join(QLatin1Char('\n'));
    }
    // Problem text with its class name as the key, the place it was first seen as the value; the
    // map keeps the list sorted by class.
    QMap<QString, QString> problems_;
};

TEST_F(CashScreenFitTest, EveryWindowOpensInsideTheScreenWithItsButtonsWhole) {
    // On any other screen the whole test is handed to runOnSmallScreen, whose result becomes this
    // one's. The return matters, since nothing below may be measured on the wrong screen.
    if (!ScreenFit::onSmallScreen()) {
        QString output;
        EXPECT_TRUE(ScreenFit::runOnSmallScreen(&output)) << output.toStdString();
        return;
    }
    Cash::TLoginForm& l = Cash::LoginForm();
    ASSERT_TRUE(l.FormShow());
    l.show();
    look(&l, QStringLiteral("登录"));
    // The option string is 31 zeros, the flag and 18 zeros, 50 characters in all, so the two
    // passes differ in position 32 alone.
    for (bool maximised : {false, true}) {
        // Option 32: the checkout window opens maximised.
        Settings::write(db(), QStringLiteral("系统设置"),
                        QString(31, QLatin1Char('0')) + (maximised ? "1" : "0") + QString(18, QLatin1Char('0')));
        // The option is written before this and the login comes after it, so the new login starts
        // under the new value. The checkout window is fetched again in each pass for the same
        // reason.
        destroyWindows();
        // Logged out long ago: the guard against a second login lets this one in.
        db().exec("update 员工资料表 set 上线时间='2020-01-01 08:00:00'");
        msg->clear();
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123"))) << msg->texts().join('|').toStdString();
        Cash::Tform1& main = Cash::CheckoutForm();
        const QString how = maximised ? QStringLiteral("最大化") : QStringLiteral("收银台");
        look(&main, how);

        // Openers that need the checkout window hold it by reference, so the list must not outlive
        // this pass.
        const QList<std::pair<const char*, std::function<QWidget*()>>> windows = {
            {"选择商品", [&main] {
                 main.RzButtonEdit2AltBtnClick();
                 return static_cast<QWidget*>(&Cash::PickerForm());
             }},
            {"结帐", [] {
                 Cash::PriceForm().open();
                 return static_cast<QWidget*>(&Cash::PriceForm());
             }},
            {"选择客户", [] {
                 Cash::TSelectKeHuForm& f = Cash::KehuForm();
                 f.show();
                 f.FormShow();
                 return static_cast<QWidget*>(&f);
             }},
            {"新增客户", [] {
                 Cash::TQRV_KehuADD& f = Cash::KehuAddForm();
                 f.show();
                 return static_cast<QWidget*>(&f);
             }},
            {"取单", [&main] {
                 Cash::RzBitBtn10Click(main);
                 return static_cast<QWidget*>(&Cash::ReadGuaDanForm());
             }},
            {"锁屏", [] {
                 Cash::Tjiesuo& f = Cash::JiesuoForm();
                 f.show();
                 return static_cast<QWidget*>(&f);
             }},
        };
        for (const auto& [what, open] : windows) {
            QWidget* w = open();
            // Gives places such as 最大化/取单, which tell the pass and the window.
            look(w, how + QLatin1Char('/') + QString::fromUtf8(what));
            w->hide();
        }
    }
    // The one verdict on layout for both passes, with every collected problem in its message.
    EXPECT_TRUE(problems_.isEmpty()) << problemText().toStdString();
}

}  // namespace

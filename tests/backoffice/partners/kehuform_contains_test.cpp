/*
 * Checks that the register's search boxes treat _ and % as ordinary characters, although both are
 * wildcards in SQL LIKE. SetUp() spreads the two characters over names, codes, initials, contacts
 * and phones; each case then fills one box, runs the query and compares the sorted codes.
 */
#include <QComboBox>

#include "backoffice/partners/kehuform.h"
#include "partners_fixture.h"
#include "platform/ui/memtable.h"

namespace {

using namespace Shop;

// The register's "contains" boxes look for a typed _ or % as itself.
class KeHuFormContainsTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        partner("0001", "张三", "客户", 0, 0, {{"助记码", "zs"}, {"联系人", "老张"}, {"联系方式", "138-0000"}});
        partner("0002", "百分%百", "客户", 0, 0, {{"助记码", "bf%b"}, {"联系人", "小_李"}, {"联系方式", "139_1111"}});
        partner("0003", "王_五", "会员", 0, 0, {{"助记码", "w_w"}, {"联系人", "王五"}, {"联系方式", "137%2222"}});
        partner("00_4", "赵六", "批发", 0, 0, {{"助记码", "zl"}});
    }
    TKeHuForm& w = KeHuForm();
    QStringList listed() {
        QStringList codes;
        for (int r = 0; r < w.ADOQuery1->count(); ++r) codes << w.ADOQuery1->value(r, "客户编号").toString();
        codes.sort();
        return codes;
    }
};

TEST_F(KeHuFormContainsTest, UnderscoreAndPercentAreLiteral) {
    w.show();
    // All boxes are emptied before each case, because a leftover text would narrow the next query.
    QComboBox* boxes[] = {w.RzComboBox2, w.RzComboBox7, w.RzComboBox6, w.RzComboBox3, w.RzComboBox1,
                          w.RzComboBox8, w.RzComboBox9, w.RzComboBox10, w.RzComboBox4, w.RzComboBox5};
    const auto name = &TKeHuForm::RzComboBox7, code = &TKeHuForm::RzComboBox2, initials = &TKeHuForm::RzComboBox1,
               contact = &TKeHuForm::RzComboBox9, phone = &TKeHuForm::RzComboBox10;
    struct Case {
        // A pointer to member, so the table can name a box without a window at hand; w.*box
        // resolves it.
        QComboBox* TKeHuForm::*box;
        const char* typed;
        QStringList codes;
    } cases[] = {
        {name, "_", {"0003"}},    {name, "%", {"0002"}},     {name, "王_", {"0003"}},
        {name, "王%", {}},        {name, "张", {"0001"}},    {code, "_", {"00_4"}},
        {code, "00_", {"00_4"}},  {initials, "%", {"0002"}}, {initials, "_", {"0003"}},
        {contact, "_", {"0002"}}, {phone, "%", {"0003"}},    {phone, "_", {"0002"}},
        {phone, "13", {"0001", "0002", "0003"}},
    };
    for (const Case& c : cases) {
        for (QComboBox* b : boxes) setText(b, {});
        setText(w.*c.box, QString::fromUtf8(c.typed));
        w.RzBitBtn1Click();
        EXPECT_EQ(listed(), c.codes) << (w.*c.box)->objectName().toStdString() << " " << c.typed;
    }
}

}  // namespace

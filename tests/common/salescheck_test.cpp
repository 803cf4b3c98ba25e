/*
 * Checks the tests an order passes before it is saved: refusals of the header, notices about
 * prepaid money and discount, and the review of the lines. These are plain functions on form data,
 * so no database or clock is needed. The header and line checks stop at the first refusal, and
 * most cases spoil two neighbouring fields to pin down that order. Warnings gathered before a
 * refusal are still reported along with it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/documents/salescheck.h"

namespace {

using Sales::HeaderRefusal;

// Header values and typed texts travel together because checkHeader needs both: a blank figure can
// be seen only in the text, not in a number.
struct Form {
    Sales::Header header;
    Sales::Typed typed;
};

// Must pass checkHeader as it stands, which the first case confirms; otherwise a later case could
// be refused for a field it never touched.
Form goodForm() {
    Form f;
    f.header.customerName = "张三";
    f.header.note = "送货上门";
    f.header.summary = "三月";
    f.typed = {"2026-03-16", "0", "0", "1", "0"};
    return f;
}

// Each case spoils the field checked and the one checked after it: the earlier refusal shows.
TEST(SalesCheck, HeaderRefusalsComeInOrder) {
    const struct {
        // Takes the form by reference and changes it in place. A space counts as blank, as for the
        // customer name. An impossible date such as February 30 is refused early, while 1899-12-31
        // is a real date and is refused only after the note and summary lengths.
        std::function<void(Form&)> spoil;
        HeaderRefusal expected;
    } cases[] = {
        {[](Form&) {}, HeaderRefusal::None},
        {[](Form& f) { f.header.customerName = " "; f.typed.date = "x"; }, HeaderRefusal::NoCustomer},
        {[](Form& f) { f.typed.date = "2026-02-30"; f.typed.freight = ""; }, HeaderRefusal::BadDate},
        {[](Form& f) { f.typed.freight = " "; f.typed.paid = ""; }, HeaderRefusal::NoFreight},
        {[](Form& f) { f.typed.paid = ""; f.typed.uniformDiscount = ""; }, HeaderRefusal::NoPaid},
        {[](Form& f) { f.typed.uniformDiscount = ""; f.header.note = QString(101, QChar(0x4E2D)); }, HeaderRefusal::NoUniformDiscount},
        {[](Form& f) { f.header.note = QString(101, QChar(0x4E2D)); f.header.summary = QString(201, 'a'); }, HeaderRefusal::NoteTooLong},
        {[](Form& f) { f.header.summary = QString(201, 'a'); f.typed.date = "1899-12-31"; }, HeaderRefusal::SummaryTooLong},
        {[](Form& f) { f.typed.date = "1899-12-31"; f.typed.balance = ""; }, HeaderRefusal::NullDate},
        {[](Form& f) { f.typed.balance = " "; }, HeaderRefusal::NoBalance},
        // 100 Chinese characters are 200 bytes: accepted.
        {[](Form& f) { f.header.note = QString(100, QChar(0x4E2D)); f.header.summary = QString(200, 'a'); }, HeaderRefusal::None},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A fresh form for each case, so that spoiled fields do not pile up.
        Form f = goodForm();
        cases[i].spoil(f);
        EXPECT_EQ(Sales::checkHeader(f.header, f.typed), cases[i].expected) << "case " << i;
    }
}

TEST(SalesCheck, Notices) {
    const struct {
        // The prepaid notice needs a balance strictly above the total: 30 against 50 gives it, 50
        // against 50 does not. A return of -20 gives it too when 10 is held, but with -10 owed the
        // other notice takes its place. 12.34561 and 12.34564 both round to 12.3456 and count as
        // equal.
        double total, discount, balance;
        bool prepaid, owing, discountIsTotal;
    } cases[] = {
        {30, 0, 50, true, false, false},       // prepaid covers the order
        {50, 0, 50, false, false, false},      // exactly the prepaid money: no notice
        {-20, 5, -10, false, true, false},     // a refund to a customer who owes
        {-20, 5, 10, true, false, false},      // a return with prepaid money: the same notice
        {12.34561, 12.34564, 0, false, false, true},  // equal to four decimals
        {12.3456, 12.3457, 0, false, false, false},
    };
    for (const auto& c : cases) {
        Sales::Header h;
        h.total = c.total;
        h.discountAmount = c.discount;
        h.balance = c.balance;
        const Sales::Notices n = Sales::notices(h);
        EXPECT_EQ(n.prepaidCovers, c.prepaid) << c.total << " " << c.balance;
        EXPECT_EQ(n.owingReturn, c.owing) << c.total << " " << c.balance;
        EXPECT_EQ(n.discountIsTotal, c.discountIsTotal) << c.total << " " << c.discount;
    }
}

// A line that passes each required-field check. By default one piece is sold out of ten in stock,
// so a short-stock warning arises only if a test asks for it.
Sales::LineRow fullLine(const QString& code, double price, double cost, double qty = 1, double stock = 10) {
    return {{"商品编号", code}, {"pinming", "品" + code}, {"shuliang", qty},   {"zhekou", 1},
            {"jinjia", cost},   {"danjia", price},       {"shijia", price}, {"yuanjia", price},
            {"pifajia", price}, {"huiyuanjia", price},   {"kcshuliang", stock}};
}

TEST(SalesCheck, EachRequiredFieldInOrder) {
    // The sequence here is the sequence of the checks; moving an entry changes which field is
    // expected to be named.
    const char* fields[] = {"商品编号", "shuliang", "zhekou", "jinjia", "danjia", "shijia", "yuanjia", "pifajia", "huiyuanjia"};
    for (size_t i = 0; i < std::size(fields); ++i) {
        Sales::LineRow l = fullLine("P1", 10, 6);
        // The field checked is blanked with a space and the next one removed, so both forms of
        // missing are covered. The last field has no successor, hence the bound.
        l.insert(fields[i], " ");
        // A later field blank too: the earlier one is named.
        if (i + 1 < std::size(fields)) l.remove(fields[i + 1]);
        const Sales::LineReview r = Sales::checkLines({fullLine("P0", 10, 6), l}, {});
        EXPECT_EQ(r.blankField, fields[i]);
        // Rows count from 0: the complete P0 is row 0 and the spoiled line row 1.
        EXPECT_EQ(r.refusedRow, 1);
    }
}

TEST(SalesCheck, WarningsComeLineByLineUpToTheRefusal) {
    // Price 5 under cost 8 is a loss, and 2 wanted with 1 in stock would be short, but the missing
    // huiyuanjia stops the review before the stock is compared.
    Sales::LineRow refused = fullLine("P3", 5, 8, 2, 1);
    refused.remove("huiyuanjia");
    const QList<Sales::LineRow> lines{fullLine("P1", 5, 8, 20, 3), fullLine("P2", 10, 6, 4, 1), refused,
                                      fullLine("P4", 1, 9)};
    // These option values let both kinds of warning through; the opposite pair further down
    // silences both. P4 would be a loss at 1 against 9, yet it lies after the refusal and adds
    // nothing.
    const Sales::LineReview r = Sales::checkLines(lines, {false, true});
    using K = Sales::LineWarning::Kind;
    ASSERT_EQ(r.warnings.size(), 4);
    EXPECT_EQ(r.warnings[0].kind, K::Loss);
    EXPECT_EQ(r.warnings[0].productCode, "P1");
    EXPECT_EQ(r.warnings[1].kind, K::ShortStock);
    EXPECT_EQ(r.warnings[1].name, "品P1");
    EXPECT_DOUBLE_EQ(r.warnings[1].quantity, 20);
    EXPECT_DOUBLE_EQ(r.warnings[1].stock, 3);
    EXPECT_EQ(r.warnings[2].kind, K::ShortStock);
    EXPECT_EQ(r.warnings[2].productCode, "P2");
    // The refused line still warns of its loss first; its stock is not looked at.
    EXPECT_EQ(r.warnings[3].kind, K::Loss);
    EXPECT_EQ(r.warnings[3].productCode, "P3");
    EXPECT_EQ(r.refusedRow, 2);
    EXPECT_EQ(r.blankField, "huiyuanjia");

    // Without the options no warning; a line without a cost never warns of a loss.
    Sales::LineRow noCost = fullLine("P5", 1, 9);
    // An empty QVariant is a missing cost, not a cost of 0, so the line is refused for it.
    noCost.insert("jinjia", QVariant());
    EXPECT_TRUE(Sales::checkLines({fullLine("P1", 5, 8, 20, 3)}, {true, false}).warnings.isEmpty());
    const Sales::LineReview r2 = Sales::checkLines({noCost}, {false, false});
    EXPECT_TRUE(r2.warnings.isEmpty());
    EXPECT_EQ(r2.blankField, "jinjia");
}

}  // namespace

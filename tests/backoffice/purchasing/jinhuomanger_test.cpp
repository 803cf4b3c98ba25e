// 进货明细 driven as a buyer uses it: the listed orders and their totals, filters and ranges, the
// callers' presets, opening and paging the view, the supplier search and the payment figures.
#include "jinhuomanger_fixture.h"

namespace {

// Opens the list with its default range, the first of the month to today, and checks rows, footers
// and panel against the sums in the fixture. JH005 falls outside the range, JH004 is invalid and
// JH006 is just a reserved number.
TEST_F(JinHuoMangerTest, ShowsThisMonthsOrdersWithTheirTotalsAndThePanel) {
    TJinHuoManger& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 3, 16));
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH002", "JH003"}));
    EXPECT_EQ(logs("查看进货明细"), 1);

    struct Expect {
        const char* number;
        double total, pieces, paid, owed;
    } rows[] = {{"JH001", 36, 14, 20, 16}, {"JH002", 42, 5, 0, 42}, {"JH003", -5, -2, -5, 0}};
    for (const Expect& e : rows) {
        EXPECT_DOUBLE_EQ(cell(w, e.number, "本次总额").toDouble(), e.total) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "件数").toDouble(), e.pieces) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "已付金额").toDouble(), e.paid) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "欠款余额").toDouble(), e.owed) << e.number;
    }
    DataGrid& g = *w.DBGridEh1;
    // Footers add up the listed rows: 本次总额 36 + 42 - 5 = 73, 欠款余额 16 + 42 + 0 = 58, 已付金额 20 + 0 -
    // 5 = 15, 件数 14 + 5 - 2 = 17.
    struct Footer {
        const char* field;
        double sum;
    } footers[] = {{"优惠金额", 1}, {"本次总额", 73}, {"欠款余额", 58}, {"已付金额", 15}, {"运费", 5}, {"件数", 17}};
    for (const Footer& f : footers) EXPECT_DOUBLE_EQ(g.footerValue(g.columnIndex(f.field)).toDouble(), f.sum) << f.field;
    EXPECT_EQ(g.footerText(g.columnIndex("单号")), "合计：");
    EXPECT_EQ(g.caption(g.columnIndex("商名")), "供货单位");
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("商号")));
    EXPECT_TRUE(g.isColumnVisible(g.columnIndex("附加说明")));
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("摘要")));

    EXPECT_EQ(w.PeriodDiscount->text(), "本期优惠金额：1");
    // Equals the footer, so JH002 counts here with 42, its invalid line included. The total over
    // all days takes valid lines and has JH002 at 36.
    EXPECT_EQ(w.PeriodTotal->text(), "73");
    EXPECT_EQ(w.PeriodCount->text(), "本期进货单数：3");
    // Differs from the 已付金额 footer of 15 because it is summed from payment rows by their own date,
    // which brings in the 10 of FK001.
    EXPECT_EQ(w.PeriodPaid->text(), "25");                    // 20 - 5 + 10, dated in March
    EXPECT_EQ(w.PeriodReturns->text(), "本期退货总额：-7");    // JH003 -5 and the invalid JH004's -2
    EXPECT_EQ(w.AllDiscount->text(), "全部优惠金额：1");
    EXPECT_EQ(w.AllCount->text(), "全部进货单数：4");          // valid orders; not JH004, not JH006
    EXPECT_EQ(w.AllTotal->text(), "87");                      // 37 + 36 - 5 + 20 valid lines, - 1
    // All four payments: 20 - 5 + 20 + 10.
    EXPECT_EQ(w.AllPaid->text(), "45");
    // Unlike the figure for the period, this one leaves out the return line of the invalid JH004.
    EXPECT_EQ(w.AllReturns->text(), "全部退货总额：-5");
    // Opening balances 100 - 30; the customer K01's 50 would make it 120.
    EXPECT_EQ(w.AllOpening->text(), "70");                    // suppliers only
}

// With the option on, 已付金额 is summed from the payments that name the order instead of being read
// from its header. The option is set before open(), which already runs the first query.
TEST_F(JinHuoMangerTest, PaidFromPaymentsTakesTheOrdersPaymentRows) {
    Form1().state().opt.OptPaidFromPayments = true;
    TJinHuoManger& w = open();
    EXPECT_DOUBLE_EQ(cell(w, "JH001", "已付金额").toDouble(), 30);  // its own 20 and the settlement's 10
    // The total 36 less the 30 now counted as paid, where the header's figure would leave 16.
    EXPECT_DOUBLE_EQ(cell(w, "JH001", "欠款余额").toDouble(), 6);
    EXPECT_DOUBLE_EQ(cell(w, "JH002", "已付金额").toDouble(), 0);
}

// Each box narrows by its own column: a swap of two boxes would list other orders.
TEST_F(JinHuoMangerTest, EachFilterBoxNarrowsByItsColumn) {
    TJinHuoManger& w = open();
    // Expected numbers are in ascending order because numbers() sorts them. The range stays at
    // March throughout, so JH005 is missing from 已清款 and 分店 although it matches both. Note the
    // different trimming: " 补 " finds 补货, while " 宏达" finds nothing.
    struct Case {
        const char* name;
        std::function<void(TJinHuoManger&)> set;
        QStringList want;
    } cases[] = {
        {"收货仓库", [](TJinHuoManger& w) { w.RzComboBox1->setEditText("分店"); }, {"JH002"}},
        {"经手人", [](TJinHuoManger& w) { w.RzComboBox2->setEditText("小王"); }, {"JH001"}},
        {"both must hold", [](TJinHuoManger& w) { w.RzComboBox1->setEditText("分店"); w.RzComboBox2->setEditText("小王"); }, {}},
        {"供货单位 contains", [](TJinHuoManger& w) { w.RzButtonEdit2->setText("华贸"); }, {"JH002"}},
        {"供货单位 with a leading blank is matched as typed", [](TJinHuoManger& w) { w.RzButtonEdit2->setText(" 宏达"); }, {}},
        {"a blank 供货单位 adds nothing", [](TJinHuoManger& w) { w.RzButtonEdit2->setText("   "); }, {"JH001", "JH002", "JH003"}},
        {"附加说明", [](TJinHuoManger& w) { w.RzComboBox3->setEditText(" 补 "); }, {"JH002"}},
        {"摘要", [](TJinHuoManger& w) { w.RzComboBox4->setEditText("春"); }, {"JH001"}},
        {"单号", [](TJinHuoManger& w) { w.RzComboBox5->setEditText("003"); }, {"JH003"}},
        {"已清款", [](TJinHuoManger& w) { w.RzComboBox6->setCurrentText("已清款"); }, {"JH002"}},
        {"未清款", [](TJinHuoManger& w) { w.RzComboBox6->setCurrentText("未清款"); }, {"JH001", "JH003"}},
        {"not valid: only the invalid", [](TJinHuoManger& w) { w.YouxiaoCheck->setChecked(false); }, {"JH004"}},
    };
    for (const Case& c : cases) {
        // Everything goes back to its neutral state before each case, so the result depends on
        // that case's filter alone.
        for (QComboBox* b : {w.RzComboBox1, w.RzComboBox2, w.RzComboBox3, w.RzComboBox4, w.RzComboBox5}) b->setEditText({});
        w.RzButtonEdit2->clear();
        w.RzComboBox6->setCurrentText("全部");
        w.YouxiaoCheck->setChecked(true);
        c.set(w);
        w.SpeedButton1Click();
        EXPECT_EQ(numbers(w), c.want) << c.name;
    }
    // Enter in a box runs the query.
    w.YouxiaoCheck->setChecked(true);
    w.RzComboBox5->setEditText("JH002");
    // The key goes to the combo's line edit, the widget that has the text cursor when a user types
    // in the box.
    QTest::keyClick(w.RzComboBox5->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(numbers(w), QStringList{"JH002"});
}

// Each button sets both dates, clears the text filters and runs the query itself. 全部 is the
// exception that keeps the supplier, so it lists the two orders of 新华贸易 and not all of them.
TEST_F(JinHuoMangerTest, RangeButtonsSetTheDaysAndClearTheTextFilters) {
    TJinHuoManger& w = open();
    // 今天 expects no rows even though JH006 has today's date, since a reserved number is not
    // listed. 上月 must end on the 28th, the last day of February 2026.
    struct Case {
        const char* name;
        void (TJinHuoManger::*button)();
        QDate from, to;
        QStringList want;
        bool keepsSupplier;
    } cases[] = {
        {"今天", &TJinHuoManger::ToolButton12Click, {2026, 3, 16}, {2026, 3, 16}, {}, false},
        {"本月", &TJinHuoManger::ToolButton13Click, {2026, 3, 1}, {2026, 3, 16}, {"JH001", "JH002", "JH003"}, false},
        {"上月", &TJinHuoManger::ToolButton17Click, {2026, 2, 1}, {2026, 2, 28}, {"JH005"}, false},
        {"今年", &TJinHuoManger::ToolButton18Click, {2026, 1, 1}, {2026, 3, 16}, {"JH001", "JH002", "JH003", "JH005"}, false},
        {"全部", &TJinHuoManger::ToolButton19Click, {2001, 1, 1}, {2079, 1, 1}, {"JH002", "JH005"}, true},
    };
    for (const Case& c : cases) {
        // The boxes are filled again in every pass; left empty by the previous button, they could
        // not show that this one clears them.
        w.RzButtonEdit2->setText("新华");
        w.RzComboBox4->setEditText("春季");
        w.RzComboBox1->setEditText("");
        (w.*c.button)();
        EXPECT_EQ(w.RzDateTimeEdit1->date(), c.from) << c.name;
        EXPECT_EQ(w.RzDateTimeEdit2->date(), c.to) << c.name;
        EXPECT_EQ(w.RzComboBox4->currentText(), "") << c.name;
        EXPECT_EQ(w.RzButtonEdit2->text(), c.keepsSupplier ? "新华" : "") << c.name;
        EXPECT_EQ(numbers(w), c.want) << c.name;
    }
    // In January 上月 is December of last year.
    Clock::setNow(QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
    // Going back one month from January has to change the year as well and end on the 31st.
    w.ToolButton17Click();
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2025, 12, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2025, 12, 31));
}

// Opens the list by arguments alone: the values go into the boxes of those names, then the methods
// given by name are called. "run" has to come before "then", because FlatButton1Click opens the
// current row of the list that SpeedButton1Click has just filled.
TEST_F(JinHuoMangerTest, TheSettlementsArgumentsListJustThatOrderAndOpenItUnseen) {
    const QString empty;
    // The wide range is needed to reach JH005 of February, and the blank values keep the other
    // filters from hiding it.
    ASSERT_TRUE(WindowRegistry::open("TJinHuoManger", {{"RzDateTimeEdit1", "2001-01-01"}, {"RzDateTimeEdit2", "2079-01-01"},
                                                       {"RzComboBox1", empty}, {"RzComboBox2", empty},
                                                       {"RzButtonEdit2", empty}, {"RzComboBox3", empty},
                                                       {"RzComboBox4", empty}, {"RzComboBox5", "JH005"},
                                                       {"hidden", true}, {"run", "SpeedButton1Click"},
                                                       {"then", "FlatButton1Click"}}));
    TJinHuoManger& w = JinHuoManger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(numbers(w), QStringList{"JH005"});
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), "JH005");
    EXPECT_EQ(logs("查看进货明细"), 0);  // never shown
}

// The main window's entry opens the list with 未清款 already chosen. JH002 and JH005 are settled and
// drop out; the other entry then shows that a missing right stops the window.
TEST_F(JinHuoMangerTest, TheMainWindowsUnsettledListShowsOpenOrdersOfEveryDay) {
    ASSERT_TRUE(Commands::runEntry("ListView1", "未清款进货单列表"));
    TJinHuoManger& w = JinHuoManger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzComboBox6->currentText(), "未清款");
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH003"}));
    // Clearing the character at index 1 of the rights string is enough to make the entry refuse:
    // runEntry returns false and the user is told why.
    Form1().state().UserRights[1] = '0';
    msg->clear();
    EXPECT_FALSE(Commands::runEntry("JinhuoList1", "进货明细"));
    EXPECT_TRUE(msg->saw("您没有权限!"));
}

// The list hands the view the order number together with two functions, one to move its cursor and
// one to read the number there. The view can so page through the orders while the list keeps the
// position.
TEST_F(JinHuoMangerTest, OpensTheCurrentRowInTheViewAndPagesThroughTheList) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return);
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), "JH001");

    // The view's 上页/下页 move the list's cursor and read the number it stands on.
    const auto move = viewed[0].value("moveList").value<std::function<bool(int)>>();
    const auto number = viewed[0].value("listNumber").value<std::function<QString()>>();
    // A value missing from the arguments would come out as an empty std::function, and calling
    // that throws, so the test stops here first.
    ASSERT_TRUE(move && number);
    // Expected numbers are read from the grid by row, which keeps the test free of any assumption
    // about the sort order.
    auto at = [&](int r) { return w.DBGridEh1->value(r, w.DBGridEh1->columnIndex("单号")).toString(); };
    w.DBGridEh1->setCurrentRow(0);
    EXPECT_FALSE(move(-1));  // before the first row: stays
    EXPECT_EQ(number(), at(0));
    // Three orders are listed, so two steps from row 0 reach the last one, row 2, and the third
    // step must fail.
    EXPECT_TRUE(move(1));
    EXPECT_TRUE(move(1));
    EXPECT_EQ(number(), at(2));
    EXPECT_FALSE(move(1));  // past the last: stays
    EXPECT_EQ(w.DBGridEh1->currentRow(), 2);

    // Paging by name does the same and opens the row it stands on.
    viewed.clear();
    // The cursor stands on row 2 from the steps above; -1 takes it to row 1, and that order is
    // opened.
    WindowRegistry::open("TJinHuoManger", {{"move", -1}});
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), at(1));

    // An empty list opens nothing.
    w.RzComboBox5->setEditText("没有这张单");
    w.SpeedButton1Click();
    viewed.clear();
    w.FlatButton1Click();
    EXPECT_TRUE(viewed.isEmpty());
}

// Walks through the search panel: with an empty box it offers the suppliers, with text any
// matching partner. Choosing a row closes the panel, fills the box and runs the list;
// SearchAllClick empties the box and offers the suppliers again.
TEST_F(JinHuoMangerTest, TheSupplierSearchFillsTheSupplierBoxAndRunsTheList) {
    TJinHuoManger& w = open();
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < w.DBGridEh2->rowCount(); ++r) out << w.DBGridEh2->value(r, w.DBGridEh2->columnIndex("客户名称")).toString();
        return out;
    };
    w.RzButtonEdit2ButtonClick();  // nothing typed: the suppliers
    // isVisibleTo() asks whether the panel would show within its window, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(w.SearchPanel->isVisibleTo(&w));
    EXPECT_EQ(names(), (QStringList{"宏达批发", "新华贸易"}));
    w.RzButtonEdit2->setText("宏达");
    QTest::keyClick(w.RzButtonEdit2, Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"宏达批发", "城东便利店"}));  // any partner: the customer's remark names it
    EXPECT_EQ(w.DBGridEh2->caption(w.DBGridEh2->columnIndex("客户名称")), "单位名称");
    // Row 0 is 宏达批发. Enter takes its full name into the box in place of the typed 宏达, and the
    // query that follows lists that supplier's two valid orders.
    w.DBGridEh2->setCurrentRow(0);
    QTest::keyClick(w.DBGridEh2->view(), Qt::Key_Return);
    EXPECT_FALSE(w.SearchPanel->isVisibleTo(&w));
    EXPECT_EQ(w.RzButtonEdit2->text(), "宏达批发");
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH003"}));

    w.RzButtonEdit2ButtonClick();
    w.SearchAllClick();
    EXPECT_EQ(w.RzButtonEdit2->text(), "");
    EXPECT_EQ(names(), (QStringList{"宏达批发", "新华贸易"}));
    QVariantMap added;
    WindowRegistry::add("TKehu_ADD", [&](const QVariantMap& a) { added = a; });
    w.SearchNewClick();
    // The new partner form is given its kind in advance, since it is opened from a search for
    // suppliers.
    EXPECT_EQ(added.value("FlatComboBox8").toString(), "供应商");
}

// A search the database refuses says so in the list's words and leaves the panel and the typed
// name as they were.
TEST_F(JinHuoMangerTest, AFailedSupplierSearchIsToldAndShowsNoPanel) {
    TJinHuoManger& w = open();
    w.RzButtonEdit2->setText("宏达");
    // The table is dropped after the list has opened, so the search is the step that fails and not
    // the opening.
    db().exec("DROP TABLE 客户表");
    msg->clear();
    w.RzButtonEdit2ButtonClick();
    ASSERT_EQ(msg->texts().size(), 1);
    // Compares just the list's own sentence; whatever follows the line break is left open.
    EXPECT_TRUE(msg->texts().first().startsWith("查找供应商出错。\n"));
    EXPECT_FALSE(w.SearchPanel->isVisibleTo(&w));
    EXPECT_EQ(w.RzButtonEdit2->text(), "宏达");
}

// A click on a payment figure or on its caption opens the rows it is summed from, with the
// figure's name as title and as log text.
TEST_F(JinHuoMangerTest, PaymentLabelsShowThePaymentsBehindTheirFigures) {
    TJinHuoManger& w = open();
    click(w.PeriodPaid);
    TShowSQLTable& r = ShowSQLTable();
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(r.RzPanel1->text(), "本期付款总额");
    // The payments dated in March: JH001, JH003 and FK001, which add up to the 25 on the label.
    // The February payment of JH005 joins them under 全部付款总额.
    EXPECT_EQ(r.ADOQuery1->count(), 3);
    EXPECT_EQ(r.ADOQuery1->value(0, "单号").toString(), "JH001");  // by date
    EXPECT_EQ(r.ADOQuery1->value(2, "单号").toString(), "FK001");
    EXPECT_EQ(r.ADOQuery1->value(0, "供货单位").toString(), "宏达批发");
    EXPECT_EQ(logs("本期付款总额"), 1);
    click(w.AllPaidCaption);
    EXPECT_EQ(r.RzPanel1->text(), "全部付款总额");
    EXPECT_EQ(r.ADOQuery1->count(), 4);
    EXPECT_EQ(logs("全部付款总额"), 1);
}

// The settlement gets code and name from the selected row. Panel1 carries the name with a leading
// blank, Label12 without it.
TEST_F(JinHuoMangerTest, HandsTheSelectedSupplierToTheSettlement) {
    QVariantMap settlement;
    WindowRegistry::add("TGongyingJZ", [&](const QVariantMap& a) { settlement = a; });
    TJinHuoManger& w = open();
    select(w, "JH002");
    w.FlatButton3Click();
    EXPECT_EQ(settlement.value("Panel1").toString(), " 新华贸易");
    EXPECT_EQ(settlement.value("Label15").toString(), "G02");
    EXPECT_EQ(settlement.value("Label12").toString(), "新华贸易");
}

TEST_F(JinHuoMangerTest, PreviewsTheGridAndKeepsItsLayout) {
    TJinHuoManger& w = open();
    QString title;
    // The hook receives the print options, so the title can be checked. It must be cleared after
    // the click, because it holds a reference to the local title and would outlive it.
    DataGrid::setPreviewHook([&](DataGrid&, const DataGrid::PrintOptions& o) { title = o.title; });
    w.ToolButton8Click();
    DataGrid::setPreviewHook({});
    EXPECT_EQ(title, "进 货 单 明 细 表");

    // Columns hidden by the list stay hidden over later queries; the user's layout comes back.
    w.SpeedButton1Click();
    // Asks the table view itself, to see that the column is really hidden on screen after a second
    // query.
    QTableView* v = w.DBGridEh1->view();
    EXPECT_TRUE(v->isColumnHidden(w.DBGridEh1->columnIndex("商号")));
    // Both columns are switched to the opposite of their defaults, so the layout found later
    // cannot be the default one.
    w.DBGridEh1->setColumnVisible(w.DBGridEh1->columnIndex("附加说明"), false);
    w.DBGridEh1->setColumnVisible(w.DBGridEh1->columnIndex("摘要"), true);
    w.close();
    // The window has to be destroyed, not just closed; a window still alive would show the layout
    // without having loaded it.
    destroyWindows();
    TJinHuoManger& again = open();
    QTableView* v2 = again.DBGridEh1->view();
    EXPECT_TRUE(v2->isColumnHidden(again.DBGridEh1->columnIndex("附加说明")));
    EXPECT_FALSE(v2->isColumnHidden(again.DBGridEh1->columnIndex("摘要")));
    EXPECT_TRUE(v2->isColumnHidden(again.DBGridEh1->columnIndex("商号")));
}
}  // namespace

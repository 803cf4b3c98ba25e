/*
 * Keeps the program's yes/no settings as one text of "0" and "1" characters and converts between
 * it and the flags of Options. A single table pairs each live position with its flag, and both
 * directions walk that table, so reading and writing cannot disagree about a position. Saving
 * packs the flags, writes the settings row and then refreshes the copy in MainState.
 */
#include "backoffice/core/options.h"

#include "common/db.h"

// The position, not the number in the caption, decides which character is meant: position 15
// carries the caption "14." and position 17 carries "30.".
const QList<OptionPosition>& optionPositions() {
    static const QList<OptionPosition> list = {
        {1, &Options::OptDailyDocNumbers, "1.所有单号生成时加上短日期格式 "},
        {2, &Options::OptNoGridHints, "2.关闭鼠标在列表的浮动帮助信息"},
        {4, &Options::OptHideZeroStock, "4.销售时库存数量小于1的商品不显示"},
        {5, &Options::OptBarcodeQtyMode, "5.条码录入第二次输入的为商品数量"},
        {6, &Options::OptPaidFromPayments, "6.已付金额根据付款记录自动计算(适合无预存)"},
        {7, &Options::OptSpecialPriceTiers, "7.特价商品价格允许调用批发价、会员价"},
        {8, &Options::OptPosEditPrices, "8.收银台允许直接更改实价、数量、折扣"},
        {9, &Options::OptPosColumnArrows, "9.收银台显示自定义箭头(控制是否显示某列)"},
        {10, &Options::OptBarcodeTruncate8, "10.条码录入时截断保留前面8位"},
        {12, &Options::OptQtyWarning, "12.销售单选择商品数量过少时弹出提示"},
        {15, &Options::OptPurchasePriceFormula, "14.进货单的销售单价,批发价,会员价自动按照公式计算"},
        {16, &Options::OptDrawerAfterReceipt, "16.打印小票后打自动开钱箱"},
        {17, &Options::OptPurchaseKeepsPrices, "30.进货单不同步更改商品资料的售价"},
        {18, &Options::OptAutoPrint, "27.启动自动打印功能(保存单据时，自动打印)"},
        {19, &Options::OptDefaultPrinter, "28.使用默认打印机打印小票和单据"},
        {20, &Options::OptPosNoPrinting, "29.收银台不需要打印功能"},
        {22, &Options::OptLastDealPrice, "17.销售单实收价自动调用上次的交易价格"},
        {23, &Options::OptAutoUpdate, "16.启动软件后检查最新版本并自动下载"},
        {24, &Options::OptTrayIcon, "13.最小化时在任务栏添加小图标"},
        {25, &Options::OptAllProductNames, "18.新建商品的品名全部下拉出来显示"},
        {26, &Options::OptShowAllVariants, "19.新建进货单添加商品时自动显示该商品的全部颜色尺码"},
        {30, &Options::OptPosPriceTiers, "20.收银台可以使用批发价,会员价(不选中则禁用)"},
        {32, &Options::OptStartMaximised, "21.软件启动后界面最大化显示"},
        {35, &Options::OptRoundTotal, "22.新建销售单自动修改优惠金额来让本次总额取整数"},
        {36, &Options::OptShowReminders, "启动软件时弹出本窗口"},
        {38, &Options::OptNoLossWarning, "11.不显示销售时的亏本提醒"},
        {40, &Options::OptAskPrinter, "23.打印时弹出选择打印机选择框"},
        {41, &Options::OptFourDecimals, "15.单据合计精确到4位即0.0000(可避免总额出现小数点)"},
        {42, &Options::OptBatchCost, "3.商品成本按不同批次进价计算(新录生效)"},
        {43, &Options::OptHideColourSize, "24.隐藏商品资料的颜色尺码列"},
        {44, &Options::OptHideBatch, "25.隐藏商品资料的批次列"},
        {45, &Options::OptPosHideProductPanel, "26.隐藏收银台界面右侧的商品栏"},
    };
    return list;
}

// A position outside the text counts as off, so a short text is accepted: with "101" position 3
// gives true and position 4 gives false.
bool optionAt(const QString& optionString, int pos) {
    return pos >= 1 && pos <= optionString.size() && optionString.at(pos - 1) == QLatin1Char('1');
}

void Loadsysformset(const QString& optionString, Options& opt) {
    for (const OptionPosition& p : optionPositions()) {
        if (p.pos == 32) continue;  // set at login; takes effect at the next login only
        opt.*(p.flag) = optionAt(optionString, p.pos);
    }
}

// Starts from 51 zeros, so positions that are neither retired nor in the table, such as 39 or 46
// to 51, stay "0". Unlike loading, this writes position 32 too.
QString optionText(const Options& boxes) {
    QString text(51, QLatin1Char('0'));
    for (int retired : {3, 11, 13, 14, 21, 27, 28, 29, 31, 33, 34, 37}) text[retired - 1] = QLatin1Char('1');
    for (const OptionPosition& p : optionPositions())
        text[p.pos - 1] = boxes.*(p.flag) ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// Leaves the flags held in state alone; they follow only when Loadsysformset is run on the new
// text.
void Savesysformset(const Db& db, MainState& state, const Options& boxes) {
    const QString text = optionText(boxes);
    db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=:str1 where 类别='系统设置' "), {{QStringLiteral(":str1"), text}});
    // Set after the statement, so an exception from exec leaves OptionString at the old text.
    state.OptionString = text;
}

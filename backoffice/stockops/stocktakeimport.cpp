/*
 * Turns a counting terminal's text lines into entries, all or nothing: the first quantity that
 * cannot be read empties the result and returns a refusal instead.
 */
#include "backoffice/stockops/stocktakeimport.h"

#include "platform/numberinput.h"

namespace StockTakeImport {

File read(const QStringList& lines) {
    File f;
    // 盘点数 is a currency column.
    constexpr NumberInput::Range range = NumberInput::kMoney;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        const int tab = int(l.indexOf(QLatin1Char('\t')));
        // The index is -1 without a TAB and 0 with an empty code. Skipped lines still count in i,
        // so lineNo matches the file.
        if (tab <= 0) continue;
        Entry e{i + 1, l.left(tab), std::nullopt};
        const QString quantity = l.mid(tab + 1);
        const NumberInput::Reading r = NumberInput::parse(quantity, range);
        // An empty quantity leaves counted unset, which stays distinct from a given 0.
        if (r.ok()) {
            e.counted = r.value;
        } else if (r.status != NumberInput::Status::Empty) {
            f.entries.clear();
            f.refusal = QStringLiteral("盘点机数据文件第%1行的数量“%2”").arg(e.lineNo).arg(quantity.trimmed()) +
                        NumberInput::refusalText(r, range) + QStringLiteral("文件没有导入。");
            return f;
        }
        f.entries << e;
    }
    return f;
}

}  // namespace StockTakeImport

/*
 * Reshapes order lines held in memory, with no database or window involved. Scanned text becomes
 * code and quantity pairs, and sales lines become purchase lines. The two conversions share no
 * state and check no values, so a quantity stays text here.
 */
#include "backoffice/sales/salesimport.h"

namespace SalesImport {

QList<Pair> parse(const QStringList& fileLines, QChar separator) {
    QList<Pair> out;
    for (int i = 0; i < fileLines.size(); ++i) {
        const QString line = fileLines.at(i);
        if (line.trimmed().isEmpty()) continue;
        Pair p;
        // Blank lines still count, so the number matches the position in the file.
        p.lineNo = i + 1;
        // The first separator splits: with a comma, “A1，2，3” gives the code “A1” and the quantity
        // “2，3”.
        const int at = line.indexOf(separator);
        p.code = (at < 0 ? line : line.left(at)).trimmed();
        if (at >= 0) p.quantity = line.mid(at + 1).trimmed();
        out << p;
    }
    return out;
}

QVariantList purchaseLines(const QList<QVariantMap>& salesLines) {
    static const char* same[] = {"商品编号", "pinming", "guige",  "tiaoma", "danwei", "jinjia",  "danjia",
                                 "pifajia",  "huiyuanjia", "leibie", "zjma", "pinpai", "SPbeizhu", "yanse",
                                 "chima",    "pici",    "fzdanwei", "fzxishu"};
    QVariantList out;
    for (const QVariantMap& s : salesLines) {
        QVariantMap p;
        for (const char* f : same) p.insert(QString::fromUtf8(f), s.value(QString::fromUtf8(f)));
        p.insert(QStringLiteral("shuliang"), s.value(QStringLiteral("shuliang")));
        p.insert(QStringLiteral("shijia"), s.value(QStringLiteral("jinjia")));  // bought again at cost
        p.insert(QStringLiteral("beizhu"), QString());
        p.insert(QStringLiteral("beizhu2"), QString());
        p.insert(QStringLiteral("gybianhao"), QStringLiteral("0"));
        out << p;
    }
    return out;
}

}  // namespace SalesImport

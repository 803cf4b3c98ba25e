/*
 * Gives the money windows short helpers over the main form's state, the value lists of the
 * database and the report engine. The user, the rights and the numbering settings are read from
 * Form1 at the time of the call, so a change there shows at the next call. previewLines builds its
 * whole report in memory, with no template file.
 */
#include "backoffice/finance/financeui.h"

#include <QComboBox>
#include <QDate>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/ui/windowfit.h"
#include "common/listvalues.h"
#include "platform/ui/report.h"

namespace FinanceUi {

QStringList pickList(const QString& category) {
    QStringList out;
    try {
        out = ListValues::texts(Db::main(), category);
    } catch (const DbError&) {
    }
    return out;
}

void fillFirst(QComboBox* box, const QString& category) {
    const QStringList l = pickList(category);
    fill(box, l, l.isEmpty() ? QString() : l.first());
}

DocNumberUser numberUser() { return Form1().state().numberUser(); }

void showRestored(QWidget* w) { WindowFit::showRestored(w); }

void previewLines(QWidget* parent, const QString& title, int titleSize, const QStringList& lines) {
    Report::Template t;
    t.font.family = QStringLiteral("Noto Sans CJK SC");
    t.font.size = 10;
    // The printable width; both bands use it, so the caption is centred between the margins.
    const double width = t.pageSize.width() - t.margins.left() - t.margins.right();
    Report::Band head;
    head.kind = Report::BandKind::Title;
    head.height = 14;
    Report::Object caption;
    caption.rect = QRectF(0, 0, width, 12);
    caption.text = title;
    caption.font.family = QStringLiteral("黑体");
    caption.font.size = titleSize;
    caption.align = Qt::AlignCenter;
    head.objects.push_back(caption);
    Report::Band data;
    data.kind = Report::BandKind::Data;
    data.height = 6;
    Report::Object line;
    line.rect = QRectF(0, 0, width, 6);
    // The field name 行 must match the key the rows are given below; the data band is printed once
    // per row.
    line.text = QStringLiteral("[SalesMainDB.\"行\"]");
    line.font = t.font;
    line.wrap = false;
    data.objects.push_back(line);
    t.bands = {head, data};
    QList<QVariantMap> rows;
    for (const QString& l : lines) rows.append({{QStringLiteral("行"), l}});
    Report::Document doc(t);
    doc.setRows(rows);
    doc.preview(parent, title);
}

QString user() { return Form1().state().CurrentUser; }
bool hasRight(int n) { return Form1().state().hasRight(n); }
// An invalid date gives an empty string.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace FinanceUi

// Built-in layouts: used when a document kind's template file is missing or faulty.
#include <QHash>
#include <QMutex>

#include "platform/ui/report.h"

namespace Report {
namespace {

// Sales and purchase orders share one layout: line fields of the entry windows, values by
// variable name; the words and variables that differ are filled in.
const char* kOrderXml = R"(<report name="%1" dataset="SalesMainDB">
  <page paper="A4" left="12" top="10" right="12" bottom="10"/>
  <band type="title" height="26">
    <text left="0" top="0" width="186" height="10" size="16" bold="yes" align="center">[公司名称]%1</text>
    <text left="0" top="11" width="62" height="6">单号：[单号]</text>
    <text left="62" top="11" width="62" height="6">日期：[日期]</text>
    <text left="124" top="11" width="62" height="6">仓库：[%2]</text>
    <text left="0" top="17" width="62" height="6">%3：[%4]</text>
    <text left="62" top="17" width="62" height="6">电话：[%5]</text>
    <text left="124" top="17" width="62" height="6">%6：[%6]</text>
  </band>
  <band type="header" height="7">
    <text left="0" top="0" width="12" height="7" frame="all" align="center" bold="yes">序号</text>
    <text left="12" top="0" width="28" height="7" frame="all" align="center" bold="yes">商品编号</text>
    <text left="40" top="0" width="46" height="7" frame="all" align="center" bold="yes">品名</text>
    <text left="86" top="0" width="26" height="7" frame="all" align="center" bold="yes">规格</text>
    <text left="112" top="0" width="12" height="7" frame="all" align="center" bold="yes">单位</text>
    <text left="124" top="0" width="18" height="7" frame="all" align="center" bold="yes">数量</text>
    <text left="142" top="0" width="20" height="7" frame="all" align="center" bold="yes">%7</text>
    <text left="162" top="0" width="24" height="7" frame="all" align="center" bold="yes">金额</text>
  </band>
  <band type="data" height="7">
    <text left="0" top="0" width="12" height="7" frame="all" align="center">[Line#]</text>
    <text left="12" top="0" width="28" height="7" frame="all" wrap="no">[SalesMainDB."商品编号"]</text>
    <text left="40" top="0" width="46" height="7" frame="all" wrap="no">[SalesMainDB."pinming"]</text>
    <text left="86" top="0" width="26" height="7" frame="all" wrap="no">[SalesMainDB."guige"]</text>
    <text left="112" top="0" width="12" height="7" frame="all" align="center">[SalesMainDB."danwei"]</text>
    <text left="124" top="0" width="18" height="7" frame="all" align="right">[SalesMainDB."shuliang"|0.##]</text>
    <text left="142" top="0" width="20" height="7" frame="all" align="right">[SalesMainDB."shijia"|0.00]</text>
    <text left="162" top="0" width="24" height="7" frame="all" align="right">[SalesMainDB."xiaoji"|0.00]</text>
  </band>
  <band type="summary" height="20">
    <text left="0" top="0" width="124" height="7" frame="all">合计金额（大写）：[大写金额]</text>
    <text left="124" top="0" width="62" height="7" frame="all" align="right">本次总额：[本次总额]</text>
    <text left="0" top="8" width="62" height="6">优惠金额：[优惠金额]</text>
    <text left="62" top="8" width="62" height="6">已付金额：[已付金额]</text>
    <text left="124" top="8" width="62" height="6">%8：[%9]</text>
    <text left="0" top="14" width="124" height="6">备注：[附加说明]</text>
    <text left="124" top="14" width="62" height="6">操作员：[操作员]</text>
  </band>
  <band type="footer" height="8">
    <text left="0" top="1" width="124" height="6" size="8">[公司地址]  [公司电话]</text>
    <text left="124" top="1" width="62" height="6" size="8" align="right">第[Page]页 共[TotalPages]页</text>
  </band>
</report>
)";

// Fills %1 to %9 in parameter order. The single arg call with nine strings replaces them in one
// pass, so a percent sign inside a value is not taken for a marker. The staff word serves as both
// label and variable name, and balance may carry a format after a bar, as in 欠款余额|0.00. The
// strings go into the XML unescaped, so they must not contain markup characters.
QByteArray orderXml(const QString& name, const QString& warehouse, const QString& partnerLabel, const QString& partner,
                    const QString& phone, const QString& staff, const QString& priceLabel, const QString& balanceLabel,
                    const QString& balance) {
    return QString::fromUtf8(kOrderXml)
        .arg(name, warehouse, partnerLabel, partner, phone, staff, priceLabel, balanceLabel, balance)
        .toUtf8();
}

// lock guards builders once registry() has handed the object out.
struct Registry {
    QMutex lock;
    QHash<QString, LayoutBuilder> builders;
};

// The lambda owns a copy of the XML and parses it on each call, so a faulty text shows up only
// when the layout is requested, and then as the generic layout. The field list matters only for
// that fallback.
LayoutBuilder fromXml(const QByteArray& xml) {
    return [xml](const QStringList& fields) {
        auto t = parseTemplate(xml);
        return t ? *t : genericLayout(fields);
    };
}

// Created on first use; the language guarantees that the initializer runs once even with several
// threads, so the entries are inserted without the lock. The object is not deleted, which keeps it
// usable while other statics are being destroyed.
Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry;
        reg->builders.insert(QStringLiteral("销售单格式"),
                             fromXml(orderXml(QStringLiteral("销售单"), QStringLiteral("发货仓库"), QStringLiteral("客户"),
                                              QStringLiteral("客户名称"), QStringLiteral("联系方式"), QStringLiteral("业务员"),
                                              QStringLiteral("单价"), QStringLiteral("欠款余额"),
                                              QStringLiteral("欠款余额|0.00"))));
        reg->builders.insert(QStringLiteral("进货单格式"),
                             fromXml(orderXml(QStringLiteral("进货单"), QStringLiteral("收货仓库"), QStringLiteral("供应商"),
                                              QStringLiteral("商名"), QStringLiteral("供应商联系方式"), QStringLiteral("采购员"),
                                              QStringLiteral("进价"), QStringLiteral("往来余额"), QStringLiteral("往来余额"))));
        return reg;
    }();
    return *r;
}

// Alignment, wrapping and frame keep the defaults of Object; callers adjust them on the returned
// copy before adding it to a band.
Object text(double left, double top, double width, double height, const QString& s, const Font& font) {
    Object o;
    o.kind = ObjectKind::Text;
    o.rect = QRectF(left, top, width, height);
    o.text = s;
    o.font = font;
    return o;
}

}  // namespace

// Registering a kind again replaces its builder, including the two entries that registry() starts
// with.
void registerBuiltinLayout(const QString& kind, LayoutBuilder builder) {
    Registry& r = registry();
    QMutexLocker l(&r.lock);
    r.builders.insert(kind, std::move(builder));
}

void registerBuiltinLayout(const QString& kind, const QByteArray& xml) { registerBuiltinLayout(kind, fromXml(xml)); }

Template builtinLayout(const QString& kind, const QStringList& datasetFields) {
    LayoutBuilder b;
    {
        Registry& r = registry();
        QMutexLocker l(&r.lock);
        // The builder is copied out and called after the lock is released. QMutex is not
        // recursive, so a builder that registered a layout itself would otherwise deadlock, and a
        // slow one would hold up other threads.
        b = r.builders.value(kind);
    }
    // An unregistered kind yields an empty builder and gets the generic layout.
    Template t = b ? b(datasetFields) : genericLayout(datasetFields);
    // genericLayout sets no name, so the kind fills in; a name from the XML is kept.
    if (t.name.isEmpty()) t.name = kind;
    return t;
}

// A plain document: company and number on top, one column per dataset field, page numbers below.
Template genericLayout(const QStringList& datasetFields) {
    Template t;
    t.font.family = QStringLiteral("Noto Sans CJK SC");
    t.margins = QMarginsF(10, 10, 10, 10);

    QStringList fields;
    for (const QString& f : datasetFields)
        if (f.compare(u"id", Qt::CaseInsensitive) != 0) fields << f;
    // More columns than fit readably on a portrait page turn it sideways; the rest are left out.
    constexpr int kPortraitColumns = 8, kMaxColumns = 14;
    // The page is turned before the list is cut and before the usable width is computed. Eight
    // fields stay upright, nine go sideways, and of twenty the first fourteen remain.
    if (fields.size() > kPortraitColumns) t.pageSize = QSizeF(297, 210);
    if (fields.size() > kMaxColumns) fields = fields.mid(0, kMaxColumns);
    // The width between the margins: 297 - 10 - 10 = 277 on the turned page, so fourteen columns
    // get about 19.8 mm each.
    const double full = t.pageSize.width() - t.margins.left() - t.margins.right();

    // The variants are copies, so t.font stays the plain base font for the remaining texts.
    Font big = t.font;
    big.size = 16;
    big.bold = true;
    Font bold = t.font;
    bold.bold = true;
    Font small = t.font;
    small.size = 8;

    // Filled by position as kind, height and objects, so this and the bands below depend on the
    // member order of Band.
    Band title{BandKind::Title, 20, {}};
    Object head = text(0, 0, full, 10, QStringLiteral("[公司名称]"), big);
    head.align = Qt::AlignCenter;
    title.objects.push_back(head);
    title.objects.push_back(text(0, 12, full / 2, 6, QStringLiteral("单号：[单号]"), t.font));
    // The number and the date share one row, each taking half the width, with the date pushed to
    // the right edge.
    Object date = text(full / 2, 12, full / 2, 6, QStringLiteral("日期：[日期]"), t.font);
    date.align = Qt::AlignRight | Qt::AlignVCenter;
    title.objects.push_back(date);
    t.bands.push_back(title);

    // Without fields there is neither header nor data band, and the division below cannot meet a
    // zero count.
    if (!fields.isEmpty()) {
        const double col = full / double(fields.size());
        Band header{BandKind::PageHeader, 7, {}};
        Band data{BandKind::Data, 7, {}};
        for (int i = 0; i < fields.size(); ++i) {
            // Header and data cells use the same left edge and width, so the frames line up as one
            // table; a change to one must be made to the other.
            Object h = text(col * i, 0, col, 7, fields[i], bold);
            h.frame = FrameAll;
            h.align = Qt::AlignCenter;
            h.wrap = false;
            header.objects.push_back(h);
            QString name = fields[i];
            // The name is placed between double quotes in the expression below, and a quote inside
            // it would end it early. The heading above keeps the name as given.
            name.replace(u'"', QString());
            Object d = text(col * i, 0, col, 7, QStringLiteral("[SalesMainDB.\"%1\"]").arg(name), t.font);
            d.frame = FrameAll;
            d.wrap = false;
            data.objects.push_back(d);
        }
        t.bands.push_back(header);
        t.bands.push_back(data);
    }

    // Texts start 1 mm down and are 6 mm high, which fits the 8 mm band; the footer is laid out in
    // the same way.
    Band summary{BandKind::Summary, 8, {}};
    summary.objects.push_back(text(0, 1, full / 2, 6, QStringLiteral("[附加说明]"), t.font));
    Object op = text(full / 2, 1, full / 2, 6, QStringLiteral("操作员：[操作员]"), t.font);
    op.align = Qt::AlignRight | Qt::AlignVCenter;
    summary.objects.push_back(op);
    t.bands.push_back(summary);

    Band footer{BandKind::PageFooter, 8, {}};
    Object pages = text(0, 1, full, 6, QStringLiteral("第[Page]页 共[TotalPages]页"), small);
    pages.align = Qt::AlignCenter;
    footer.objects.push_back(pages);
    t.bands.push_back(footer);
    return t;
}

}  // namespace Report

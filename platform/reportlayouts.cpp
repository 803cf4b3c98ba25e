// Built-in layouts: used when a document kind's template file is missing or faulty.
#include <QHash>
#include <QMutex>

#include "platform/report.h"

namespace Report {
namespace {

// The sales order: line fields of the sales entry window, values by variable name.
const char* kSalesXml = R"(<report name="销售单" dataset="SalesMainDB">
  <page paper="A4" left="12" top="10" right="12" bottom="10"/>
  <band type="title" height="26">
    <text left="0" top="0" width="186" height="10" size="16" bold="yes" align="center">[公司名称]销售单</text>
    <text left="0" top="11" width="62" height="6">单号：[单号]</text>
    <text left="62" top="11" width="62" height="6">日期：[日期]</text>
    <text left="124" top="11" width="62" height="6">仓库：[发货仓库]</text>
    <text left="0" top="17" width="62" height="6">客户：[客户名称]</text>
    <text left="62" top="17" width="62" height="6">电话：[联系方式]</text>
    <text left="124" top="17" width="62" height="6">业务员：[业务员]</text>
  </band>
  <band type="header" height="7">
    <text left="0" top="0" width="12" height="7" frame="all" align="center" bold="yes">序号</text>
    <text left="12" top="0" width="28" height="7" frame="all" align="center" bold="yes">商品编号</text>
    <text left="40" top="0" width="46" height="7" frame="all" align="center" bold="yes">品名</text>
    <text left="86" top="0" width="26" height="7" frame="all" align="center" bold="yes">规格</text>
    <text left="112" top="0" width="12" height="7" frame="all" align="center" bold="yes">单位</text>
    <text left="124" top="0" width="18" height="7" frame="all" align="center" bold="yes">数量</text>
    <text left="142" top="0" width="20" height="7" frame="all" align="center" bold="yes">单价</text>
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
    <text left="124" top="8" width="62" height="6">欠款余额：[欠款余额|0.00]</text>
    <text left="0" top="14" width="124" height="6">备注：[附加说明]</text>
    <text left="124" top="14" width="62" height="6">操作员：[操作员]</text>
  </band>
  <band type="footer" height="8">
    <text left="0" top="1" width="124" height="6" size="8">[公司地址]  [公司电话]</text>
    <text left="124" top="1" width="62" height="6" size="8" align="right">第[Page]页 共[TotalPages]页</text>
  </band>
</report>
)";

// The purchase order, with the purchase entry window's fields and variables.
const char* kPurchaseXml = R"(<report name="进货单" dataset="SalesMainDB">
  <page paper="A4" left="12" top="10" right="12" bottom="10"/>
  <band type="title" height="26">
    <text left="0" top="0" width="186" height="10" size="16" bold="yes" align="center">[公司名称]进货单</text>
    <text left="0" top="11" width="62" height="6">单号：[单号]</text>
    <text left="62" top="11" width="62" height="6">日期：[日期]</text>
    <text left="124" top="11" width="62" height="6">仓库：[收货仓库]</text>
    <text left="0" top="17" width="62" height="6">供应商：[商名]</text>
    <text left="62" top="17" width="62" height="6">电话：[供应商联系方式]</text>
    <text left="124" top="17" width="62" height="6">采购员：[采购员]</text>
  </band>
  <band type="header" height="7">
    <text left="0" top="0" width="12" height="7" frame="all" align="center" bold="yes">序号</text>
    <text left="12" top="0" width="28" height="7" frame="all" align="center" bold="yes">商品编号</text>
    <text left="40" top="0" width="46" height="7" frame="all" align="center" bold="yes">品名</text>
    <text left="86" top="0" width="26" height="7" frame="all" align="center" bold="yes">规格</text>
    <text left="112" top="0" width="12" height="7" frame="all" align="center" bold="yes">单位</text>
    <text left="124" top="0" width="18" height="7" frame="all" align="center" bold="yes">数量</text>
    <text left="142" top="0" width="20" height="7" frame="all" align="center" bold="yes">进价</text>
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
    <text left="124" top="8" width="62" height="6">往来余额：[往来余额]</text>
    <text left="0" top="14" width="124" height="6">备注：[附加说明]</text>
    <text left="124" top="14" width="62" height="6">操作员：[操作员]</text>
  </band>
  <band type="footer" height="8">
    <text left="0" top="1" width="124" height="6" size="8">[公司地址]  [公司电话]</text>
    <text left="124" top="1" width="62" height="6" size="8" align="right">第[Page]页 共[TotalPages]页</text>
  </band>
</report>
)";

// The mutex covers every read and write of the map once registry() has handed it out. Lookups copy
// a builder out and run it after unlocking, so a slow builder holds nobody up.
struct Registry {
    QMutex lock;
    QHash<QString, LayoutBuilder> builders;
};

// Parsing waits until the builder is called: the lambda keeps its own copy of the XML and parses
// it anew on each call. Faulty XML therefore raises nothing at registration; it shows only as the
// generic layout when the document is built. The field list matters only in that fallback, since a
// parsed template brings its own columns.
LayoutBuilder fromXml(const QByteArray& xml) {
    return [xml](const QStringList& fields) {
        auto t = parseTemplate(xml);
        return t ? *t : genericLayout(fields);
    };
}

Registry& registry() {
    // A function-local static is initialised once even when several threads arrive together, so
    // the two inserts below need no lock: nobody else has the reference yet. The object is never
    // deleted, which keeps it usable while other statics are being destroyed at exit.
    static Registry* r = [] {
        auto* reg = new Registry;
        reg->builders.insert(QStringLiteral("销售单格式"), fromXml(QByteArray(kSalesXml)));
        reg->builders.insert(QStringLiteral("进货单格式"), fromXml(QByteArray(kPurchaseXml)));
        return reg;
    }();
    return *r;
}

// Makes a text object whose position counts from the top left corner of its band, not of the page,
// which is why every band below starts again near 0. Frame, alignment and wrapping stay at the
// defaults of Object; callers that need others set them on the returned copy before adding it to a
// band.
Object text(double left, double top, double width, double height, const QString& s, const Font& font) {
    Object o;
    o.kind = ObjectKind::Text;
    o.rect = QRectF(left, top, width, height);
    o.text = s;
    o.font = font;
    return o;
}

}  // namespace

// Registering a kind again replaces its earlier builder. registry() puts in the two XML layouts
// before it returns for the first time, so a builder registered here under one of their kinds
// always wins over them.
void registerBuiltinLayout(const QString& kind, LayoutBuilder builder) {
    Registry& r = registry();
    QMutexLocker l(&r.lock);
    r.builders.insert(kind, std::move(builder));
}

void registerBuiltinLayout(const QString& kind, const QByteArray& xml) { registerBuiltinLayout(kind, fromXml(xml)); }

// Looks up the builder for the kind and runs it; the dataset fields shape the result only where
// the builder uses them or the generic layout steps in.
Template builtinLayout(const QString& kind, const QStringList& datasetFields) {
    LayoutBuilder b;
    {
        // The lock ends with this block, before the builder runs. QMutex is not recursive, so a
        // builder that itself called registerBuiltinLayout or builtinLayout would deadlock if the
        // lock were still held.
        Registry& r = registry();
        QMutexLocker l(&r.lock);
        b = r.builders.value(kind);
    }
    // value() gives an empty builder for a kind that was never registered, and that case goes to
    // the generic layout.
    Template t = b ? b(datasetFields) : genericLayout(datasetFields);
    // genericLayout sets no name, so a fallback document is named after its kind; a name that the
    // template brings along is kept.
    if (t.name.isEmpty()) t.name = kind;
    return t;
}

// A plain document: company and number on top, one column per dataset field, page numbers below.
Template genericLayout(const QStringList& datasetFields) {
    Template t;
    t.font.family = QStringLiteral("Noto Sans CJK SC");
    t.margins = QMarginsF(10, 10, 10, 10);

    // Drops the key column in whatever letter case it comes, "id" or "ID", but keeps longer names
    // such as "client_id". The order of the dataset is kept and becomes the column order.
    QStringList fields;
    for (const QString& f : datasetFields)
        if (f.compare(u"id", Qt::CaseInsensitive) != 0) fields << f;
    // More columns than fit readably on a portrait page turn it sideways; the rest are left out.
    constexpr int kPortraitColumns = 8, kMaxColumns = 14;
    // Sizes are in millimetres, so this is A4 on its side. Eight fields stay on the default page
    // and nine turn it.
    if (fields.size() > kPortraitColumns) t.pageSize = QSizeF(297, 210);
    // Cuts from the end: of 16 fields the first 14 in dataset order remain.
    if (fields.size() > kMaxColumns) fields = fields.mid(0, kMaxColumns);
    // Must come after the page may have been turned, as all widths below derive from it: a
    // sideways page gives 297 - 10 - 10 = 277.
    const double full = t.pageSize.width() - t.margins.left() - t.margins.right();

    // The three variants start as copies of the template font, so a change of family above reaches
    // all of them.
    Font big = t.font;
    big.size = 16;
    big.bold = true;
    Font bold = t.font;
    bold.bold = true;
    Font small = t.font;
    small.size = 8;

    Band title{BandKind::Title, 20, {}};
    Object head = text(0, 0, full, 10, QStringLiteral("[公司名称]"), big);
    head.align = Qt::AlignCenter;
    title.objects.push_back(head);
    title.objects.push_back(text(0, 12, full / 2, 6, QStringLiteral("单号：[单号]"), t.font));
    Object date = text(full / 2, 12, full / 2, 6, QStringLiteral("日期：[日期]"), t.font);
    date.align = Qt::AlignRight | Qt::AlignVCenter;
    title.objects.push_back(date);
    // The band is copied into the template here, so objects added to the local variable afterwards
    // would not be printed. The same holds for the other bands.
    t.bands.push_back(title);

    // An empty dataset, or one with only an id, leaves no fields. The check avoids dividing by
    // zero, and the document then has just title, summary and footer.
    if (!fields.isEmpty()) {
        // Equal shares of the full width, whatever the field holds: 14 fields on 277 get about
        // 19.8 each, 10 fields 27.7. Header and data cells use the same offset and width, which
        // keeps their frames in line.
        const double col = full / double(fields.size());
        Band header{BandKind::PageHeader, 7, {}};
        Band data{BandKind::Data, 7, {}};
        for (int i = 0; i < fields.size(); ++i) {
            Object h = text(col * i, 0, col, 7, fields[i], bold);
            h.frame = FrameAll;
            h.align = Qt::AlignCenter;
            h.wrap = false;
            header.objects.push_back(h);
            QString name = fields[i];
            // Quotes enclose the field name in the expression below, so one inside the name would
            // end it early. The header cell keeps the name as it came.
            name.replace(u'"', QString());
            // Uses the same dataset name as the XML layouts above, so a field "guige" gives
            // [SalesMainDB."guige"].
            Object d = text(col * i, 0, col, 7, QStringLiteral("[SalesMainDB.\"%1\"]").arg(name), t.font);
            d.frame = FrameAll;
            d.wrap = false;
            data.objects.push_back(d);
        }
        t.bands.push_back(header);
        t.bands.push_back(data);
    }

    Band summary{BandKind::Summary, 8, {}};
    summary.objects.push_back(text(0, 1, full / 2, 6, QStringLiteral("[附加说明]"), t.font));
    Object op = text(full / 2, 1, full / 2, 6, QStringLiteral("操作员：[操作员]"), t.font);
    // The box runs from the middle to the right margin, so right alignment puts the operator flush
    // with the edge of the table.
    op.align = Qt::AlignRight | Qt::AlignVCenter;
    summary.objects.push_back(op);
    t.bands.push_back(summary);

    Band footer{BandKind::PageFooter, 8, {}};
    // The bracketed page variables stay as plain text here; the layout only places them and knows
    // no page count.
    Object pages = text(0, 1, full, 6, QStringLiteral("第[Page]页 共[TotalPages]页"), small);
    pages.align = Qt::AlignCenter;
    footer.objects.push_back(pages);
    t.bands.push_back(footer);
    return t;
}

}  // namespace Report

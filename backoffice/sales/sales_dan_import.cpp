// The sales order's bulk line moves: the scanner text imports and 转进货单.
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_parts.h"

#include <QComboBox>
#include <QLineEdit>

#include "backoffice/core/mainstate.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/salesimport.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/db.h"
#include "common/documents/salespricing.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/numberinput.h"

using namespace SalesDanParts;

void TSales_Dan::importText(bool comma) {
    const QString path = Msg::openFile(comma ? QStringLiteral("请选择文本文件，格式为：条码+逗号+数量")
                                             : QStringLiteral("请选择文本文件，格式为：条码+TAB键+数量"),
                                       appDir() + QStringLiteral("/data"), QStringLiteral("*.txt|*.txt"));
    if (path.isEmpty()) return;
    bool ok = false;
    const QStringList fileLines = Gbk::readLines(path, &ok);
    if (!ok) {
        Msg::warn(QStringLiteral("无法读取文件：") + path);
        return;
    }
    ToolButton2Click();  // a new order: the customer is chosen after the import
    QStringList bad;
    TSales_SelectPro& c = Sales_SelectPro();
    for (const SalesImport::Pair& p : SalesImport::parse(fileLines, comma ? QChar(0xFF0C) : QChar('\t'))) {
        // A line quantity: no quantity keeps the line's 1; nan, inf or too many is a bad line.
        const NumberInput::Reading read = NumberInput::parse(p.quantity, NumberInput::kLineQuantity);
        const bool qok = read.ok() || read.status == NumberInput::Status::Empty;
        const double q = read.ok() ? read.value : 0;
        const QString code = SalesPricing::splitBarcode(p.code, state().opt.OptBarcodeTruncate8).code;
        if (!qok || code.isEmpty()) {
            bad << QString::number(p.lineNo);
            continue;
        }
        // The barcode entry's lookup, without showing the chooser: exactly one variant is added (a
        // new line, or one more of a line it already is).
        QList<double> before;
        for (int r = 0; r < MemTableEh1->count(); ++r) before << MemTableEh1->value(r, QStringLiteral("shuliang")).toDouble();
        c.DocKind = kKind;
        c.TargetDataSet = MemTableEh1;
        c.ReturnForm = this;
        c.FlatComboBox4->setEditText(code);
        c.RzEdit5->clear();
        c.RzEdit6->clear();
        c.RzEdit1->setText(code);
        c.SearchMode = QStringLiteral("条码查询");
        c.FlatButton7Click();
        if (c.resultCount() == 0) {
            c.SearchMode.clear();
            c.FlatButton7Click();
        }
        c.SearchMode.clear();
        if (c.resultCount() != 1) {
            bad << QString::number(p.lineNo);
            continue;
        }
        c.SpeedButton1Click();
        int row = -1;
        double had = 0;
        if (MemTableEh1->count() > before.size()) {
            row = MemTableEh1->count() - 1;
        } else {
            for (int r = 0; r < before.size() && row < 0; ++r)
                if (MemTableEh1->value(r, QStringLiteral("shuliang")).toDouble() != before.at(r)) {
                    row = r;
                    had = before.at(r);
                }
        }
        if (row < 0) {
            bad << QString::number(p.lineNo);
            continue;
        }
        // The file's quantity goes to the line this file line added, or adds to the line it found.
        if (!p.quantity.isEmpty()) {
            MemTableEh1->setValue(row, QStringLiteral("shuliang"), had + q);
            MemTableEh1->post(row);
        }
    }
    qtyPhase = false;
    RzButtonEdit2->clear();
    recompute();
    if (!bad.isEmpty())
        Msg::warn(QStringLiteral("以下行的条码没有找到或格式不正确，没有导入：第") + bad.join(QStringLiteral("、")) +
                  QStringLiteral("行。"));
}

void TSales_Dan::ToolButton5Click() {
    if (!state().hasRight(1)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    QList<QVariantMap> rows;
    for (int r = 0; r < MemTableEh1->count(); ++r) rows << MemTableEh1->rowMap(r);
    WindowRegistry::open(QStringLiteral("TJinHuoDan"), {{QStringLiteral("FlatComboBox2"), FlatComboBox2->currentText()},
                                                        {QStringLiteral("lines"), SalesImport::purchaseLines(rows)}});
    close();
}

// The checkout window's quick-pick lists: products picked by double click for goods without a barcode.
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "cashdesk/mainform.h"
#include "cashdesk/quickpick.h"
#include "cashdesk/selectpro.h"
#include "common/db.h"
#include "platform/msg.h"

namespace Cash {

QTreeWidget* Tform1::newQuickPickList() {
    // One column of names; the product code rides along as the item's hidden second column.
    auto* list = new QTreeWidget;
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setColumnHidden(1, true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] { RzListView1DblClick(list); });
    return list;
}

namespace {
void fill(QTreeWidget* list, const QList<QuickPick::Item>& items) {
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(items.size());
    for (const QuickPick::Item& i : items) rows << new QTreeWidgetItem(QStringList{i.name, i.code});
    list->addTopLevelItems(rows);
}
}  // namespace

void Tform1::loadrexiaoSp() {
    RzPageControl1->setTabText(0, QStringLiteral("全部"));
    // The pages of an earlier loading go: each category has one page.
    while (RzPageControl1->count() > 1) {
        QWidget* page = RzPageControl1->widget(1);
        RzPageControl1->removeTab(1);
        delete page;
    }
    const Db& db = Db::main();
    try {
        for (const QString& category : QuickPick::topCategories(db)) {
            QTreeWidget* list = newQuickPickList();
            // "&" in a category name is text, not a mnemonic.
            RzPageControl1->addTab(list, QString(category).replace(QLatin1Char('&'), QStringLiteral("&&")));
            fill(list, QuickPick::products(db, category));
        }
        fill(RzListView1, QuickPick::products(db));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取热销商品出错。\n") + e.message());
    }
}

void Tform1::toggleProductPage() {
    if (!RzPageControl1->isHidden()) {
        RzPageControl1->hide();
        return;
    }
    RzPageControl1->show();
    loadrexiaoSp();
}

void Tform1::RzListView1DblClick(QTreeWidget* list) {
    QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item || !item->isSelected()) return;
    // The click has taken the focus from the barcode box: no quantity is awaited any more.
    BarcodeTag = 0;
    RzButtonEdit2->setText(item->text(1).trimmed());
    RzButtonEdit2->setToolTip(item->text(0));
    QuickPickTag = 1;
    SpeedButton2Click();
    QuickPickTag = 0;
    TSales_SelectPro& picker = PickerForm();
    picker.RzEdit1->clear();
    picker.RzEdit2->clear();
}

}  // namespace Cash

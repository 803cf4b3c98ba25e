#include "backoffice/core/logform.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/msg.h"

TLogForm::TLogForm() {
    setWindowTitle(QStringLiteral("操作日志"));
    StartDate = new QDateEdit(this);
    EndDate = new QDateEdit(this);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    StartDate->setDate(Clock::today().addDays(-31));
    EndDate->setDate(Clock::today().addDays(1));
    DateQueryButton = new QPushButton(QStringLiteral("查询"), this);
    SearchEdit = new QLineEdit(this);
    TextQueryButton = new QPushButton(QStringLiteral("查询"), this);
    PreviewButton = new QPushButton(QStringLiteral("预览"), this);
    ExportButton = new QPushButton(QStringLiteral("导出"), this);
    ExportButton->setEnabled(false);  // the grid export comes with the shared grid

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始时间"), this));
    bar->addWidget(StartDate);
    bar->addWidget(new QLabel(QStringLiteral("结束时间"), this));
    bar->addWidget(EndDate);
    bar->addWidget(DateQueryButton);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("查询："), this));
    bar->addWidget(SearchEdit);
    bar->addWidget(TextQueryButton);
    bar->addStretch();
    bar->addWidget(PreviewButton);
    bar->addWidget(ExportButton);

    Model = new QStandardItemModel(0, 4, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作员"), QStringLiteral("操作"), QStringLiteral("时间")});
    Grid = new QTableView(this);
    Grid->setModel(Model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The last three columns sort by a click on their title.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == 0) return;
        const Qt::SortOrder order = Grid->horizontalHeader()->sortIndicatorSection() == col &&
                                            Grid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        Grid->horizontalHeader()->setSortIndicator(col, order);
        Model->sort(col, order);
    });
    Grid->horizontalHeader()->setSortIndicatorShown(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(Grid, 1);
    resize(800, 500);

    connect(DateQueryButton, &QPushButton::clicked, this, &TLogForm::QueryByDate);
    connect(TextQueryButton, &QPushButton::clicked, this, &TLogForm::QueryByText);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TLogForm::QueryByText);
    connect(PreviewButton, &QPushButton::clicked, this, &TLogForm::Preview);
}

void TLogForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) Form1().AddLog(QStringLiteral("查看系统日志"));
}

void TLogForm::fill(QSqlQuery& q) {
    Model->removeRows(0, Model->rowCount());
    while (q.next()) {
        QList<QStandardItem*> row;
        auto* id = new QStandardItem;
        id->setData(q.value(QStringLiteral("编号")).toLongLong(), Qt::DisplayRole);
        row << id;
        for (const char* col : {"操作员", "操作", "时间"}) row << new QStandardItem(q.value(QString::fromUtf8(col)).toString());
        Model->appendRow(row);
    }
}

void TLogForm::QueryByDate() {
    Model->removeRows(0, Model->rowCount());
    try {
        QSqlQuery q = Db::main().exec(
            QStringLiteral("select * from 日志表 where 时间 >= :s1 and 时间 <= :s2 order by 编号 DESC"),
            {{QStringLiteral("s1"), Clock::dateText(StartDate->date())}, {QStringLiteral("s2"), Clock::dateText(EndDate->date())}});
        fill(q);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TLogForm::QueryByText() {
    Model->removeRows(0, Model->rowCount());
    try {
        QSqlQuery q = likesearch(Db::main(), QStringLiteral("日志表"), SearchEdit->text(), QStringLiteral("操作员"),
                                 QStringLiteral("操作"), QStringLiteral("编号"));
        fill(q);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TLogForm::Preview() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, this);
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        // Rows as an HTML table fitted to the page width; header and footer on every page.
        QString html = QStringLiteral("<table width='100%' border='1' cellspacing='0' cellpadding='2'><tr>");
        for (int c = 0; c < Model->columnCount(); ++c)
            html += QStringLiteral("<th>") + Model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>");
        for (int r = 0; r < Model->rowCount(); ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < Model->columnCount(); ++c)
                html += QStringLiteral("<td>") + Model->index(r, c).data().toString().toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        QTextDocument doc;
        doc.setHtml(html);
        QPainter painter(p);
        const QRectF page = p->pageRect(QPrinter::DevicePixel);
        const double header = page.height() * 0.06, footer = page.height() * 0.05;
        const double scale = page.width() / doc.size().width();
        doc.setPageSize(QSizeF(doc.size().width(), (page.height() - header - footer) / scale));
        const int pages = doc.pageCount();
        QFont hf(QStringLiteral("黑体"), 14);
        for (int i = 0; i < pages; ++i) {
            if (i > 0) p->newPage();
            painter.save();
            painter.setFont(hf);
            painter.drawText(QRectF(0, 0, page.width(), header), Qt::AlignCenter, QStringLiteral("用 户 操 作 日 志"));
            painter.restore();
            painter.save();
            painter.translate(0, header);
            painter.scale(scale, scale);
            painter.translate(0, -i * doc.pageSize().height());
            doc.drawContents(&painter, QRectF(0, i * doc.pageSize().height(), doc.pageSize().width(), doc.pageSize().height()));
            painter.restore();
            painter.drawText(QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignCenter,
                             QStringLiteral("第 %1 页  共 %2 页          %3").arg(i + 1).arg(pages).arg(Clock::todayText()));
        }
    });
    dlg.exec();
}

/*
 * Draws label and value pairs read by a statement as one of four chart kinds, and saves the
 * picture. ShowChart stores the statement and its fields, shows the window and has
 * FlatButton5Click load values_; rebuild then draws from values_ and kind_ without touching the
 * database. Buttons and menu entries both switch kinds through setKind, which redraws the values
 * already loaded. Showing the window clears values_, so loading has to come after showing.
 */
#include "backoffice/catalogue/chartform.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValueAxis>

#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TChart_Form> g_chart;

// Twelve significant digits hide binary rounding, and 'g' drops trailing zeros: 0.1 + 0.2 gives
// 0.3 and 12.50 gives 12.5.
QString numberText(double v) { return QString::number(v, 'g', 12); }
}  // namespace

TChart_Form& Chart_Form() { return onceWindow(g_chart); }

// The QPointer turns null when the window is deleted elsewhere, and deleting null does nothing, so
// a repeated call is harmless.
void destroyChart_Form() { delete g_chart.data(); }

TChart_Form::TChart_Form() {
    setWindowTitle(QStringLiteral("分析图"));
    WindowFit::fit(this, 760, 520);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    PieButton = new QPushButton(QStringLiteral("饼状图"), top);
    BarButton = new QPushButton(QStringLiteral("柱状图"), top);
    PointButton = new QPushButton(QStringLiteral("点阵图"), top);
    LineButton = new QPushButton(QStringLiteral("折线图"), top);
    FlatButton5 = new QPushButton(QStringLiteral("生成图形"), top);
    topLayout->addStretch(1);
    for (QPushButton* b : {PieButton, BarButton, PointButton, LineButton, FlatButton5}) topLayout->addWidget(b);

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("数据统计图"));
    chart->legend()->hide();
    DBChart1 = new QChartView(chart, this);
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setContextMenuPolicy(Qt::CustomContextMenu);
    QLinearGradient g(0, 0, 0, 1);
    // Coordinates from 0 to 1 now span the painted object, so the gradient runs from top to bottom
    // at whatever size the window has.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0x00, 0x80, 0xFF));  // $FF8000 in the shop's blue-green-red notation
    g.setColorAt(1, Qt::white);
    chart->setBackgroundBrush(g);

    PopupMenu1 = new QMenu(this);
    // An action group is exclusive by default: checking one kind unchecks the other three.
    auto* kinds = new QActionGroup(this);
    PieAction = PopupMenu1->addAction(QStringLiteral("饼状图"));
    BarAction = PopupMenu1->addAction(QStringLiteral("柱状图"));
    PointAction = PopupMenu1->addAction(QStringLiteral("点阵图"));
    LineAction = PopupMenu1->addAction(QStringLiteral("折线图"));
    for (QAction* a : {PieAction, BarAction, PointAction, LineAction}) {
        a->setCheckable(true);
        kinds->addAction(a);
    }
    // setChecked emits toggled but not triggered, and the kind actions are connected to triggered,
    // so checking one from code never calls setKind.
    BarAction->setChecked(true);
    PopupMenu1->addSeparator();
    BackgroundAction = PopupMenu1->addAction(QStringLiteral("背景"));
    BackgroundAction->setCheckable(true);
    BackgroundAction->setChecked(true);
    ExportAction = PopupMenu1->addAction(QStringLiteral("导出分析图片"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("取消"));

    StatusLabel = new QLabel(QStringLiteral("提示：本窗口支持最大化。"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(DBChart1, 1);
    layout->addWidget(StatusLabel);

    connect(PieButton, &QPushButton::clicked, this, [this] { setKind(Kind::Pie); });
    connect(BarButton, &QPushButton::clicked, this, [this] { setKind(Kind::Bar); });
    connect(PointButton, &QPushButton::clicked, this, [this] { setKind(Kind::Point); });
    connect(LineButton, &QPushButton::clicked, this, [this] { setKind(Kind::Line); });
    connect(PieAction, &QAction::triggered, this, [this] { setKind(Kind::Pie); });
    connect(BarAction, &QAction::triggered, this, [this] { setKind(Kind::Bar); });
    connect(PointAction, &QAction::triggered, this, [this] { setKind(Kind::Point); });
    connect(LineAction, &QAction::triggered, this, [this] { setKind(Kind::Line); });
    connect(FlatButton5, &QPushButton::clicked, this, &TChart_Form::FlatButton5Click);
    connect(BackgroundAction, &QAction::toggled, this, &TChart_Form::setBackgroundShown);
    connect(ExportAction, &QAction::triggered, this, &TChart_Form::N4Click);
    connect(DBChart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBChart1->mapToGlobal(p)); });
}

// Closing first makes a window that is already open go through a fresh show, and so through
// FormShow. Drawing comes last because FormShow would wipe values loaded before it.
void TChart_Form::ShowChart(const QString& statement, const QString& labelField, const QString& valueField,
                            const Params& params) {
    close();
    ChartStatement = statement;
    ChartLabelField = labelField;
    ChartValueField = valueField;
    ChartParams = params;
    WindowFit::showRestored(this);
    FlatButton5Click();
}

void TChart_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; clearing the values then would leave nothing to redraw on a change of kind.
    if (!e->spontaneous()) FormShow();
}

void TChart_Form::FormShow() { values_.clear(); }

void TChart_Form::FlatButton5Click() {
    values_ = PriceChart::load(Db::main(), ChartStatement, ChartParams, ChartLabelField, ChartValueField);
    // Set directly and followed by rebuild, because setKind returns early when the kind is already
    // Bar and the new values would not be drawn.
    kind_ = Kind::Bar;  // every draw starts as bars
    BarAction->setChecked(true);
    rebuild();
}

void TChart_Form::setKind(Kind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    QAction* a = kind == Kind::Pie ? PieAction : kind == Kind::Bar ? BarAction : kind == Kind::Point ? PointAction : LineAction;
    // The buttons lead here as well, so the menu's check mark has to be moved by hand.
    a->setChecked(true);
    rebuild();
}

// Starts from an empty chart each time. With no values it stops there, which also protects
// values_.first() in the point and line case.
void TChart_Form::rebuild() {
    QChart* chart = DBChart1->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, so the axis must be deleted here or it
        // leaks. axes() returns a list of its own, so removing during the loop does not disturb
        // it.
        chart->removeAxis(axis);
        delete axis;
    }
    chart->legend()->hide();
    if (values_.isEmpty()) return;
    switch (kind_) {
    case Kind::Pie: {
        auto* s = new QPieSeries;
        for (const auto& [label, value] : values_) {
            // A pie has no axes, so each slice carries both label and value, as in "A 12.5".
            QPieSlice* slice = s->append(label + QLatin1Char(' ') + numberText(value), value);
            slice->setLabelVisible(true);
        }
        chart->addSeries(s);
        break;
    }
    case Kind::Bar: {
        auto* set = new QBarSet(ChartValueField);
        QStringList labels;
        for (const auto& [label, value] : values_) {
            *set << value;
            labels << label;
        }
        auto* s = new QBarSeries;
        s->append(set);
        s->setLabelsVisible(true);
        chart->addSeries(s);
        auto* x = new QBarCategoryAxis;
        x->append(labels);
        chart->addAxis(x, Qt::AlignBottom);
        s->attachAxis(x);
        auto* y = new QValueAxis;
        // Both limits start at 0 so that the bars' baseline lies within the range.
        double lo = 0, hi = 0;
        for (const auto& v : values_) {
            lo = std::min(lo, v.second);
            hi = std::max(hi, v.second);
        }
        // A tenth of the span is left above the bars for their labels: values 10 and 30 give 0 to
        // 33. If every value is 0 the range becomes 0 to 1 instead of having no height.
        y->setRange(lo, hi > lo ? hi + (hi - lo) * 0.1 : lo + 1);
        // An axis and a series must both belong to the chart before attachAxis can join them.
        chart->addAxis(y, Qt::AlignLeft);
        s->attachAxis(y);
        // The value scale stays hidden; the labels under the bars name the days.
        y->setVisible(false);
        x->setGridLineVisible(false);
        break;
    }
    case Kind::Point:
    case Kind::Line: {
        // The cast gives both branches a common pointer type; the rest of the case needs only what
        // QXYSeries offers.
        QXYSeries* s = kind_ == Kind::Point ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        double lo = values_.first().second, hi = lo;
        for (int i = 0; i < values_.size(); ++i) {
            s->append(i, values_[i].second);
            lo = std::min(lo, values_[i].second);
            hi = std::max(hi, values_[i].second);
        }
        s->setPointLabelsVisible(true);
        s->setPointLabelsFormat(QStringLiteral("@yPoint"));
        chart->addSeries(s);
        auto* x = new QCategoryAxis;
        // Half a step of margin on each side: three values sit at 0, 1 and 2 in a range from -0.5
        // to 2.5, so the end points are not cut.
        x->setRange(-0.5, values_.size() - 0.5);
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (int i = 0; i < values_.size(); ++i) x->append(values_[i].first, i);
        x->setGridLineVisible(false);
        auto* y = new QValueAxis;
        // Unlike the bars, this scale follows the data rather than 0: 100 to 150 gets a pad of 5
        // and shows 95 to 155. Equal values have no span, so the pad is a tenth of the value but
        // at least 1: a lone 50 shows 45 to 55, a lone 0 shows -1 to 1.
        const double pad = hi > lo ? (hi - lo) * 0.1 : std::max(1.0, std::abs(hi) * 0.1);
        y->setRange(lo - pad, hi + pad);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        s->attachAxis(x);
        s->attachAxis(y);
        y->setVisible(false);
        break;
    }
    }
}

void TChart_Form::setBackgroundShown(bool shown) {
    DBChart1->chart()->setBackgroundVisible(shown);
    // Called from code, this brings the menu entry into line. setChecked emits toggled and enters
    // the method again, but by then the states agree and it ends.
    if (BackgroundAction->isChecked() != shown) BackgroundAction->setChecked(shown);
}

bool TChart_Form::backgroundShown() const { return DBChart1->chart()->isBackgroundVisible(); }

bool TChart_Form::savePicture(const QString& path) const {
    // The chart lays out its axes on the next turn of the event loop: a picture taken right after a
    // draw would miss them.
    QCoreApplication::processEvents();
    // At least 320 by 240, however small the view is. A new QImage holds undefined pixels, hence
    // the white fill before painting.
    QImage img(DBChart1->size().expandedTo(QSize(320, 240)), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        DBChart1->render(&p, QRectF(img.rect()), DBChart1->rect());
    }
    const bool png = QFileInfo(path).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
    return img.save(path, png ? "PNG" : "JPG", png ? -1 : 90);
}

void TChart_Form::N4Click() {
    QString path = Msg::saveFile(QStringLiteral("导出分析图片"), QString(), QStringLiteral("JPG (*.jpg);;PNG (*.png)"));
    if (path.isEmpty()) return;
    // Only a name without a suffix gets one: "三月" becomes "三月.jpg", while "a.b" counts as having
    // the suffix "b" and stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".jpg");
    if (!savePicture(path)) Msg::warn(QStringLiteral("图片保存失败：") + path);
}

#pragma once
// 分析图: one series drawn from any statement with a label column and a numeric column, as a pie,
// bars, points or a line; saved as a picture.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "backoffice/catalogue/pricechart.h"
#include "common/db.h"

class QAction;
class QChart;
class QChartView;
class QLabel;
class QMenu;
class QPushButton;

class TChart_Form : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Pie, Bar, Point, Line };

    TChart_Form();

    // Set before showing.
    QString ChartStatement, ChartLabelField, ChartValueField;
    Params ChartParams;  // values for the statement's named parameters, bound

    // The caller's steps: close, set the fields, restore, show, draw.
    void ShowChart(const QString& statement, const QString& labelField, const QString& valueField,
                   const Params& params = {});

    void FormShow();
    void FlatButton5Click();  // 生成图形
    void setKind(Kind kind);  // 饼状图 / 柱状图 / 点阵图 / 折线图
    void setBackgroundShown(bool shown);  // 背景
    void N4Click();  // 导出分析图片
    // Writes the chart to a picture file: PNG for a .png name, JPEG otherwise.
    bool savePicture(const QString& path) const;

    Kind kind() const { return kind_; }
    const QList<QPair<QString, double>>& values() const { return values_; }
    bool backgroundShown() const;

    QChartView* DBChart1;
    QPushButton *PieButton, *BarButton, *PointButton, *LineButton, *FlatButton5;
    QMenu* PopupMenu1;
    QAction *BackgroundAction, *ExportAction;
    QAction *PieAction, *BarAction, *PointAction, *LineAction;
    QLabel* StatusLabel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();
    QList<QPair<QString, double>> values_;
    Kind kind_ = Kind::Bar;
};

TChart_Form& Chart_Form();
void destroyChart_Form();

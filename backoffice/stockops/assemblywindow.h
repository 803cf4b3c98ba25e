#pragma once
// The window body 新建拆装单 and 查看拆装单 build once: the tool bar ending in 打印格式, the
// assembly part (header boxes, the two tabs with their grids), the save and 取  消 buttons; the grid
// layouts kept, the lines deleted, chosen and printed alike. The two windows add their commands.
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "backoffice/stockops/assemblyui.h"

class QAction;
class QPushButton;
class QToolBar;
class QToolButton;

class AssemblyWindow : public QWidget {
    Q_OBJECT
public:
    void ToolButton8Click();  // 删除: the active tab's current line
    void ToolButton3Click();  // 打印(&P)
    void ToolButton5Click();  // 预览(&V)
    QVariant frxReport1GetValue(const QString& name) const;
    Q_INVOKABLE void linesChanged();
    virtual void FormShow();  // the grid layouts and the templates

    AssemblyUi ui;
    QPushButton *SpeedButton1, *FlatButton1;
    QToolButton *ToolButton3, *ToolButton5;  // the tool bar's last commands before 打印格式

protected:
    // heading: the title over the tool bar; view: the view window's part.
    AssemblyWindow(const QString& heading, const QString& saveCaption, bool view);
    // A tool button running `action`, before 打印(&P).
    QToolButton* tool(const char* caption, std::function<void()> action);
    // The product chooser for the lines as `kind`, shown.
    void choose(const QString& kind);
    // 添加: the chooser as `kind`, once a warehouse is chosen.
    void addLines(const QString& kind);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool view_;
    QToolBar* bar_;
    QAction* before_;
};

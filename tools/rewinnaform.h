#pragma once
// The restore tool's one window: the backup folder, its database files, and the restore button.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;

class TRewinnaForm : public QDialog {
    Q_OBJECT
public:
    explicit TRewinnaForm(QWidget* parent = nullptr);

    void FormShow();
    void FlatButton5Click();

    QLabel* Label1;        // the header
    QLabel* Label2;        // "数据库路径："
    QLineEdit* Edit1;      // the backup folder
    QTreeWidget* ListView1;
    QPushButton* FlatButton5;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillList(const QString& folder);
};

TRewinnaForm& RewinnaForm();
void destroyRewinnaForm();

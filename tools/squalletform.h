#pragma once
// The compaction tool's one window: a header and the button that compacts the database.
#include <QWidget>

class QLabel;
class QPushButton;

class TSqualletForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqualletForm(QWidget* parent = nullptr);

    void FlatButton1Click();

    QLabel* Label1;
    QPushButton* FlatButton1;
};

TSqualletForm& SqualletForm();
void destroySqualletForm();

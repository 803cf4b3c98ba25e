#pragma once
// 请选择一种商品来进行查询: picks one product (the one product search, without stock) and writes its
// code or its name into the caller's box, then shows the caller again and closes.
#include "backoffice/core/pickwindow.h"

class TSelectProForm : public PickWindow {
    Q_OBJECT
public:
    TSelectProForm();

    // Set by the caller before showing, with TargetEdit and ReturnForm.
    QString PickMode;  // "销量查询按品名": the name; empty: the code

    void FormShow() override;     // every product, the configured captions
    void SelectClick() override;  // "选  择", a double-click or Enter in the grid

    DataGrid* DBGrideh1;

protected:
    void load(const QString& text) override;
};

inline const QString kPickByName = QStringLiteral("销量查询按品名");

TSelectProForm& SelectProForm();

#pragma once
// 请选择一个供应商: lists the partners of the register (客户表) through the one partner search and
// writes the chosen one's name into the caller's box (its code as the box's hint), then shows the
// caller again and closes. The caller says which partners are listed.
#include "backoffice/core/pickwindow.h"
#include "common/search/partnersearch.h"

class TSelectGongYingShang : public PickWindow {
    Q_OBJECT
public:
    TSelectGongYingShang();

    // Set by the caller before showing, with TargetEdit and ReturnForm.
    PartnerSearch::Kind Kind = PartnerSearch::Kind::Suppliers;

    void FormShow() override;     // every partner of the kind
    void SelectClick() override;  // "选  择" or a double-click; nothing with an empty list

    DataGrid* DBGridEh1;

protected:
    void load(const QString& text) override;
};

TSelectGongYingShang& SelectGongYingShang();

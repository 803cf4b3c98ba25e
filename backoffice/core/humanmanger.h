#pragma once
// 员工管理: the staff list with its edit panel, password reset, export and print.
#include <QWidget>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

class THumanManger : public QWidget {
    Q_OBJECT
public:
    THumanManger();

    void FormShow();
    void AddClick();        // 新增
    void SaveClick();       // 保存
    void ClosePanelClick(); // 关闭 (edit panel)
    void DeleteClick();     // 删除
    void RefreshClick();    // 刷新
    void ExportClick();     // 导出
    void ResetPasswordClick();  // 重置密码
    void RightsClick();     // 权限设置
    void PreviewClick();    // 打印预览
    void OwnPasswordClick();  // 修改自己的密码
    void GridDblClick();    // shows the edit panel on the current row

    // The row shown in the edit panel; 0 for a new one.
    qint64 editedId() const { return editedId_; }
    qint64 currentId() const;
    int rowCount() const;

    DataGrid* DBGridEh1;
    QStandardItemModel* Model;
    QLabel* CountLabel;  // 记录总数：
    QGroupBox* EditPanel;
    QLineEdit *NameEdit, *JobEdit, *PositionEdit, *AddressEdit, *ContactEdit, *IdEdit, *BirthEdit, *RateEdit;
    QComboBox *DepartmentBox, *SexBox, *EducationBox;
    QCheckBox* CanLoginBox;
    QPushButton *AddButton, *SaveButton, *ClosePanelButton, *DeleteButton, *RefreshButton, *ExportButton,
        *ResetButton, *RightsButton, *PreviewButton, *OwnPasswordButton;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void load(qint64 selectId = 0);
    void fillPanel(qint64 id);
    void updateCount();
    qint64 editedId_ = 0;
};

THumanManger& HumanManger();

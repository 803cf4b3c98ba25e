#pragma once
// 基础设置: the settings rows, the option string and data.ini in five pages, and the database
// backups (the one backup routine of the back office, Bakdata).
#include <QMap>
#include <QWidget>

#include "backoffice/core/syssettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TSysSetForm : public QWidget {
    Q_OBJECT
public:
    TSysSetForm();

    void open();
    void FormShow();
    void FlatButton1Click();  // 保存修改
    void FlatButton2Click();  // 关闭
    void FlatButton3Click();  // 清空部分数据
    void FlatButton4Click();  // 手动 备份
    void DrawerTestClick();   // 发送打开钱箱指令
    void DisplayTestClick();  // 发送显示金额指令
    void DefaultsClick();     // 单据设置恢复默认值
    void FolderButtonClick(); // the backup folder chooser
    void BackupFolderExit();
    void DeleteSelectedClick();   // 删除  所选
    void RefreshBackupList();     // 刷      新
    void DeleteOldBackupsClick(); // 删除1月前的备份

    // Backs the database up into BackupFolder, named after today (dateNaming) or name. A failure is
    // shown with its reason and returns false; the earlier file of that name stays.
    bool Bakdata(bool dateNaming, const QString& name);

    SysSettings::Values values() const;

    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4;
    QTabWidget* RzPageControl1;
    QMap<QString, QComboBox*> rowBoxes;     // by settings key
    QMap<int, QCheckBox*> optionBoxes;      // by option position
    QMap<QString, QComboBox*> templateBoxes;  // by caption
    QComboBox *PosAccountBox, *PrinterPortBox, *DisplayPortBox, *DrawerCommandBox;
    QPushButton *DrawerTestButton, *DisplayTestButton, *DefaultsButton;
    QLineEdit* BackupFolderEdit;
    QPushButton *FolderButton, *DeleteSelectedButton, *RefreshButton, *DeleteOldButton;
    QTreeWidget* BackupList;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillFromState();
    QString backupDir() const;
    bool listed_ = false;
};

TSysSetForm& SysSetForm();
void destroySysSetForm();
